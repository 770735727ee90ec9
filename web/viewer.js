// The viewer: the song chosen in the list, with what the page says of it, the program's
// diagnostic for a damaged file, copy and download, its text in the pane and its bytes in the
// inspector.
import {downloadName, downloadSong} from './downloads.js';
import {decode} from './encoding.js';
import {inspectSong} from './byte_view.js';
import {clearPane, PANE_LIMIT, showText} from './pane.js';
import {describe, formatSize, isCut} from './words.js';

// Typing in the line width field converts again on every keystroke: a result is announced to
// screen readers only once it has stood this long.
const ANNOUNCE_DELAY_MS = 700;
const EMPTY = new Uint8Array();

const $ = (id) => document.getElementById(id);
let shown = null;  // the song in the viewer
let announceTimer = 0;

function cutNote(song, size) {
  if (size <= PANE_LIMIT) return '';
  const shows = `the pane shows its first ${formatSize(PANE_LIMIT)}`;
  if (isCut(song)) return `Of the ${formatSize(size)} the page holds, ${shows}.`;
  return `The text is ${formatSize(size)}: ${shows}. Copy and download take all of it.`;
}

// Shows `song`, or hides the viewer for null. While a new text is on its way the last one stays,
// dimmed.
export function showSong(song) {
  shown = song;
  $('viewer').hidden = song === null;
  if (song === null) {
    clearPane();
    inspectSong(null, true);
    return;
  }
  $('viewer-name').textContent = song.name;
  $('viewer-status').textContent = describe(song).long;
  const status = song.pending ? 'converting' : song.result?.status ?? '';
  $('viewer').dataset.status = status;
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
  $('text-tools').hidden = text.length === 0;
  pane.hidden = text.length === 0;
  pane.classList.toggle('stale', song.pending);
  pane.setAttribute('aria-busy', String(song.pending));
  const note = cutNote(song, text.length);
  $('cut-note').hidden = !note;
  $('cut-note').textContent = note;
  const newText = showText(song, result ?? {text});
  if (newText) $('action-note').textContent = '';
  inspectSong(song, newText);
}

export function announce(song) {
  clearTimeout(announceTimer);
  announceTimer = setTimeout(() => {
    $('announce').textContent = `${song.name}: ${describe(song).long}`;
  }, ANNOUNCE_DELAY_MS);
}

export const cancelAnnounce = () => clearTimeout(announceTimer);

$('download').addEventListener('click', () => downloadSong(shown));

$('copy').addEventListener('click', async () => {
  try {
    await navigator.clipboard.writeText(decode(shown.result.text));
    $('action-note').textContent = 'Copied.';
  } catch (error) {
    $('action-note').textContent = `Could not copy: ${error.message}`;
  }
});
