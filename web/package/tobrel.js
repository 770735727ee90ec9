// The converter as an ES module for browsers, imported as it is (the page's worker does) or
// through a bundler: the library, compiled to WebAssembly, turns a song into its MML text, byte
// for byte what the program prints for the same song and options. The wasm travels inside the
// package (tobrel_wasm_binary.js) and is compiled when the module is first imported, without
// blocking the page; nothing is fetched.
import {converterOf} from './converter.js';
import createTobrel from './tobrel_wasm.mjs';
import wasmBase64 from './tobrel_wasm_binary.js';

const wasmBinary = Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0));

export const {version, convert, eventOf} = converterOf(await createTobrel({wasmBinary}));
