// The text pane: the start of a song's text, coloured by the converter's pieces where it is in
// sight, with the list of the song's blocks, which brings one to the top of the pane, and the
// switch that wraps long lines on screen. A piece picked by a click, a tap or the keyboard goes to
// the inspector, which may mark the pieces of one offset of the song. The pane's characters are
// always the decoded bytes of the text, whatever the colours and marks.
import {decode} from './encoding.js';
import {blockName, colourHtml, findBlocks, fromSong, kindOf, NO_PIECES, pieceEnd, piecesNaming,
  ZERO_MARK} from './pieces.js';

// Texts longer than this show only their start in the pane: the browser's text layout slows
// down far sooner than a download does. The worker hands over the pieces of this much.
export const PANE_LIMIT = 2 * 1024 * 1024;
// The text is laid out in chunks of whole lines of about this many bytes, each a block of its
// own: only the chunks in sight, or near it, are coloured, and colouring one lays out only that
// chunk again.
const CHUNK_BYTES = 4 * 1024;
const LINE_FEED = 10;
// The style sheet's one-column layout, where long lines wrap unless the reader says otherwise.
const NARROW = matchMedia('(max-width: 50rem)');

const $ = (id) => document.getElementById(id);
const pane = $('pane');
let shows = {key: null, text: null, encoding: null};
let view = null;  // the text shown: its pieces, decoded characters and their offsets
let chunks = [];  // the chunks of the pane, each {element, from, to} in bytes of the text
let blocks = [];  // the blocks of the text shown, each with its chunk
const coloured = new Map();  // chunk element -> the piece of each of its elements, once coloured
let marked = -1;  // the song offset whose pieces are marked
let markedPieces = [];
let selected = -1;  // the piece the inspector shows
let wrapChosen = false;  // the reader's choice of the switch overrides the default
let choose = () => {};

function colour(chunk) {
  const {html, spans} = colourHtml(view, chunk.from, chunk.to, marked, selected);
  chunk.element.innerHTML = html;
  coloured.set(chunk.element, spans);
  observer.unobserve(chunk.element);
}

const chunkOf = new Map();  // element -> its chunk
// An entry may come for a chunk of a text shown before: it is left alone.
const observer = new IntersectionObserver((entries) => {
  for (const entry of entries) {
    const chunk = chunkOf.get(entry.target);
    if (entry.isIntersecting && chunk !== undefined) colour(chunk);
  }
}, {root: pane, rootMargin: '100% 0px'});

// The mark of the byte 0 is drawn by the style sheet, for fonts that lack it.
function plainChunk(text) {
  const element = document.createElement('span');
  element.className = 'chunk';
  const parts = text.split(ZERO_MARK);
  element.append(parts[0]);
  for (const part of parts.slice(1)) {
    const mark = document.createElement('span');
    mark.className = 'zero';
    mark.title = 'the byte 0';
    mark.textContent = ZERO_MARK;
    element.append(mark, part);
  }
  // Until it first shows, a chunk is not laid out: it stands as tall as its lines, unwrapped.
  let lines = 0;
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) lines++;
  element.style.containIntrinsicBlockSize = `auto calc(${lines} * 1lh)`;
  return element;
}

