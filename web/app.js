// The page's logic: the list of songs, the options and the text pane. Conversions run in a
// worker; each song is converted again whenever an option changes.
import {zipSync} from './fflate.js';

// Texts longer than this show only their start in the pane: the browser's text layout slows
// down far sooner than a download does.
const PANE_LIMIT = 2 * 1024 * 1024;
// Shown for the byte 0, the letter of the 192nd part; the downloaded bytes keep the 0.
const ZERO_MARK = '\u2400';
// Typing in the line width field converts again on every keystroke: a result is announced to
// screen readers only once it has stood this long.
const ANNOUNCE_DELAY_MS = 700;
// The style sheet's one-column layout, where the text lies below the list.
const NARROW = matchMedia('(max-width: 50rem)');
const REDUCED_MOTION = matchMedia('(prefers-reduced-motion: reduce)');
const EMPTY = new Uint8Array();
// The most of a text the page keeps: past it the conversion ends, and the song's entry says the
// text is cut there. A few bytes of song can make gigabytes of text; this much, with its copies
// on the way from the worker's wasm memory (at most 2 GiB) to the page, still fits.
const TEXT_LIMIT = 256 * 1024 * 1024;

const $ = (id) => document.getElementById(id);
const songs = [];
let selected = null;
let nextId = 1;
let worker = null;
// Messages for a worker that has not said it is ready yet: it may lose what comes before.
let unsent = null;
let stopped = null;  // why the worker stopped, until it is started again
const waiting = new Map();  // conversion id -> song
let paneShows = {song: null, text: null, encoding: null};
let announceTimer = 0;

function startWorker() {
  const started = new Worker(new URL('worker.js', import.meta.url), {type: 'module'});
  started.onmessage = ({data}) => {
    if (started === worker) received(data);
  };
  started.onerror = (event) => {
    event.preventDefault();
    if (started === worker && !stopped) workerStopped(event.message || 'it could not be loaded');
  };
  worker = started;
  unsent = [];
}

