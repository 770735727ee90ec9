// The converter as an ES module for browsers, imported as it is (the page's worker does) or
// through a bundler: the library, compiled to WebAssembly, turns a song into its MML text, byte
// for byte what the program prints for the same song and options. The wasm travels inside the
// package (tobrel_wasm_binary.js) and is compiled when the module is first imported, without
// blocking the page and without a top-level await, which many bundlers' targets refuse; `ready`
// settles once it is done. Nothing is fetched.
import {converterOf} from './converter.js';
import createTobrel from './tobrel_wasm.mjs';
import wasmBase64 from './tobrel_wasm_binary.js';

let converter = null;

export let version = '';
// The names of the kinds of pieces, once the converter is there.
export let pieceKinds = Object.freeze([]);

export const ready = createTobrel({
  wasmBinary: Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0)),
}).then((tobrel) => {
  converter = converterOf(tobrel);
  version = converter.version;
  pieceKinds = converter.pieceKinds;
});

// Each function of the converter, once it is there.
function whenReady(name) {
  return (...args) => {
    if (converter === null) {
      throw new Error(`tobrel: the converter is not ready yet: await ready before the first ${name}`);
    }
    return converter[name](...args);
  };
}

export const convert = whenReady('convert');
export const eventOf = whenReady('eventOf');
export const statusText = whenReady('statusText');
export const readColumns = whenReady('readColumns');
