// The page's converter: the package's module (tobrel.js, the library as WebAssembly) in a worker,
// so that a long conversion never holds up the page. One message in per conversion, one out.
// A module that cannot be loaded fails the import, which the page sees as the worker's error.
import {convert, ready, statusText, version} from './tobrel.js';

ready.then(() => postMessage({ready: true, version}),
    (error) => postMessage({ready: false, error: String(error)}));

// The pieces of the text's first `piecesUpTo` bytes come with the text: those the pane can show.
// A longer text is converted once more without them, so that the pieces of a text of hundreds
// of MiB never fill the memory.
function convertWithPieces(song, {columns, ticks, maxText, piecesUpTo}) {
  const first = convert(song, {columns, ticks, maxText: Math.min(maxText, piecesUpTo),
    pieces: true});
  if (first.status !== 'text-limit' || piecesUpTo >= maxText) return first;
  return {...convert(song, {columns, ticks, maxText}), pieces: first.pieces};
}

onmessage = ({data: {id, song, ...options}}) => {
  try {
    const start = performance.now();
    const {status, text, fault, pieces} = convertWithPieces(song, options);
    const ms = performance.now() - start;
    const message = fault?.message ?? '';
    const buffers = new Set([text, pieces.start, pieces.offset, pieces.kind].map((array) =>
      array.buffer));
    // The page's word for each status is the library's own.
    postMessage({id, status: statusText(status), text, message, fault, pieces, ms}, [...buffers]);
  } catch (error) {
    postMessage({id, status: 'failed', text: new Uint8Array(), message: String(error)});
  }
};
