// The inspector: the song's bytes behind the text. A piece picked in the pane opens with the
// event that made it, as the converter's table of event bytes names it, its offset, its class
// byte and operands, and the bytes of the song around it, those of the event marked; a byte
// picked there marks the pieces it made. A damaged song opens at its fault.
import {keepInSight, markPieces, nextPiece, onChoose, pieceText} from './pane.js';
import {bytesOf, eventOf, kindOf, NO_PIECES, pieceOfByte} from './pieces.js';

// The hex view shows 8 rows of 16 bytes of the song, the event's row after a few before it; in
// the one-column layout of a phone, 6 rows of 8.
const ROWS_BEFORE = 2;
const NARROW = matchMedia('(max-width: 50rem)');
const rowSize = () => NARROW.matches ? 8 : 16;
const rowCount = () => NARROW.matches ? 6 : 8;

const $ = (id) => document.getElementById(id);
let song = null;  // the song shown: its bytes and its result
// What the inspector shows: {piece, at, end} for a piece and the bytes that made it, {fault}
// for a damaged song's fault, {byte} for a byte that made no piece; null when it is closed.
let shown = null;
let picked = -1;  // the byte picked in the hex view
let first = 0;  // the first byte of the hex view

const hex = (value, digits = 2) => value.toString(16).toUpperCase().padStart(digits, '0');
const offsetText = (at) => `0x${hex(at, 1)} (${at})`;

function heading(text) {
  $('inspector-name').textContent = text;
}

function rowLabel(at) {
  const label = document.createElement('span');
  label.className = 'hex-at';
  label.textContent = hex(at, 6);
  return label;
}

// The hex view from `first`: every byte a button, those from `at` to `end` marked as the event's,
// and a damaged song's fault.
function renderHex(at, end) {
  const bytes = song.bytes;
  const fault = song.result.fault?.offset ?? -1;
  const size = rowSize();
  const rows = [];
  let focusable = null;
  for (let row = first; row < Math.min(bytes.length, first + rowCount() * size); row += size) {
    const line = document.createElement('div');
    line.className = 'hex-row';
    line.append(rowLabel(row));
    for (let b = row; b < Math.min(bytes.length, row + size); b++) {
      const cell = document.createElement('button');
      cell.type = 'button';
      cell.className = 'byte';
      cell.dataset.at = String(b);
      cell.textContent = hex(bytes[b]);
      cell.setAttribute('aria-label', `byte ${offsetText(b)}: ${hex(bytes[b])}`);
      cell.tabIndex = -1;
      if (b >= at && b < end) cell.classList.add(b === at ? 'class-byte' : 'operand');
      if (b === fault) cell.classList.add('fault-byte');
      if (b === picked) cell.setAttribute('aria-pressed', 'true');
      if (b === picked || (focusable === null && b >= at)) focusable = cell;
      line.append(cell);
    }
    rows.push(line);
  }
  // A song cut short is damaged where its bytes end.
  if (fault >= bytes.length && first + rowCount() * size > bytes.length) {
    if (bytes.length % size === 0 || rows.length === 0) {
      const line = document.createElement('div');
      line.className = 'hex-row';
      line.append(rowLabel(bytes.length));
      rows.push(line);
    }
    const end = document.createElement('span');
    end.className = 'hex-end fault-byte';
    end.dataset.at = String(bytes.length);
    end.textContent = 'end';
    end.title = 'the end of the file';
    rows.at(-1).append(end);
  }
  $('hex').replaceChildren(...rows);
  const tabbable = focusable ?? $('hex').querySelector('.byte');
  if (tabbable) tabbable.tabIndex = 0;
}

// The hex view starts a few rows before `at`, unless `at` is in sight already and `keep` says so.
function placeHex(at, keep) {
  const size = rowSize();
  if (keep && at >= first && at < first + rowCount() * size) return;
  first = Math.max(0, Math.floor(at / size) - ROWS_BEFORE) * size;
}

function describeBytes(at, end) {
  const bytes = song.bytes;
  if (at >= bytes.length) return 'none: the file ends here';
  const operands = [...bytes.subarray(at + 1, end)].map((b) => hex(b)).join(' ');
  const count = end - at - 1;
  if (count === 0) return `${hex(bytes[at])}, the class byte; no operands`;
  return `${hex(bytes[at])}, the class byte; ${count === 1 ? 'operand' : `${count} operands`} ` +
      operands;
}


