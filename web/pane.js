// The text pane: the start of a song's text, coloured as MML where it is in sight, with the list
// of the song's blocks, which brings one to the top of the pane, and the switch that wraps long
// lines on screen. Its characters are always the decoded bytes of the text, whatever the colours.
import {decode, titlesSize} from './encoding.js';
import {blockName, colourHtml, findBlocks, ZERO_MARK} from './mml.js';

// Texts longer than this show only their start in the pane: the browser's text layout slows
// down far sooner than a download does.
export const PANE_LIMIT = 2 * 1024 * 1024;
// The text is laid out in pieces of whole lines of about this many characters, each a block of
// its own: only the pieces in sight, or near it, are coloured, and colouring one lays out only
// that piece again.
const PIECE_CHARS = 4 * 1024;
// The style sheet's one-column layout, where long lines wrap unless the reader says otherwise.
const NARROW = matchMedia('(max-width: 50rem)');

const $ = (id) => document.getElementById(id);
const pane = $('pane');
let shows = {key: null, text: null, encoding: null};
let blocks = [];  // the blocks of the text shown, each with its piece of the pane
const plainText = new Map();  // piece of the pane -> its text, until it is coloured
let wrapChosen = false;  // the reader's choice of the switch overrides the default

function colour(piece) {
  piece.innerHTML = colourHtml(plainText.get(piece));
  plainText.delete(piece);
  observer.unobserve(piece);
}

const observer = new IntersectionObserver((entries) => {
  for (const entry of entries) {
    if (entry.isIntersecting && plainText.has(entry.target)) colour(entry.target);
  }
}, {root: pane, rootMargin: '100% 0px'});

// The mark of the byte 0 is drawn by the style sheet, for fonts that lack it.
function plainPiece(text) {
  const piece = document.createElement('span');
  piece.className = 'piece';
  const parts = text.split(ZERO_MARK);
  piece.append(parts[0]);
  for (const part of parts.slice(1)) {
    const mark = document.createElement('span');
    mark.className = 'zero';
    mark.title = 'the byte 0';
    mark.textContent = ZERO_MARK;
    piece.append(mark, part);
  }
  // Until it first shows, a piece is not laid out: it stands as tall as its lines, unwrapped.
  let lines = 0;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) lines++;
  piece.style.containIntrinsicBlockSize = `auto calc(${lines} * 1lh)`;
  plainText.set(piece, text);
  return piece;
}

// Offsets where the pieces of `text` end: at line ends, and at the start of every block.
function pieceEnds(text, starts) {
  const ends = [];
  let next = 0;
  for (let at = 0; at < text.length;) {
    while (next < starts.length && starts[next] <= at) next++;
    let end = at + PIECE_CHARS;
    if (next < starts.length && starts[next] < end) {
      end = starts[next];
    } else if (end < text.length) {
      const lineEnd = text.indexOf('\n', end - 1);
      end = lineEnd < 0 ? text.length : lineEnd + 1;
    } else {
      end = text.length;
    }
    ends.push(end);
    at = end;
  }
  return ends;
}

function listBlocks() {
  const list = $('blocks');
  list.replaceChildren(...blocks.map((block, i) => new Option(blockName(block), String(i))));
  $('blocks-field').hidden = blocks.length < 2;
}

// Shows `bytes`, the text of `key`, up to PANE_LIMIT; a new text of the same key keeps the
// reader's place, another starts at the top. Returns false when the pane already shows it.
export function showText(key, bytes) {
  const encoding = $('encoding').value;
  if (shows.key === key && shows.text === bytes && shows.encoding === encoding) return false;
  const {scrollTop, scrollLeft} = pane;
  const same = shows.key === key;
  shows = {key, text: bytes, encoding};
  const cut = bytes.length > PANE_LIMIT;
  // A cut in the middle of a character leaves that character out rather than mangling it.
  const text = decode(cut ? bytes.subarray(0, PANE_LIMIT) : bytes, {stream: cut});
  // After the titles every character is one byte of the text, the part letters too.
  const headBytes = titlesSize({text: bytes});
  const shift = decode(bytes.subarray(0, headBytes)).length - headBytes;
  blocks = findBlocks(text, (offset) => bytes[offset - shift]);
  for (const piece of plainText.keys()) observer.unobserve(piece);
  plainText.clear();
  const pieces = [];
  let at = 0;
  let next = 0;
  for (const end of pieceEnds(text, blocks.map((block) => block.start))) {
    const piece = plainPiece(text.slice(at, end));
    while (next < blocks.length && blocks[next].start <= at) blocks[next++].piece = piece;
    pieces.push(piece);
    at = end;
  }
  pane.replaceChildren(...pieces);
  pane.scrollTop = same ? scrollTop : 0;
  pane.scrollLeft = same ? scrollLeft : 0;
  colourInSight(pieces);
  listBlocks();
  return true;
}

// Colours the pieces in sight now, so that the text shows coloured from its first frame; the
// others are coloured as they come near.
function colourInSight(pieces) {
  const top = pane.scrollTop;
  const bottom = top + pane.clientHeight;
  for (const piece of pieces) {
    if (piece.offsetTop > bottom) break;
    if (piece.offsetTop + piece.offsetHeight >= top) colour(piece);
  }
  for (const piece of plainText.keys()) observer.observe(piece);
}

export function clearPane() {
  shows = {key: null, text: null, encoding: null};
  blocks = [];
  plainText.clear();
  observer.disconnect();
  pane.replaceChildren();
}

// Pieces out of sight stand as tall as their lines unwrapped; those that come into sight take
// their real height a frame or two later, which may move the block: it is brought up again each
// frame until it has stayed for a few, or until the reader moves the pane.
const STILL_FRAMES = 5;
const MOST_FRAMES = 60;
let placing = 0;
function bringToTop(piece) {
  const run = ++placing;
  let frames = 0;
  let still = 0;
  let last = NaN;
  const place = () => {
    if (run !== placing) return;
    const top = piece.offsetTop - parseFloat(getComputedStyle(pane).paddingTop);
    pane.scrollTop = top;
    still = top === last ? still + 1 : 0;
    last = top;
    if (still < STILL_FRAMES && ++frames < MOST_FRAMES) requestAnimationFrame(place);
  };
  place();
}
for (const input of ['wheel', 'touchstart', 'pointerdown', 'keydown']) {
  pane.addEventListener(input, () => placing++, {passive: true});
}

// "Go to" shows the block at the top of the pane as the reader scrolls.
let following = 0;
pane.addEventListener('scroll', () => {
  if (following || blocks.length === 0) return;
  following = requestAnimationFrame(() => {
    following = 0;
    const top = pane.scrollTop + parseFloat(getComputedStyle(pane).paddingTop) + 1;
    let shown = 0;
    for (let low = 1, high = blocks.length - 1; low <= high;) {
      const middle = (low + high) >> 1;
      if (blocks[middle].piece.offsetTop <= top) {
        shown = middle;
        low = middle + 1;
      } else {
        high = middle - 1;
      }
    }
    $('blocks').value = String(shown);
  });
}, {passive: true});

$('blocks').addEventListener('change', (event) => {
  bringToTop(blocks[Number(event.target.value)].piece);
  pane.scrollIntoView({block: 'nearest'});
});

function setWrap(wrap) {
  $('wrap').checked = wrap;
  pane.classList.toggle('wrap', wrap);
}
$('wrap').addEventListener('change', (event) => {
  wrapChosen = true;
  setWrap(event.target.checked);
});
NARROW.addEventListener('change', () => {
  if (!wrapChosen) setWrap(NARROW.matches);
});
setWrap(NARROW.matches);