function received(data) {
  if ('ready' in data) {
    if (data.ready) {
      $('version').textContent = `Library ${data.version}.`;
      document.body.dataset.ready = 'true';
      for (const message of unsent) worker.postMessage(message);
      unsent = null;
    } else {
      workerStopped(`it could not start: ${data.error}`);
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
    if (song === selected) announce(song);
  }
  render(song);
  updateEncodingHint();
}

// A worker that fails outside a conversion is not trusted again: every song waiting on it fails
// now, every song sent later fails at once, and the page offers to start a new one.
function workerStopped(reason) {
  worker.terminate();
  stopped = `The converter stopped: ${reason}`;
  $('fatal-text').textContent = `${stopped}. Songs that were not converted yet could not be.`;
  $('fatal').hidden = false;
  const songsWaiting = [...waiting.values()];
  waiting.clear();
  for (const song of songsWaiting) fail(song);
}

function fail(song) {
  song.busy = song.pending = false;
  song.result = {status: 'failed', text: EMPTY, message: stopped};
  render(song);
}

$('restart').addEventListener('click', () => {
  stopped = null;
  $('fatal').hidden = true;
  startWorker();
  for (const song of songs) {
    if (song.bytes && !song.busy) send(song);
    render(song);
  }
});

// The line width as the program's -c reads its number: white space, a sign, then hexadecimal
// after "0x", octal after a leading 0, else decimal, up to the first other character. No digits
// at all is 0, and a value past 32 bits is held at the nearest limit.
function parseColumns(text) {
  let at = 0;
  while (' \t\n\v\f\r'.includes(text[at] ?? 'end')) at++;
  const negative = text[at] === '-';
  if (text[at] === '-' || text[at] === '+') at++;
  let base = 10;
  if (text[at] === '0' && (text[at + 1] === 'x' || text[at + 1] === 'X')) {
    base = 16;
    at += 2;
  } else if (text[at] === '0') {
    base = 8;
  }
  let value = 0;
  for (; at < text.length; at++) {
    const digit = parseInt(text[at], 16);
    if (!(digit < base)) break;
    value = Math.min(value * base + digit, 2 ** 31);
  }
  return Math.min(Math.max(negative ? -value : value, -(2 ** 31)), 2 ** 31 - 1);
}

function currentOptions() {
  return {columns: parseColumns($('columns').value), ticks: $('ticks').checked};
}
const optionsKey = (o) => `${o.columns}/${o.ticks}`;

function send(song) {
  song.pending = true;
  song.sentOptions = currentOptions();
  if (stopped) {
    fail(song);
    return;
  }
  const id = nextId++;
  song.busy = true;
  waiting.set(id, song);
  const message = {id, song: song.bytes, ...song.sentOptions, maxText: TEXT_LIMIT};
  if (unsent) {
    unsent.push(message);
  } else {
    worker.postMessage(message);
  }
}

// A song whose conversion is running gets the new options when it ends (see received); one
// converted with them already, as after a keystroke that left the width as it was, is kept.
function convertAll() {
  const options = currentOptions();
  const plain = String(options.columns) === $('columns').value.trim();
  $('columns-read').textContent = plain ? '' : `(read as ${options.columns})`;
  for (const song of songs) {
    if (song.bytes && !song.busy && optionsKey(song.sentOptions) !== optionsKey(options)) {
      send(song);
      if (song === selected) clearTimeout(announceTimer);
    }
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
      if (songs.includes(song)) send(song);
    } catch (error) {
      song.pending = false;
      song.result = {status: 'unreadable', text: EMPTY, message: String(error)};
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
  button.addEventListener('click', () => {
    select(song);
    // In one column the text is below the whole list: bring it up to the reader.
    if (NARROW.matches) {
      $('viewer').scrollIntoView({behavior: REDUCED_MOTION.matches ? 'auto' : 'smooth'});
    }
  });
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'remove';
  remove.textContent = 'Remove';
  remove.setAttribute('aria-label', `Remove ${song.name}`);
  remove.addEventListener('click', () => removeSong(song));
  item.append(button, remove);
  $('file-list').append(item);
  return item;
}

// The next song in the list takes the removed one's place, and the keyboard's focus with it.
function removeSong(song) {
  const index = songs.indexOf(song);
  songs.splice(index, 1);
  song.item.remove();
  const next = songs[index] ?? songs[index - 1] ?? null;
  if (selected === song) {
    selected = null;
    if (next) select(next);
  }
  (next?.item.querySelector('button.file') ?? $('pick')).focus();
  updateList();
  updateEncodingHint();
}

$('clear').addEventListener('click', () => {
  songs.length = 0;
  selected = null;
  $('file-list').replaceChildren();
  updateList();
  updateEncodingHint();
  $('pick').focus();
});

const hasText = (song) => !song.pending && song.result?.text.length > 0;

function updateList() {
  $('no-files').hidden = songs.length > 0;
  $('clear').hidden = songs.length === 0;
  $('download-all').hidden = !songs.some((song) => song.result?.text.length > 0);
  $('download-all').disabled = songs.some((song) => song.pending);
  $('viewer').hidden = selected === null;
}

function select(song) {
  selected = song;
  clearTimeout(announceTimer);
  for (const s of songs) {
    s.item.querySelector('button.file').setAttribute('aria-current', String(s === song));
  }
  updateList();
  render(song);
}

// What is said of a song: a few words in the list, a sentence above its text.
function describe(song) {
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
    return {short: `Too long: cut at ${size}`,
      long: `This song's text is longer than the page keeps: it is cut at ${size}.`};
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
  const words = describe(song);
  song.item.querySelector('.status').textContent = words.short;
  song.item.dataset.status = song.pending ? 'converting' : song.result?.status ?? '';
  updateList();
  if (song !== selected) return;
  $('viewer-name').textContent = song.name;
  $('viewer-status').textContent = words.long;
  $('viewer').dataset.status = song.item.dataset.status;
  // While a new text is on its way the last one stays, dimmed.
  const result = song.result;
  const text = result?.text ?? EMPTY;
  // The program's own line for a damaged file, with the file name in front.
  const fault = song.pending || !result?.message ? '' :
      result.status === 'malformed' ? `${song.name}: ${result.message}` : result.message;
  $('diagnostic-details').hidden = !fault;
  $('diagnostic').textContent = fault;
  $('copy').hidden = $('download').hidden = text.length === 0;
  $('copy').disabled = $('download').disabled = song.pending;
  $('download').textContent = `Download ${downloadName(song)}`;
  const pane = $('pane');
  pane.hidden = text.length === 0;
  pane.classList.toggle('stale', song.pending);
  pane.setAttribute('aria-busy', String(song.pending));
  const cut = text.length > PANE_LIMIT;
  $('cut-note').hidden = !cut;
  $('cut-note').textContent = cut ?
      `The text is ${formatSize(text.length)}: the page shows its first ` +
          `${formatSize(PANE_LIMIT)}. Copy and download take all of it.` :
      '';
  const encoding = $('encoding').value;
  if (paneShows.song === song && paneShows.text === text && paneShows.encoding === encoding) return;
  // A new text of the same song keeps the reader's place; another song starts at the top.
  const same = paneShows.song === song;
  const {scrollTop, scrollLeft} = pane;
  $('action-note').textContent = '';
  // A cut in the middle of a character leaves that character out rather than mangling it.
  showText(pane, decode(cut ? text.subarray(0, PANE_LIMIT) : text, {stream: cut}));
  pane.scrollTop = same ? scrollTop : 0;
  pane.scrollLeft = same ? scrollLeft : 0;
  paneShows = {song, text, encoding};
}

function announce(song) {
  clearTimeout(announceTimer);
  announceTimer = setTimeout(() => {
    $('announce').textContent = `${song.name}: ${describe(song).long}`;
  }, ANNOUNCE_DELAY_MS);
}

// The title lines that open a text, "#Title " and "#Title2 " each with its bytes.
function titlesOf(result) {
  if (result.titles) return result.titles;
  const {text} = result;
  const titles = [];
  let at = 0;
  for (const head of ['#Title ', '#Title2 ']) {
    if (![...head].every((ch, i) => text[at + i] === ch.charCodeAt(0))) continue;
    const end = text.indexOf(10, at);
    titles.push(text.subarray(at + head.length, end < 0 ? text.length : end));
    at = end + 1;
  }
  result.titles = titles;
  return titles;
}

// Titles that do not read in the chosen encoding show as replacement marks: say so, and offer
// the first encoding of the list in which every title reads.
function updateEncodingHint() {
  const titles = songs.flatMap((song) => song.result ? titlesOf(song.result) : []);
  const reads = (encoding) => titles.every((title) => {
    try {
      new TextDecoder(encoding, {fatal: true}).decode(title);
      return true;
    } catch {
      return false;
    }
  });
  const choice = $('encoding');
  const fits = reads(choice.value);
  $('encoding-hint').hidden = fits;
  if (fits) return;
  const offer = [...choice.options].find((option) => reads(option.value));
  $('encoding-problem').textContent =
      `Some titles are not ${choice.selectedOptions[0].text} and show as \uFFFD.`;
  $('encoding-offer').hidden = !offer;
  $('encoding-offer').textContent = offer ? `Show them as ${offer.text}` : '';
  $('encoding-offer').dataset.encoding = offer?.value ?? '';
}

$('encoding-offer').addEventListener('click', (event) => {
  $('encoding').value = event.currentTarget.dataset.encoding;
  $('encoding').dispatchEvent(new Event('change'));
  $('encoding').focus();
});

function downloadName(song) {
  return `${song.name.replace(/\.zek$/i, '')}.mml`;
}

function save(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

// Names already taken get " (2)", " (3)" and so on before ".mml"; names that differ only in
// case count as the same, as they do on some file systems.
function uniqueName(name, taken) {
  const stem = name.slice(0, -'.mml'.length);
  let unique = name;
  for (let n = 2; taken.has(unique.toLowerCase()); n++) unique = `${stem} (${n}).mml`;
  taken.add(unique.toLowerCase());
  return unique;
}

$('back').addEventListener('click', () => {
  const current = selected?.item.querySelector('button.file');
  current?.scrollIntoView({behavior: REDUCED_MOTION.matches ? 'auto' : 'smooth', block: 'center'});
  current?.focus({preventScroll: true});
});

$('download').addEventListener('click', () => {
  save(selected.result.text, downloadName(selected), 'text/plain');
});

$('download-all').addEventListener('click', () => {
  const button = $('download-all');
  const words = button.textContent;
  button.disabled = true;
  button.textContent = 'Making the zip…';
  // After the next paint, so that the words show before a long text's zip holds up the page.
  requestAnimationFrame(() => setTimeout(() => {
    const files = {};
    const taken = new Set();
    for (const song of songs.filter(hasText)) {
      files[uniqueName(downloadName(song), taken)] = song.result.text;
    }
    save(zipSync(files), 'songs-mml.zip', 'application/zip');
    button.textContent = words;
    updateList();
  }));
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
$('columns').addEventListener('input', convertAll);
$('ticks').addEventListener('change', convertAll);
$('encoding').addEventListener('change', () => {
  if (selected) render(selected);
  updateEncodingHint();
});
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

startWorker();
