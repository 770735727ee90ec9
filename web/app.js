// The page's logic: the list of songs, the options, and the text pane. Conversions run in the
// worker; each song is converted again whenever an option changes.

// Texts longer than this show only their start in the pane: the browser's text layout slows
// down far sooner than a download does.
const PANE_LIMIT = 2 * 1024 * 1024;
// Shown for the byte 0, which a part letter can be; the downloaded bytes keep the 0.
const ZERO_MARK = '\u2400';

const $ = (id) => document.getElementById(id);
const songs = [];
let selected = null;
let nextId = 1;
let lastColumns = 78;  // kept while the column field holds no whole number

const worker = new Worker(new URL('worker.js', import.meta.url), {type: 'module'});
const waiting = new Map();  // conversion id -> song

worker.onmessage = ({data}) => {
  if ('ready' in data) {
    if (data.ready) {
      $('version').textContent = `Library ${data.version}.`;
      document.body.dataset.ready = 'true';
    } else {
      showFatal(`The converter could not start: ${data.error}`);
    }
    return;
  }
  const song = waiting.get(data.id);
  waiting.delete(data.id);
  if (!song || !songs.includes(song)) return;
  song.busy = false;
  song.result = data;
  // The options changed while this conversion ran: the result is already out of date.
  if (optionsKey(song.sentOptions) !== optionsKey(currentOptions())) {
    send(song);
  } else {
    song.pending = false;
  }
  render(song);
};
worker.onerror = (event) => {
  event.preventDefault();
  showFatal(`The converter stopped: ${event.message || 'it could not be loaded'}`);
};

function showFatal(text) {
  $('fatal').textContent = text;
  $('fatal').hidden = false;
  for (const song of songs.filter((s) => s.busy)) {
    song.busy = song.pending = false;
    song.result = {status: 'failed', text: new Uint8Array(), message: text};
    render(song);
  }
}

// The column field as the program takes its -c option: an empty field is 0, like "-c" alone,
// and values beyond 32 bits are held at the nearest limit. Half-typed input such as "-" is no
// number yet and changes nothing.
function currentOptions() {
  const field = $('columns');
  const value = field.validity.badInput ? NaN : field.value.trim() === '' ? 0 : Number(field.value);
  const valid = Number.isInteger(value);
  field.setAttribute('aria-invalid', String(!valid));
  const columns = valid ? Math.min(Math.max(value, -(2 ** 31)), 2 ** 31 - 1) : lastColumns;
  lastColumns = columns;
  return {columns, ticks: $('ticks').checked};
}
const optionsKey = (o) => `${o.columns}/${o.ticks}`;

function send(song) {
  const id = nextId++;
  song.busy = true;
  song.pending = true;
  song.sentOptions = currentOptions();
  waiting.set(id, song);
  worker.postMessage({id, song: song.bytes, ...song.sentOptions});
}

// A song whose conversion is running gets the new options when it ends (see onmessage); one
// converted with them already, as after a keystroke that left the column as it was, is kept.
function convertAll() {
  const wanted = optionsKey(currentOptions());
  for (const song of songs) {
    if (song.bytes && !song.busy && optionsKey(song.sentOptions) !== wanted) send(song);
    render(song);
  }
}

async function addFiles(files) {
  const added = [...files].map((file) => {
    const song = {name: file.name, bytes: null, result: null, pending: true, busy: false};
    songs.push(song);
    song.item = listItem(song);
    return {song, file};
  });
  if (added.length > 0) select(added[0].song);
  updateList();
  for (const {song, file} of added) {
    try {
      song.bytes = new Uint8Array(await file.arrayBuffer());
      send(song);
    } catch (error) {
      song.pending = false;
      song.result = {status: 'unreadable', text: new Uint8Array(), message: String(error)};
    }
    render(song);
  }
}

function listItem(song) {
  const item = document.createElement('li');
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'file';
  const name = document.createElement('span');
  name.className = 'name';
  name.textContent = song.name;
  const status = document.createElement('span');
  status.className = 'status';
  button.append(name, status);
  button.addEventListener('click', () => select(song));
  item.append(button);
  $('file-list').append(item);
  return item;
}

function updateList() {
  $('no-files').hidden = songs.length > 0;
  $('clear').hidden = songs.length === 0;
  $('viewer').hidden = selected === null;
}

