// How the pane reads the program's MML text: its lines sorted by kind (titles, pattern
// definitions, part lines), the pieces of a line each with the colour of its kind, and the blocks
// of a song (its titles, its patterns and each part) that the pane can go to.

// Shown for the byte 0, the letter of the part at index 191; the downloaded bytes keep the 0.
export const ZERO_MARK = '\u2400';

// The part whose letter is the line feed (65 + 201 is 10 modulo 256): its line head is that line
// feed and a space, so its lines open with the space alone.
const LINE_FEED_PART = (10 - 65) & 255;
const SPACE = 32;

// The pieces of a part line or a pattern line after its head, each group of the expression one
// kind of piece; any other character is left as it is.
const PIECES = [
  ['mark', ' L '],  // the loop point, with the spaces around it
  ['octave', '\\?o-?\\d+|o-?\\d+|[<>]'],  // also the absolute octave of a note before any length
  ['note', '[a-g]\\+?'],
  ['rest', 'r'],
  ['length', '%\\d+|\\d+|&'],  // lengths and tie marks
  ['command', '[EY]\\d+(?:,\\d+)*|[qTV@Dv_=()]-?\\d+|:'],  // each letter with its numbers
  ['loop', '\\[|\\]\\d*'],
  ['brace', '[{}]'],
  ['call', '![a-z]+'],  // pattern calls
  [null, ' +'],  // bar spaces
  [null, '[^]'],
];
const PIECE = new RegExp(PIECES.map(([, pattern]) => `(${pattern})`).join('|'), 'y');
const KINDS = [null, ...PIECES.map(([kind]) => kind)];

const ESCAPES = {'&': '&amp;', '<': '&lt;', '>': '&gt;'};
const ZERO_HTML = `<span class="zero" title="the byte 0">${ZERO_MARK}</span>`;
const escape = (text) =>
  text.replace(/[&<>\u2400]/g, (ch) => ch === ZERO_MARK ? ZERO_HTML : ESCAPES[ch]);
const span = (kind, text) => `<span class="mml-${kind}">${escape(text)}</span>`;

function pieces(line, from) {
  let html = '';
  PIECE.lastIndex = from;
  for (let match; PIECE.lastIndex < line.length && (match = PIECE.exec(line));) {
    const kind = KINDS[match.findIndex((group, i) => i > 0 && group !== undefined)];
    if (kind === 'mark') {
      html += ` ${span(kind, 'L')} `;  // the spaces around the marker are plain, as bar spaces
    } else {
      html += kind ? span(kind, match[0]) : escape(match[0]);
    }
  }
  return html;
}

// The length of a part line's head: its letter and a space, or the space alone where the letter
// is the line feed that ends the line before.
const headSize = (line) => line.charCodeAt(1) === SPACE ? 2 : line.charCodeAt(0) === SPACE ? 1 : 0;

function lineHtml(line) {
  if (line.startsWith('#Title ') || line.startsWith('#Title2 ')) return span('title', line);
  if (line.startsWith('!!')) {
    const head = /^!![a-z]*/.exec(line)[0];
    return span('call', head) + pieces(line, head.length);
  }
  const head = headSize(line);
  return (head > 0 ? span('part', line.slice(0, head)) : '') + pieces(line, head);
}

// The coloured text as HTML, its characters exactly those of `text`, which holds whole lines.
export function colourHtml(text) {
  return text.split('\n').map(lineHtml).join('\n');
}

// A part's index from its letter's byte.
const partOf = (letter) => (letter - 65) & 255;

// The blocks of a text, each with its kind ('titles', 'patterns' or 'part'), the part's index
// and the offset of its first line in `text`. `letterAt(offset)` is the byte of the part letter
// at the start of the line at that offset: decoded, letters from 0x80 up may all read alike.
export function findBlocks(text, letterAt) {
  const blocks = [];
  let part = -1;
  let afterEmpty = true;
  let inTitles = true;
  for (let at = 0; at < text.length;) {
    let end = text.indexOf('\n', at);
    if (end < 0) end = text.length;
    if (inTitles && (text.startsWith('#Title ', at) || text.startsWith('#Title2 ', at))) {
      if (blocks.length === 0) blocks.push({kind: 'titles', start: at});
    } else if (text.startsWith('!!', at)) {
      inTitles = false;
      if (blocks.at(-1)?.kind !== 'patterns') blocks.push({kind: 'patterns', start: at});
    } else if (end > at) {
      inTitles = false;
      const index = lineParts(text, at, end, letterAt, part, afterEmpty);
      if (index !== part) blocks.push({kind: 'part', index, start: at});
      part = index;
    }
    afterEmpty = end === at;
    at = end + 1;
  }
  return blocks;
}

// The part of the line from `at` to `end`, given the part of the lines before it.
function lineParts(text, at, end, letterAt, part, afterEmpty) {
  if (end - at === 1 || text.charCodeAt(at + 1) === SPACE) {
    const letter = letterAt(at);
    // A line of the line feed's part whose first piece is a space, a bar space or the loop
    // marker: its lines follow empty lines, which no other part's continuation lines do.
    if (letter === SPACE && part === LINE_FEED_PART && afterEmpty) return part;
    return partOf(letter);
  }
  return text.charCodeAt(at) === SPACE ? LINE_FEED_PART : part;
}

// What a block is called in the list: a part by its letter where that is a visible character,
// else by its number and its letter's byte.
export function blockName(block) {
  if (block.kind === 'titles') return 'Titles';
  if (block.kind === 'patterns') return 'Patterns';
  const letter = (block.index + 65) & 255;
  if (letter > SPACE && letter < 127) return `Part ${String.fromCharCode(letter)}`;
  return `Part ${block.index + 1} (letter: byte ${letter})`;
}