// Shows piece `i`, brought into sight, and the bytes that made it; `keepHex` keeps the hex view
// where it is when they are in it.
function showPiece(i, keepHex = false) {
  const {pieces = NO_PIECES, text} = song.result;
  const {at, end} = bytesOf(pieces, i, text, song.bytes);
  const kind = kindOf(pieces, i);
  shown = {piece: i, at, end};
  const marked = markPieces(at, i);
  heading(kind === 'title' ? 'title' : at < song.bytes.length ? eventOf(song.bytes[at]).name : '');
  $('inspector-what').textContent = marked.length > 1 ?
    `These bytes made ${marked.length} pieces of the text, all marked.` :
    'These bytes made this piece of the text.';
  $('inspector-text').textContent = `${pieceText(i)} (${kind})`;
  $('inspector-text-row').hidden = false;
  $('inspector-offset').textContent = offsetText(at);
  $('inspector-bytes').textContent = kind === 'title' ?
    `the title's ${end - at} bytes` : describeBytes(at, end);
  $('piece-before').disabled = nextPiece(i, -1) < 0;
  $('piece-after').disabled = nextPiece(i, 1) < 0;
  $('piece-steps').hidden = false;
  placeHex(at, keepHex);
  renderHex(at, end);
  $('inspector').hidden = false;
  keepInSight(i, $('inspector'));
}

function showFault() {
  const {fault} = song.result;
  shown = {fault};
  markPieces(-1);
  heading('The damage');
  $('inspector-what').textContent = fault.message;
  $('inspector-text-row').hidden = true;
  $('inspector-offset').textContent = offsetText(fault.offset);
  $('inspector-bytes').textContent = fault.offset < song.bytes.length ?
    `the byte there is ${hex(song.bytes[fault.offset])}` : 'none: the file ends here';
  $('piece-steps').hidden = true;
  placeHex(Math.min(fault.offset, Math.max(song.bytes.length - 1, 0)), false);
  renderHex(-1, -1);
  $('inspector').hidden = false;
}

// A byte picked in the hex view: the pieces it made are marked, the first brought into sight.
function pickByte(at) {
  picked = at;
  const {pieces = NO_PIECES, text} = song.result;
  const i = pieceOfByte(pieces, text, song.bytes, at);
  if (i >= 0) {
    showPiece(i, true);
    return;
  }
  shown = {byte: at};
  markPieces(-1);
  heading(`byte ${hex(song.bytes[at])}`);
  $('inspector-what').textContent = 'No piece of the text shown came from this byte.';
  $('inspector-text-row').hidden = true;
  $('inspector-offset').textContent = offsetText(at);
  $('inspector-bytes').textContent = hex(song.bytes[at]);
  $('piece-steps').hidden = true;
  renderHex(-1, -1);
}

function closeInspector() {
  shown = null;
  picked = -1;
  $('inspector').hidden = true;
  markPieces(-1);
}

// The viewer shows `entry` (a song of the list, or null); `newText` says whether its text is
// another than the one shown before. A damaged song opens at its fault; the same song with a new
// text, after a change of options, keeps the bytes it showed.
export function inspectSong(entry, newText) {
  const same = entry !== null && entry === song;
  song = entry;
  // While a song converts, its last text stays in the pane, and what the inspector says of it.
  const ready = entry !== null && entry.bytes !== null && entry.result !== null && !entry.pending;
  if (!ready) {
    if (!same) closeInspector();
    return;
  }
  if (same && !newText) return;
  const at = shown?.at ?? shown?.byte ?? -1;
  if (same && at >= 0) {
    pickByte(picked >= 0 ? picked : at);
  } else if (song.result.fault) {
    picked = -1;
    showFault();
  } else {
    closeInspector();
  }
}

// A piece picked with the keyboard takes the keyboard's focus to the inspector.
onChoose((i, byKeyboard) => {
  picked = -1;
  showPiece(i);
  if (byKeyboard) $('inspector').focus();
});

for (const [id, step] of [['piece-before', -1], ['piece-after', 1]]) {
  $(id).addEventListener('click', () => {
    const i = nextPiece(shown.piece, step);
    if (i < 0) return;
    picked = -1;
    showPiece(i);
  });
}

// Close, or Escape anywhere on the page, gives the keyboard's focus back to the text.
const close = () => {
  closeInspector();
  $('pane').focus({preventScroll: true});
};
$('inspector-close').addEventListener('click', close);
document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape' && !$('inspector').hidden) close();
});

$('hex').addEventListener('click', (event) => {
  const cell = event.target.closest('.byte');
  if (cell) pickByte(Number(cell.dataset.at));
  $('hex').querySelector(`[data-at="${cell?.dataset.at}"]`)?.focus();
});

// The arrow keys move among the bytes, a row up or down, or a byte back or on; Enter or Space
// picks the byte with the focus.
$('hex').addEventListener('keydown', (event) => {
  const cell = event.target.closest('.byte');
  const moves = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -rowSize(), ArrowDown: rowSize()};
  if (!cell || !(event.key in moves)) return;
  event.preventDefault();
  const to = Number(cell.dataset.at) + moves[event.key];
  if (to < 0 || to >= song.bytes.length) return;
  if (to < first || to >= first + rowCount() * rowSize()) {
    first = Math.max(0, first + Math.sign(moves[event.key]) * rowSize());
    const {at = -1, end = -1} = shown ?? {};
    renderHex(at, end);
  }
  for (const other of $('hex').querySelectorAll('.byte')) other.tabIndex = -1;
  const target = $('hex').querySelector(`[data-at="${to}"]`);
  target.tabIndex = 0;
  target.focus();
});