function select(song) {
  selected = song;
  for (const s of songs) {
    s.item.querySelector('button').setAttribute('aria-current', String(s === song));
  }
  updateList();
  render(song);
}

// What the song's status line says: converted, malformed and why, or why there is no text.
function statusText(song) {
  if (song.pending || !song.result) return 'converting…';
  const {status, text, message, ms} = song.result;
  // The worker's clock is coarse: 0.1 ms at best.
  const took = ms === undefined ? '' : ms < 0.1 ? ', under 0.1 ms' :
                                       `, ${ms < 10 ? ms.toFixed(1) : Math.round(ms)} ms`;
  if (status === 'converted') return `converted: ${formatSize(text.length)}${took}`;
  if (status === 'malformed') return `malformed: ${message}`;
  return `not converted: ${status}${message ? ` (${message})` : ''}`;
}

function formatSize(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KiB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MiB`;
}

function decode(bytes, options) {
  return new TextDecoder($('encoding').value).decode(bytes, options).replaceAll('\0', ZERO_MARK);
}

// The mark of the byte 0 is drawn by the style sheet as well, for fonts that lack it.
function showText(pane, text) {
  const pieces = text.split(ZERO_MARK);
  const nodes = [pieces[0]];
  for (const piece of pieces.slice(1)) {
    const mark = document.createElement('span');
    mark.className = 'zero';
    mark.title = 'the byte 0';
    mark.textContent = ZERO_MARK;
    nodes.push(mark, piece);
  }
  pane.replaceChildren(...nodes);
}

function render(song) {
  song.item.querySelector('.status').textContent = statusText(song);
  song.item.dataset.status = song.pending ? 'converting' : song.result?.status ?? '';
  if (song !== selected) return;
  $('viewer-name').textContent = song.name;
  // The diagnostic below says why; the status need not say it twice.
  $('viewer-status').textContent = song.item.dataset.status === 'malformed' ?
      'malformed: the text stops where the fault was found' :
      statusText(song);
  $('viewer').dataset.status = song.item.dataset.status;
  const result = song.pending ? null : song.result;
  const text = result?.text ?? new Uint8Array();
  // The program's own diagnostic line, with the file name in front.
  const fault = result && result.status !== 'converted' ? result.message : '';
  $('diagnostic').hidden = !fault;
  $('diagnostic').textContent = fault ? `${song.name}: ${fault}` : '';
  $('copy').disabled = $('download').disabled = !result;
  $('download').textContent = `Download ${downloadName(song)}`;
  $('action-note').textContent = '';
  const cut = text.length > PANE_LIMIT;
  $('cut-note').hidden = !cut;
  $('cut-note').textContent = cut ?
      `The text is ${formatSize(text.length)}: the pane shows its first ` +
          `${formatSize(PANE_LIMIT)}. Copy and download take all of it.` :
      '';
  // A cut in the middle of a character leaves that character out rather than mangling it.
  showText($('pane'), decode(cut ? text.subarray(0, PANE_LIMIT) : text, {stream: cut}));
}

function downloadName(song) {
  return `${song.name.replace(/\.zek$/i, '')}.mml`;
}

$('download').addEventListener('click', () => {
  const url = URL.createObjectURL(new Blob([selected.result.text], {type: 'text/plain'}));
  const link = document.createElement('a');
  link.href = url;
  link.download = downloadName(selected);
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
});

$('copy').addEventListener('click', async () => {
  try {
    await navigator.clipboard.writeText(decode(selected.result.text));
    $('action-note').textContent = 'Copied.';
  } catch (error) {
    $('action-note').textContent = `Could not copy: ${error.message}`;
  }
});

$('pick').addEventListener('change', (event) => {
  addFiles(event.target.files);
  event.target.value = '';
});
$('clear').addEventListener('click', () => {
  songs.length = 0;
  selected = null;
  $('file-list').replaceChildren();
  updateList();
});
$('columns').addEventListener('input', convertAll);
$('ticks').addEventListener('change', convertAll);
$('encoding').addEventListener('change', () => selected && render(selected));
$('options').addEventListener('submit', (event) => event.preventDefault());

// Files dropped anywhere on the page are added; anything else dropped is ignored.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) document.body.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  document.body.classList.remove('dragging');
  if (event.dataTransfer?.files.length) addFiles(event.dataTransfer.files);
});
