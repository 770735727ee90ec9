// Loading the song file as the program does: the system is asked what the file is before it is
// read. A directory is refused at once, a regular file's size makes the room for it (one byte
// more, so that the first short read shows the end, and a file that grows meanwhile is read on),
// and a pipe or device, which has no size, is read in blocks that double. Every kind of file stops
// at the same limit.
import {closeSync, openSync, readSync, statSync} from 'node:fs';

const FIRST_BLOCK = 2 ** 16;
// The program holds sizes in signed 32 bits.
const MAX_IMAGE = 2 ** 31 - 1;

// The room to make first, or the code of the error for a file that cannot be a song at all.
function firstRoom(fileName) {
  let status;
  try {
    status = statSync(fileName);
  } catch {
    // A file the system cannot describe is left to the opening, which says why.
    return {room: FIRST_BLOCK};
  }
  if (status.isDirectory()) return {error: 'EISDIR'};
  if (!status.isFile()) return {room: FIRST_BLOCK};
  if (status.size > MAX_IMAGE) return {error: 'EFBIG'};
  return {room: status.size + 1};
}

/**
 * Reads the whole file (a Buffer naming it) as raw bytes: {image} or {error}, where error is a
 * node error or the code of one. Throws a RangeError when there is no memory for the bytes.
 */
export function loadSong(fileName) {
  const {room, error} = firstRoom(fileName);
  if (error !== undefined) return {error};
  let fd;
  try {
    fd = openSync(fileName, 'r');
  } catch (failure) {
    return {error: failure};
  }
  let image = Buffer.allocUnsafe(room);
  let size = 0;
  let failure;
  try {
    for (;;) {
      const n = readSync(fd, image, size, image.length - size, null);
      if (n === 0) break;
      size += n;
      if (size < image.length) continue;
      if (size > MAX_IMAGE) {
        failure = 'EFBIG';
        break;
      }
      const larger = Buffer.allocUnsafe(Math.min(2 * size, MAX_IMAGE + 1));
      image.copy(larger, 0, 0, size);
      image = larger;
    }
  } catch (readFailure) {
    if (readFailure instanceof RangeError) throw readFailure;
    failure = readFailure;
  } finally {
    closeSync(fd);
  }
  if (failure !== undefined) return {error: failure};
  return {image: image.subarray(0, size)};
}
