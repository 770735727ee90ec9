// The options of the conversion, as the page's fields give them: the line width, read as the
// program's -c reads its number, and the ticks option, the program's -t.

import {readColumns, ready} from './tobrel.js';

const $ = (id) => document.getElementById(id);

// The width field is read by the program's own reading of -c, in the library's wasm: the page
// takes its options only once that is ready.
await ready;

export function currentOptions() {
  return {columns: readColumns($('columns').value), ticks: $('ticks').checked};
}

export const sameOptions = (a, b) => a?.columns === b?.columns && a?.ticks === b?.ticks;

// Calls `changed` on every change of an option, after saying how the width was read when that
// is not plain.
export function watchOptions(changed) {
  const update = () => {
    const {columns} = currentOptions();
    const plain = String(columns) === $('columns').value.trim();
    $('columns-read').textContent = plain ? '' : `(read as ${columns})`;
    changed();
  };
  $('columns').addEventListener('input', update);
  $('ticks').addEventListener('change', update);
  $('options').addEventListener('submit', (event) => event.preventDefault());
}
