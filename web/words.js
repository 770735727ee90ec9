// What the page says of a song: a few words in the list, a sentence above its text.
import {TEXT_LIMIT} from './worker_client.js';

export function formatSize(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MiB`;
}

// The songs whose text stops short of the program's: a damaged song's at the damage, a long
// one's at the page's limit.
export const isDamaged = (song) => song.result?.status === 'malformed';
export const isCut = (song) => song.result?.status === 'text limit reached';

export function describe(song) {
  if (song.pending) return {short: 'Converting…', long: 'Converting…'};
  const {status, text} = song.result;
  const size = formatSize(text.length);
  if (status === 'converted') return {short: `Converted, ${size}`, long: `Converted: ${size} of text.`};
  if (status === 'malformed' && text.length > 0) {
    return {short: `Damaged: text up to the damage, ${size}`,
      long: `This file is damaged. The text (${size}) stops where the damage begins.`};
  }
  if (status === 'malformed') {
    return {short: 'Not a song, or damaged: no text',
      long: 'This is not a song file, or it is damaged at its very start: there is no text.'};
  }
  if (status === 'text limit reached') {
    const limit = formatSize(TEXT_LIMIT);
    return {short: `Too long: the page holds its first ${limit}`,
      long: `This song's text is longer than the page holds: the page holds its first ` +
          `${limit}, and copy and download take those.`};
  }
  if (status === 'out of memory') {
    return {short: 'Too big for this browser', long: 'This song\'s text is too big for the ' +
      'memory this browser gives the page: there is no text.'};
  }
  if (status === 'failed') {
    // The converter stopped, or failed on this song: the details say which.
    return {short: 'Not converted', long: 'The converter could not convert this song.'};
  }
  if (status === 'unreadable') {
    return {short: 'Could not be read', long: 'The browser could not read this file.'};
  }
  return {short: `Not converted (${status})`, long: `Not converted (${status}).`};
}
