// The converter's pieces of a text, which the worker hands over with it: where each begins in the
// text, its kind, and the offset of the song's byte that made it (-1 where none did). The pane
// colours the text and lists its blocks from them, and the inspector finds the bytes of a piece
// and the pieces of a byte; nothing here reads the MML itself. The names of the kinds and the
// table of event bytes are the converter's, from the package's module.
import {eventOf, pieceKinds, ready} from './tobrel.js';

// Shown for the byte 0, the letter of the part at index 191; the downloaded bytes keep the 0.
export const ZERO_MARK = '\u2400';
const LINE_FEED = 10;
const SPACE = 32;
// The part letter of the part at index 0; each part after it has the next byte, modulo 256.
const FIRST_LETTER = 65;

// The kinds' names are the module's once it is ready.
await ready;

export const kindOf = (pieces, i) => pieceKinds[pieces.kind[i]];
// The event that a byte begins in a stream: {name, operandSize}.
export {eventOf};
export const pieceEnd = (pieces, i, size) =>
  i + 1 < pieces.start.length ? pieces.start[i + 1] : size;

// Pieces of these kinds keep the text's own colour.
const PLAIN = new Set(['space', 'line-end']);
// Whether bytes of the song made piece `i`: those of an event or of a title.
export const fromSong = (pieces, i) => pieces.offset[i] >= 0;
// The pieces of a text that has none.
export const NO_PIECES =
    Object.freeze({start: new Uint32Array(), offset: new Int32Array(), kind: new Uint8Array()});

// The last piece that begins at or before byte `at` of the text.
function pieceAt(pieces, at) {
  const {start} = pieces;
  let low = 0;
  let high = start.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (start[middle] <= at) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

const ESCAPES = {'&': '&amp;', '<': '&lt;', '>': '&gt;'};
const ZERO_HTML = `<span class="zero" title="the byte 0">${ZERO_MARK}</span>`;
const escape = (text) =>
  text.replace(/[&<>\u2400]/g, (ch) => ch === ZERO_MARK ? ZERO_HTML : ESCAPES[ch]);

// The HTML of the text's bytes from `from` to `to`, each piece in the colour of its kind, those
// named by `marked` (a song offset, or -1) marked and the piece `selected` outlined. `view` is the
// text as shown: {pieces, shown (the decoded string), charOf (a byte's offset in it), size}.
// Returns the HTML and the piece of each of its elements, in order.
export function colourHtml(view, from, to, marked, selected) {
  const {pieces, shown, charOf, size} = view;
  let html = '';
  const spans = [];
  for (let i = pieceAt(pieces, from); i < pieces.start.length && pieces.start[i] < to; i++) {
    const text = shown.slice(charOf(Math.max(pieces.start[i], from)),
        charOf(Math.min(pieceEnd(pieces, i, size), to)));
    const kind = kindOf(pieces, i);
    const mark = marked >= 0 && pieces.offset[i] === marked;
    if (PLAIN.has(kind) && !mark) {
      html += escape(text);
      continue;
    }
    let classes = PLAIN.has(kind) ? '' : `mml-${kind}`;
    if (mark) classes += i === selected ? ' marked selected' : ' marked';
    html += `<span class="${classes.trim()}">${escape(text)}</span>`;
    spans.push(i);
  }
  return {html, spans};
}

// A part's index from its letter's byte.
const partOf = (letter) => (letter - FIRST_LETTER) & 255;

// The blocks of a text, each with its kind ('titles', 'patterns' or 'part'), the part's index and
// the offset in the text of its first line: the titles, the pattern definitions, and each part
// from its first line head on. The head of the part lettered by the line feed is that line feed
// and a space: its lines begin at the space.
export function findBlocks(pieces, text) {
  const blocks = [];
  const {start} = pieces;
  let letter = -1;
  for (let i = 0; i < start.length; i++) {
    const kind = kindOf(pieces, i);
    if (kind === 'title' && blocks.length === 0) {
      blocks.push({kind: 'titles', start: start[i]});
    } else if (kind === 'pattern-head' && blocks.at(-1)?.kind !== 'patterns') {
      blocks.push({kind: 'patterns', start: start[i]});
    } else if (kind === 'part-head') {
      // A head of the space alone follows the line feed that is its letter.
      const at = pieceEnd(pieces, i, text.length) - start[i] === 1 ? start[i] - 1 : start[i];
      if (text[at] === letter) continue;
      letter = text[at];
      blocks.push({kind: 'part', index: partOf(letter), start: at + (letter === LINE_FEED ? 1 : 0)});
    }
  }
  return blocks;
}

// What a block is called in the list: a part by its letter where that is a visible character,
// else by its number and its letter's byte.
export function blockName(block) {
  if (block.kind === 'titles') return 'Titles';
  if (block.kind === 'patterns') return 'Patterns';
  const letter = (block.index + FIRST_LETTER) & 255;
  if (letter > SPACE && letter < 127) return `Part ${String.fromCharCode(letter)}`;
  return `Part ${block.index + 1} (letter: byte ${letter})`;
}

// The bytes of a title piece's text: those after "#Title " or "#Title2 ", which are the song's.
function titleBytes(pieces, i, text) {
  const line = text.subarray(pieces.start[i], pieceEnd(pieces, i, text.length));
  return line.subarray(line.indexOf(SPACE) + 1);
}

// The titles of a text, as bytes.
export function titlesOf(pieces = NO_PIECES, text) {
  const titles = [];
  for (let i = 0; i < pieces.start.length && kindOf(pieces, i) !== 'part-head'; i++) {
    if (kindOf(pieces, i) === 'title') titles.push(titleBytes(pieces, i, text));
  }
  return titles;
}

// The song's bytes that made piece `i`, from its offset: a title's text, or an event's byte and
// its operands. The song may end before them.
export function bytesOf(pieces, i, text, song) {
  const at = pieces.offset[i];
  const size = kindOf(pieces, i) === 'title' ? titleBytes(pieces, i, text).length :
      1 + (at < song.length ? eventOf(song[at]).operandSize : 0);
  return {at, end: Math.min(at + size, song.length)};
}

// The first piece made by the bytes that hold song byte `at`, or -1: the pieces of that event or
// title all name the offset of its first byte.
export function pieceOfByte(pieces, text, song, at) {
  const {offset} = pieces;
  let best = -1;
  for (let i = 0; i < offset.length; i++) {
    if (offset[i] < 0 || offset[i] > at || (best >= 0 && offset[i] <= offset[best])) continue;
    const {end} = bytesOf(pieces, i, text, song);
    if (at < end) best = i;
  }
  return best;
}

// The pieces, in the order of the text, that name the song offset `at`.
export function piecesNaming(pieces, at) {
  const found = [];
  for (let i = 0; i < pieces.offset.length; i++) {
    if (pieces.offset[i] === at) found.push(i);
  }
  return found;
}
