// The inspector: the song's bytes around a place in it. A damaged song opens it at its fault, in
// the fault's words, with the bytes of the song around the fault's offset; a byte picked there
// says where it is.
const NARROW = matchMedia('(max-width: 50rem)');
// The hex view shows 8 rows of 16 bytes of the song, the row of the place after a few before
// it; in the one-column layout of a phone, 6 rows of 8.
const ROWS_BEFORE = 2;
const rowSize = () => NARROW.matches ? 8 : 16;
const rowCount = () => NARROW.matches ? 6 : 8;

const $ = (id) => document.getElementById(id);
let song = null;  // the song shown: its bytes and its result
let shown = false;  // whether the inspector is open
let picked = -1;  // the byte picked in the hex view
let first = 0;  // the first byte of the hex view

const hex = (value, digits = 2) => value.toString(16).toUpperCase().padStart(digits, '0');
const offsetText = (at) => `0x${hex(at, 1)} (${at})`;

function rowLabel(at) {
  const label = document.createElement('span');
  label.className = 'hex-at';
  label.textContent = hex(at, 6);
  return label;
}

// The hex view from `first`: every byte a button, the fault's marked.
function renderHex() {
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
      if (b === fault) cell.classList.add('fault-byte');
      if (b === picked) cell.setAttribute('aria-pressed', 'true');
      if (b === picked || (focusable === null && b >= fault)) focusable = cell;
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

function showFault() {
  const {fault} = song.result;
  shown = true;
  picked = -1;
  $('inspector-name').textContent = 'The damage';
  $('inspector-what').textContent = fault.message;
  $('inspector-offset').textContent = offsetText(fault.offset);
  $('inspector-bytes').textContent = fault.offset < song.bytes.length ?
    `the byte there is ${hex(song.bytes[fault.offset])}` : 'none: the file ends here';
  const at = Math.min(fault.offset, Math.max(song.bytes.length - 1, 0));
  first = Math.max(0, Math.floor(at / rowSize()) - ROWS_BEFORE) * rowSize();
  renderHex();
  $('inspector').hidden = false;
}

function pickByte(at) {
  picked = at;
  $('inspector-name').textContent = `byte ${hex(song.bytes[at])}`;
  $('inspector-what').textContent = `The song's byte at offset ${at}.`;
  $('inspector-offset').textContent = offsetText(at);
  $('inspector-bytes').textContent = hex(song.bytes[at]);
  renderHex();
}

function closeInspector() {
  shown = false;
  picked = -1;
  $('inspector').hidden = true;
}

// The viewer shows `entry` (a song of the list, or null); `newText` says whether its text is
// another than the one shown before. A damaged song opens at its fault.
export function inspectSong(entry, newText) {
  const same = entry !== null && entry === song;
  song = entry;
  // While a song converts, its last text stays in the pane, and the inspector as it was.
  const ready = entry !== null && entry.bytes !== null && entry.result !== null && !entry.pending;
  if (!ready) {
    if (!same) closeInspector();
    return;
  }
  if (same && !newText) return;
  if (song.result.fault && !(same && shown && picked >= 0)) {
    showFault();
  } else if (!song.result.fault) {
    closeInspector();
  }
}

$('inspector-close').addEventListener('click', () => {
  closeInspector();
  $('pane').focus();
});

$('hex').addEventListener('click', (event) => {
  const cell = event.target.closest('.byte');
  if (!cell) return;
  pickByte(Number(cell.dataset.at));
  $('hex').querySelector(`[data-at="${cell.dataset.at}"]`)?.focus();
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
    renderHex();
  }
  for (const other of $('hex').querySelectorAll('.byte')) other.tabIndex = -1;
  const target = $('hex').querySelector(`[data-at="${to}"]`);
  target.tabIndex = 0;
  target.focus();
});
