// The converter as a JavaScript module: the library, compiled to WebAssembly, turns a song held
// in a Uint8Array into its MML text, byte for byte what the program prints for the same song and
// options. The wasm travels inside the module (tobrel_wasm_binary.js) and is instantiated when
// the module is first imported; nothing is fetched.
import createTobrel from './tobrel_wasm.mjs';
import wasmBase64 from './tobrel_wasm_binary.js';

// The interface's records as they lie in the wasm heap (layout.cpp stops the build if the header
// moves them). Both begin with their size: tobrel_default_options sets the options' size, the
// caller the fault's.
const OPTIONS = {size: 24, columns: 4, ticks: 8, maxText: 16};
const FAULT = {size: 328, what: 4, where: 68, offset: 132, message: 136};
const FAULT_FIELD_SIZE = {what: 64, where: 64, message: 192};
const STATUS = ['ok', 'malformed', 'stopped', 'no-memory', 'bad-argument', 'text-limit'];
const MALFORMED = 1;
const DEFAULT_COLUMNS = 78;
const OPTION_NAMES = new Set(['columns', 'ticks', 'maxText']);
// size_t is 32 bits wide in the wasm: no song can be longer.
const MAX_SONG = 2 ** 32 - 1;

const wasmBinary = Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0));
const tobrel = await createTobrel({wasmBinary});
const decoder = new TextDecoder();

// One block, kept for every call, for the options, the fault record and the two results. The
// records' sizes are set here once: a call writes only the options it takes.
const scratch = tobrel._malloc(OPTIONS.size + FAULT.size + 8);
if (scratch === 0) throw new Error('tobrel: no memory for the converter');
const optionsAt = scratch;
const faultAt = optionsAt + OPTIONS.size;
const textAt = faultAt + FAULT.size;
const sizeAt = textAt + 4;
tobrel._tobrel_default_options(optionsAt);
new DataView(tobrel.HEAPU8.buffer).setUint32(faultAt, FAULT.size, true);

// The heap and a view of it, made again only when the heap has grown: its buffer is then a new
// one.
let heap = null;
let view = null;
function currentHeap() {
  if (tobrel.HEAPU8 !== heap) {
    heap = tobrel.HEAPU8;
    view = new DataView(heap.buffer);
  }
}

function cString(heap, at, limit) {
  const bytes = heap.subarray(at, at + limit);
  const end = bytes.indexOf(0);
  return decoder.decode(end < 0 ? bytes : bytes.subarray(0, end));
}

function readOptions(options) {
  if (options === undefined) return {columns: DEFAULT_COLUMNS, ticks: false, maxText: 0};
  if (options === null || typeof options !== 'object') {
    throw new TypeError('tobrel: the options must be an object');
  }
  for (const name of Object.keys(options)) {
    if (!OPTION_NAMES.has(name)) throw new TypeError(`tobrel: there is no option "${name}"`);
  }
  const {columns = DEFAULT_COLUMNS, ticks = false, maxText = 0} = options;
  if (!Number.isInteger(columns) || columns < -(2 ** 31) || columns >= 2 ** 31) {
    throw new TypeError('tobrel: columns must be an integer from -2147483648 to 2147483647');
  }
  if (typeof ticks !== 'boolean') throw new TypeError('tobrel: ticks must be true or false');
  if (!Number.isSafeInteger(maxText) || maxText < 0) {
    throw new TypeError('tobrel: maxText must be an integer from 0 to 2 ** 53 - 1');
  }
  return {columns, ticks, maxText};
}

function readFault() {
  return {
    what: cString(heap, faultAt + FAULT.what, FAULT_FIELD_SIZE.what),
    where: cString(heap, faultAt + FAULT.where, FAULT_FIELD_SIZE.where),
    offset: view.getUint32(faultAt + FAULT.offset, true),
    message: cString(heap, faultAt + FAULT.message, FAULT_FIELD_SIZE.message),
  };
}

/** The version of the converter inside, "MAJOR.MINOR.PATCH". */
export const version = cString(tobrel.HEAPU8, tobrel._tobrel_version(), 64);

/**
 * Converts the song `bytes` and returns {status, text, fault}: status "ok", "malformed",
 * "no-memory" or "text-limit"; text the program's standard output for the same song and options
 * (up to the fault of a malformed song; empty when memory ran out; its first `maxText` bytes when
 * it would have been longer); fault null, or what is wrong with a malformed song, its message the
 * line the program prints after "FILE: ". `maxText` 0, the default, sets no cap.
 */
export function convert(bytes, options) {
  if (!(bytes instanceof Uint8Array)) throw new TypeError('tobrel: the song must be a Uint8Array');
  const {columns, ticks, maxText} = readOptions(options);
  const songAt = bytes.length > MAX_SONG ? 0 : tobrel._malloc(Math.max(bytes.length, 1));
  if (songAt === 0) return {status: 'no-memory', text: new Uint8Array(), fault: null};
  try {
    currentHeap();
    heap.set(bytes, songAt);
    view.setInt32(optionsAt + OPTIONS.columns, columns, true);
    view.setInt32(optionsAt + OPTIONS.ticks, ticks ? 1 : 0, true);
    view.setBigUint64(optionsAt + OPTIONS.maxText, BigInt(maxText), true);
    const code =
        tobrel._tobrel_convert_to_memory(songAt, bytes.length, optionsAt, textAt, sizeAt, faultAt);
    currentHeap();
    const text = view.getUint32(textAt, true);
    const size = view.getUint32(sizeAt, true);
    const result = {
      status: STATUS[code],
      text: heap.slice(text, text + size),
      fault: code === MALFORMED ? readFault() : null,
    };
    tobrel._tobrel_free(text);
    return result;
  } finally {
    tobrel._free(songAt);
  }
}
