// The page's converter: runs the library, compiled to WebAssembly, in a worker so that a long
// conversion never holds up the page. One message in per conversion, one message out.
import createTobrel from './tobrel.mjs';

// The interface's records as they lie in the wasm heap (web/layout.cpp stops the build if the
// header moves them): tobrel_options begins with its size, set by tobrel_default_options, and
// holds columns at 4 and ticks at 8; tobrel_fault begins with its size and has its line at 136.
const OPTIONS_SIZE = 24;
const OPTIONS_COLUMNS = 4;
const OPTIONS_TICKS = 8;
const FAULT_SIZE = 328;
const FAULT_MESSAGE = 136;
const FAULT_MESSAGE_SIZE = 192;
const STATUS_MALFORMED = 1;

let tobrel = createTobrel();
tobrel.then(
  (module) => postMessage({ready: true, version: cString(module, module._tobrel_version(), 64)}),
  (error) => postMessage({ready: false, error: String(error)}));

function cString(module, at, limit) {
  const bytes = module.HEAPU8.subarray(at, at + limit);
  const end = bytes.indexOf(0);
  return new TextDecoder().decode(end < 0 ? bytes : bytes.subarray(0, end));
}

// The song goes in and the text comes out as bytes with their lengths: the text may hold the
// byte 0 and bytes of any encoding.
function convert(module, song, columns, ticks) {
  // One block for the options, the fault record and the two results.
  const scratch = module._malloc(OPTIONS_SIZE + FAULT_SIZE + 8);
  const songAt = module._malloc(Math.max(song.length, 1));
  try {
    if (scratch === 0 || songAt === 0) return {status: 'out of memory', text: new Uint8Array()};
    module.HEAPU8.set(song, songAt);
    const optionsAt = scratch;
    const faultAt = optionsAt + OPTIONS_SIZE;
    const textAt = faultAt + FAULT_SIZE;
    const sizeAt = textAt + 4;
    module._tobrel_default_options(optionsAt);
    let view = new DataView(module.HEAPU8.buffer);
    view.setInt32(optionsAt + OPTIONS_COLUMNS, columns, true);
    view.setInt32(optionsAt + OPTIONS_TICKS, ticks ? 1 : 0, true);
    view.setUint32(faultAt, FAULT_SIZE, true);
    const start = performance.now();
    const status =
        module._tobrel_convert_to_memory(songAt, song.length, optionsAt, textAt, sizeAt, faultAt);
    const ms = performance.now() - start;
    // The heap may have grown during the call: a new buffer then.
    view = new DataView(module.HEAPU8.buffer);
    const text = view.getUint32(textAt, true);
    const size = view.getUint32(sizeAt, true);
    const result = {
      status: cString(module, module._tobrel_status_text(status), 64),
      text: module.HEAPU8.slice(text, text + size),
      message: status === STATUS_MALFORMED ?
          cString(module, faultAt + FAULT_MESSAGE, FAULT_MESSAGE_SIZE) : '',
      ms,
    };
    module._tobrel_free(text);
    return result;
  } finally {
    module._free(songAt);
    module._free(scratch);
  }
}

onmessage = async ({data: {id, song, columns, ticks}}) => {
  try {
    const result = convert(await tobrel, song, columns, ticks);
    postMessage({id, ...result}, [result.text.buffer]);
  } catch (error) {
    // A module that failed in the middle of a call is not to be trusted again.
    tobrel = createTobrel();
    postMessage({id, status: 'failed', text: new Uint8Array(), message: String(error)});
  }
};
