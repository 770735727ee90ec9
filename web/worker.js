// The page's converter: the package's module (tobrel.js, the library as WebAssembly) in a worker,
// so that a long conversion never holds up the page. One message in per conversion, one out.
// A module that cannot be loaded fails the import, which the page sees as the worker's error.
import {convert, ready, statusText, version} from './tobrel.js';

ready.then(() => postMessage({ready: true, version}),
    (error) => postMessage({ready: false, error: String(error)}));

onmessage = ({data: {id, song, columns, ticks, maxText}}) => {
  try {
    const start = performance.now();
    const {status, text, fault} = convert(song, {columns, ticks, maxText});
    const ms = performance.now() - start;
    const message = fault?.message ?? '';
    // The page's word for each status is the library's own.
    postMessage({id, status: statusText(status), text, message, fault, ms}, [text.buffer]);
  } catch (error) {
    postMessage({id, status: 'failed', text: new Uint8Array(), message: String(error)});
  }
};
