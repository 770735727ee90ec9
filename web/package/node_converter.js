// The converter in node, made when the module loads: the wasm is compiled and instantiated at
// once, with no top-level await, so that require() can load the package as import does.
import {converterOf} from './converter.js';
import createTobrel from './tobrel_wasm.mjs';
import wasmBase64 from './tobrel_wasm_binary.js';

const wasmBinary = Buffer.from(wasmBase64, 'base64');
// The module object that the glue fills in; it is ready as soon as the glue has returned, since
// the instance is handed over within the call.
const tobrel = {
  instantiateWasm(imports, receive) {
    const instance = new WebAssembly.Instance(new WebAssembly.Module(wasmBinary), imports);
    receive(instance);
    return instance.exports;
  },
};
createTobrel(tobrel);
if (tobrel.calledRun !== true) throw new Error('tobrel: the converter did not start');

export const converter = converterOf(tobrel);
