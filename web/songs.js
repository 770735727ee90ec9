// The list of songs: every file given once, its conversion with the current options, and its
// entry, which says how that went. The entry chosen is shown in the viewer.
import {convert} from './worker_client.js';
import {downloadAll} from './downloads.js';
import {updateEncodingHint} from './encoding.js';
import {currentOptions, sameOptions} from './options.js';
import {announce, cancelAnnounce, showSong} from './viewer.js';
import {describe} from './words.js';

const EMPTY = new Uint8Array();
// The style sheet's one-column layout, where the text lies below the list.
const NARROW = matchMedia('(max-width: 50rem)');
const REDUCED_MOTION = matchMedia('(prefers-reduced-motion: reduce)');

const $ = (id) => document.getElementById(id);
const songs = [];
let selected = null;

const scrollBehavior = () => REDUCED_MOTION.matches ? 'auto' : 'smooth';
// In one column the text is below the whole list: it is brought up to the reader.
const revealViewer = () => {
  if (NARROW.matches) $('viewer').scrollIntoView({behavior: scrollBehavior()});
};
const hasText = (song) => !song.pending && song.result?.text.length > 0;

function send(song) {
  song.pending = song.busy = true;
  song.sentOptions = currentOptions();
  convert(song.bytes, song.sentOptions, (result) => received(song, result));
}

function received(song, result) {
  if (!songs.includes(song)) return;
  song.busy = false;
  song.result = result;
  // The options changed while this conversion ran: the result is already out of date.
  if (!sameOptions(song.sentOptions, currentOptions())) {
    send(song);
  } else {
    song.pending = false;
    if (song === selected) announce(song);
  }
  render(song);
  updateHint();
}

const updateHint = () => updateEncodingHint(songs.flatMap((song) => song.result ?? []));

// A song whose conversion is running gets the new options when it ends (see received); one
// converted with them already, as after a keystroke that left the width as it was, is kept.
export function convertAll() {
  for (const song of songs) {
    if (song.bytes && !song.busy && !sameOptions(song.sentOptions, currentOptions())) {
      send(song);
      if (song === selected) cancelAnnounce();
    }
    render(song);
  }
}

// After the converter was started again: every song it did not convert.
export function convertAgain() {
  for (const song of songs) {
    if (song.bytes && !song.busy) send(song);
    render(song);
  }
}

const sameBytes = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);

// Adds each of `files` (each with a name and an arrayBuffer method, as a File has) that the list
// does not hold yet, by name and bytes; the first of them is shown and brought into view.
export async function addFiles(files) {
  let first = null;
  for (const file of files) {
    let song;
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      song = songs.find((s) => s.name === file.name && s.bytes && sameBytes(s.bytes, bytes));
      if (!song) {
        song = newSong(file.name, bytes);
        send(song);
      }
    } catch (error) {
      song = newSong(file.name, null);
      song.result = {status: 'unreadable', text: EMPTY, message: String(error)};
    }
    if (!first) {
      first = song;
      select(song);
    }
    render(song);
  }
  // Once the list holds them all, where the text now stands.
  if (first) revealViewer();
}

function newSong(name, bytes) {
  const song = {name, bytes, result: null, pending: bytes !== null, busy: false};
  songs.push(song);
  song.item = listItem(song);
  updateList();
  return song;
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
    revealViewer();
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
    showSong(null);
    if (next) select(next);
  }
  (next?.item.querySelector('button.file') ?? $('pick')).focus();
  updateList();
  updateHint();
}

$('clear').addEventListener('click', () => {
  songs.length = 0;
  selected = null;
  showSong(null);
  $('file-list').replaceChildren();
  updateList();
  updateHint();
  $('pick').focus();
});

function updateList() {
  $('no-files').hidden = songs.length > 0;
  $('clear').hidden = songs.length === 0;
  $('download-all').hidden = !songs.some((song) => song.result?.text.length > 0);
  $('download-all').disabled = songs.some((song) => song.pending);
}

function select(song) {
  selected = song;
  cancelAnnounce();
  for (const s of songs) {
    s.item.querySelector('button.file').setAttribute('aria-current', String(s === song));
  }
  updateList();
  render(song);
}

function render(song) {
  song.item.querySelector('.status').textContent = describe(song).short;
  song.item.dataset.status = song.pending ? 'converting' : song.result?.status ?? '';
  updateList();
  if (song === selected) showSong(song);
}

// The titles show in another encoding: the text shown is decoded again.
export function encodingChanged() {
  if (selected) showSong(selected);
  updateHint();
}

$('back').addEventListener('click', () => {
  const current = selected?.item.querySelector('button.file');
  current?.scrollIntoView({behavior: scrollBehavior(), block: 'center'});
  current?.focus({preventScroll: true});
});

$('download-all').addEventListener('click', () => {
  const button = $('download-all');
  const words = button.textContent;
  button.disabled = true;
  button.textContent = 'Making the zip…';
  // After the next paint, so that the words show before a long text's zip holds up the page.
  requestAnimationFrame(() => setTimeout(() => {
    downloadAll(songs.filter(hasText));
    button.textContent = words;
    updateList();
  }));
});
