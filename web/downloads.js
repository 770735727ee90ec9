// Downloads: one song's text as NAME.mml, or every text at once in one zip. A text that stops
// short of the program's says so in its name.
import {zipSync} from './fflate.js';
import {isCut, isDamaged} from './words.js';

export function downloadName(song) {
  const stem = song.name.replace(/\.zek$/i, '');
  if (isDamaged(song)) return `${stem} (damaged).mml`;
  if (isCut(song)) return `${stem} (cut).mml`;
  return `${stem}.mml`;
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

export const downloadSong = (song) => save(song.result.text, downloadName(song), 'text/plain');

// Names already taken get " (2)", " (3)" and so on before ".mml"; names that differ only in
// case count as the same, as they do on some file systems.
function uniqueName(name, taken) {
  const stem = name.slice(0, -'.mml'.length);
  let unique = name;
  for (let n = 2; taken.has(unique.toLowerCase()); n++) unique = `${stem} (${n}).mml`;
  taken.add(unique.toLowerCase());
  return unique;
}

// songs-mml.zip, with the text of each of `songs`.
export function downloadAll(songs) {
  const files = {};
  const taken = new Set();
  for (const song of songs) files[uniqueName(downloadName(song), taken)] = song.result.text;
  save(zipSync(files), 'songs-mml.zip', 'application/zip');
}