// Offsets where the chunks of the text's first `size` bytes end: at line ends, and at the start
// of every block.
function chunkEnds(text, size, starts) {
  const ends = [];
  let next = 0;
  for (let at = 0; at < size;) {
    while (next < starts.length && starts[next] <= at) next++;
    let end = at + CHUNK_BYTES;
    if (next < starts.length && starts[next] < end) {
      end = starts[next];
    } else if (end < size) {
      const lineEnd = text.subarray(0, size).indexOf(LINE_FEED, end - 1);
      end = lineEnd < 0 ? size : lineEnd + 1;
    } else {
      end = size;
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

// The text's first `size` bytes as the pane shows them, and where each byte's character is. After
// the titles every character is one byte of the text, the part letters too; the titles may be
// of any encoding.
function shownText(text, size, pieces) {
  const cut = size < text.length;
  // A cut in the middle of a character leaves that character out rather than mangling it.
  const shown = decode(text.subarray(0, size), {stream: cut});
  let head = 0;
  for (let i = 0; i < pieces.start.length; i++) {
    const kind = kindOf(pieces, i);
    if (kind === 'title') {
      head = Math.min(pieceEnd(pieces, i, size), size);
    } else if (kind !== 'line-end') {
      break;
    }
  }
  const shift = decode(text.subarray(0, head)).length - head;
  const charOf = (at) => at >= head ? at + shift : decode(text.subarray(0, at)).length;
  return {pieces, shown, charOf, size: Math.min(size, shown.length - shift)};
}

// Shows the text of `key`, `result` with its pieces, up to PANE_LIMIT; a new text of the same key
// keeps the reader's place, another starts at the top. Returns false when the pane already
// shows it.
export function showText(key, result) {
  const {text, pieces = NO_PIECES} = result;
  const encoding = $('encoding').value;
  if (shows.key === key && shows.text === text && shows.encoding === encoding) return false;
  const {scrollTop, scrollLeft} = pane;
  const same = shows.key === key;
  shows = {key, text, encoding};
  view = shownText(text, Math.min(text.length, PANE_LIMIT), pieces);
  blocks = findBlocks(pieces, text).filter((block) => block.start < view.size);
  marked = -1;
  markedPieces = [];
  selected = -1;
  for (const element of chunkOf.keys()) observer.unobserve(element);
  chunkOf.clear();
  coloured.clear();
  chunks = [];
  let from = 0;
  let next = 0;
  for (const to of chunkEnds(text, view.size, blocks.map((block) => block.start))) {
    const chunk = {element: plainChunk(view.shown.slice(view.charOf(from), view.charOf(to))),
      from, to};
    while (next < blocks.length && blocks[next].start <= from) blocks[next++].chunk = chunk;
    chunks.push(chunk);
    chunkOf.set(chunk.element, chunk);
    from = to;
  }
  pane.replaceChildren(...chunks.map((chunk) => chunk.element));
  pane.scrollTop = same ? scrollTop : 0;
  pane.scrollLeft = same ? scrollLeft : 0;
  colourInSight();
  listBlocks();
  return true;
}

const inSight = (element, box = pane.getBoundingClientRect()) => {
  const {top, bottom} = element.getBoundingClientRect();
  return bottom >= box.top && top <= box.bottom;
};

// Colours the chunks in sight now, so that the text shows coloured from its first frame; the
// others are coloured as they come near.
function colourInSight() {
  const top = pane.scrollTop;
  const bottom = top + pane.clientHeight;
  for (const chunk of chunks) {
    const {offsetTop, offsetHeight} = chunk.element;
    if (offsetTop > bottom) break;
    if (offsetTop + offsetHeight >= top) colour(chunk);
  }
  for (const chunk of chunks) {
    if (!coloured.has(chunk.element)) observer.observe(chunk.element);
  }
}

export function clearPane() {
  shows = {key: null, text: null, encoding: null};
  view = null;
  chunks = [];
  blocks = [];
  marked = -1;
  markedPieces = [];
  selected = -1;
  chunkOf.clear();
  coloured.clear();
  observer.disconnect();
  pane.replaceChildren();
}

// The chunk that holds the text's byte `at`.
function chunkAt(at) {
  let low = 0;
  let high = chunks.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (chunks[middle].from <= at) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return chunks[low];
}

// Colours again the chunks of these pieces: now those in sight, the others when they come near.
function recolour(pieceList) {
  const box = pane.getBoundingClientRect();
  const done = new Set();
  for (const i of pieceList) {
    if (view.pieces.start[i] >= view.size) break;
    const chunk = chunkAt(view.pieces.start[i]);
    if (done.has(chunk) || !coloured.has(chunk.element)) continue;
    done.add(chunk);
    if (inSight(chunk.element, box)) {
      colour(chunk);
    } else {
      coloured.delete(chunk.element);
      observer.observe(chunk.element);
    }
  }
}

// Marks the pieces that name the song offset `at` (none for -1), piece `piece` among them as
// the one the inspector shows. Returns the pieces marked, in the order of the text.
export function markPieces(at, piece = -1) {
  if (view === null) return [];
  const before = markedPieces;
  marked = at;
  selected = piece;
  markedPieces = at >= 0 ? piecesNaming(view.pieces, at) : [];
  recolour([...before, ...markedPieces].sort((a, b) => a - b));
  return markedPieces.filter((i) => view.pieces.start[i] < view.size);
}

// The element of piece `i`, its chunk coloured first.
function elementOf(i) {
  if (view === null || view.pieces.start[i] >= view.size) return null;
  const chunk = chunkAt(view.pieces.start[i]);
  if (!coloured.has(chunk.element)) colour(chunk);
  const index = coloured.get(chunk.element).indexOf(i);
  return index < 0 ? null : chunk.element.children[index];
}

// Brings piece `i` into sight above `cover`, the inspector at the foot of the screen: the pane to
// the top of the screen where little of it shows above the inspector, then the piece into the
// pane's upper part when it is not in sight.
export function keepInSight(i, cover) {
  const element = elementOf(i);
  if (element === null) return;
  const sight = () => {
    const box = pane.getBoundingClientRect();
    const rect = element.getBoundingClientRect();
    const bottom = Math.min(box.bottom, cover.getBoundingClientRect().top);
    const fits = rect.top >= box.top && rect.bottom <= bottom && rect.left >= box.left &&
        rect.right <= box.right;
    return {box, rect, bottom, fits};
  };
  let seen = sight();
  if (seen.bottom - Math.max(seen.box.top, 0) < innerHeight / 4) {
    pane.scrollIntoView({block: 'start'});
    seen = sight();
  }
  if (seen.fits) return;
  placing++;
  pane.scrollTop += seen.rect.top - seen.box.top - (seen.bottom - seen.box.top) / 3;
  if (seen.rect.left < seen.box.left || seen.rect.right > seen.box.right) {
    pane.scrollLeft += seen.rect.left - seen.box.left - pane.clientWidth / 4;
  }
}

// `chosen(piece, byKeyboard)` is called with the piece the reader picks in the pane.
export const onChoose = (chosen) => {
  choose = chosen;
};

// A click or a tap on a piece that a byte of the song made picks it; one that ends a selection
// of text does not.
pane.addEventListener('click', (event) => {
  if (view === null || !getSelection().isCollapsed) return;
  const element = event.target.closest('.chunk > span');
  if (element === null) return;
  const spans = coloured.get(element.parentElement);
  const i = spans?.[[...element.parentElement.children].indexOf(element)];
  if (i !== undefined && fromSong(view.pieces, i)) choose(i, false);
});

// Enter, with the pane in focus, picks the first piece in sight that a byte made.
pane.addEventListener('keydown', (event) => {
  if (event.key !== 'Enter' || view === null) return;
  const box = pane.getBoundingClientRect();
  for (const chunk of chunks) {
    if (!coloured.has(chunk.element) || !inSight(chunk.element, box)) continue;
    const spans = coloured.get(chunk.element);
    for (const [index, element] of [...chunk.element.children].entries()) {
      if (element.getBoundingClientRect().top >= box.top && fromSong(view.pieces, spans[index])) {
        event.preventDefault();
        choose(spans[index], true);
        return;
      }
    }
  }
});

// The piece after (step 1) or before (step -1) piece `i` that a byte made, or -1.
export function nextPiece(i, step) {
  if (view === null) return -1;
  const count = view.pieces.start.length;
  for (let at = i + step; at >= 0 && at < count && view.pieces.start[at] < view.size; at += step) {
    if (fromSong(view.pieces, at) && kindOf(view.pieces, at) !== 'space') return at;
  }
  return -1;
}

// The characters of piece `i` as the pane shows them.
export function pieceText(i) {
  const {pieces, shown, charOf, size} = view;
  return shown.slice(charOf(pieces.start[i]), charOf(Math.min(pieceEnd(pieces, i, size), size)));
}

// Chunks out of sight stand as tall as their lines unwrapped; those that come into sight take
// their real height a frame or two later, which may move the block: it is brought up again each
// frame until it has stayed for a few, or until the reader moves the pane.
const STILL_FRAMES = 5;
const MOST_FRAMES = 60;
let placing = 0;
function bringToTop(element) {
  const run = ++placing;
  let frames = 0;
  let still = 0;
  let last = NaN;
  const place = () => {
    if (run !== placing) return;
    const top = element.offsetTop - parseFloat(getComputedStyle(pane).paddingTop);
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
      if (blocks[middle].chunk.element.offsetTop <= top) {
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
  bringToTop(blocks[Number(event.target.value)].chunk.element);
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
