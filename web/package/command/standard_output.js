// Standard output as the program's stdio has it: bytes are gathered in a buffer and written out
// whenever it fills, so that the text goes out as the conversion makes it; the first failure is
// kept with its reason, and nothing is written after it. Standard output is written by its
// descriptor alone: node's own stream would make a pipe non-blocking, for other writers too.
import {writeSync} from 'node:fs';

const STDOUT = 1;
const BUFFER_SIZE = 2 ** 16;

export class StandardOutput {
  constructor() {
    this.buffer = Buffer.allocUnsafe(BUFFER_SIZE);
    this.used = 0;
    this.error = null;
  }

  // Writes `bytes` out, from `at` on, until all are written or a write fails.
  writeOut(bytes) {
    for (let at = 0; at < bytes.length && this.error === null;) {
      try {
        at += writeSync(STDOUT, bytes, at, bytes.length - at);
      } catch (error) {
        this.error = error;
      }
    }
  }

  /** Takes the bytes (a Uint8Array); returns false once writing has failed. */
  write(bytes) {
    if (this.error !== null) return false;
    if (this.used + bytes.length <= this.buffer.length) {
      this.buffer.set(bytes, this.used);
      this.used += bytes.length;
      return true;
    }
    this.flush();
    if (bytes.length >= this.buffer.length) {
      this.writeOut(bytes);
    } else {
      this.buffer.set(bytes, 0);
      this.used = bytes.length;
    }
    return this.error === null;
  }

  /** Writes out what the buffer holds; returns the first failure, or null. */
  flush() {
    const held = this.buffer.subarray(0, this.used);
    this.used = 0;
    this.writeOut(held);
    return this.error;
  }
}
