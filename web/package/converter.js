// The converter around the library's WebAssembly instance: it takes the song's bytes and the
// options from the caller, lays them out in the wasm heap as the interface's records, and hands
// back the text. Whatever the caller gives is read once, through the standard objects' own
// accessors, before the library runs; every call has records of its own.

// The interface's records as they lie in the wasm heap (layout.cpp stops the build if the header
// moves them). Both begin with their size: tobrel_default_options sets the options' size, the
// caller the fault's.
const OPTIONS = {size: 24, columns: 4, ticks: 8, maxText: 16};
const FAULT = {size: 328, what: 4, where: 68, offset: 132, message: 136};
const FAULT_FIELD_SIZE = {what: 64, where: 64, message: 192};
// The block that convert keeps in the heap from call to call for the text, which the library
// grows when a text needs more, and the arrays of its pieces, kept alike.
const TEXT = {size: 20, data: 4, length: 12, pieces: 16};
const PIECES = {size: 24, start: 4, offset: 8, kind: 12, count: 20};
// A call's block: the options, the fault record, then the song. Every record keeps the 8-byte
// alignment that malloc gives the block.
const RECORDS = {options: 0, fault: OPTIONS.size, size: OPTIONS.size + FAULT.size};
const STATUS = ['ok', 'malformed', 'stopped', 'no-memory', 'bad-argument', 'text-limit'];
const MALFORMED = 1;
const OPTION_NAMES = new Set(['columns', 'ticks', 'maxText', 'pieces']);
// size_t is 32 bits wide in the wasm: no block can be longer.
const MAX_BLOCK = 2 ** 32 - 1;

// The standard accessors, taken when the module loads: a caller's object may redefine `length`,
// `buffer` or `byteOffset` on itself, but what these read is the object's own memory.
const {apply} = Reflect;
const getter = (prototype, name) => Object.getOwnPropertyDescriptor(prototype, name).get;
const TypedArray = Object.getPrototypeOf(Uint8Array.prototype);
const VIEW_PARTS = {
  typed: [getter(TypedArray, 'buffer'), getter(TypedArray, 'byteOffset'),
    getter(TypedArray, 'byteLength')],
  data: [getter(DataView.prototype, 'buffer'), getter(DataView.prototype, 'byteOffset'),
    getter(DataView.prototype, 'byteLength')],
};
const typedArrayTag = getter(TypedArray, Symbol.toStringTag);
const typedArrayKeys = TypedArray.keys;
const arrayBufferLength = getter(ArrayBuffer.prototype, 'byteLength');
const isView = ArrayBuffer.isView;
const isArray = Array.isArray;
const Bytes = Uint8Array;
const setBytes = Uint8Array.prototype.set;

const decoder = new TextDecoder();
const encoder = new TextEncoder();

function cString(heap, at, limit) {
  const bytes = heap.subarray(at, at + limit);
  const end = bytes.indexOf(0);
  return end < 0 ? bytes : bytes.subarray(0, end);
}

// The buffer, offset and length of the song, or a TypeError for anything that is not an
// ArrayBuffer or a view of one, or for a view that has lost its bytes. Runs none of the caller's
// code.
function songParts(song) {
  if (isView(song)) {
    const typed = apply(typedArrayTag, song, []) !== undefined;
    const [buffer, offset, length] = typed ? VIEW_PARTS.typed : VIEW_PARTS.data;
    const parts = apply(buffer, song, []);
    try {
      // A typed array whose buffer is detached, or was shrunk below its end, reads as empty;
      // its iterator refuses it, as a DataView's own accessors refuse such a view.
      if (typed) apply(typedArrayKeys, song, []);
      return [parts, apply(offset, song, []), apply(length, song, [])];
    } catch {
      throw isDetached(parts) ? detached() : new TypeError('tobrel: the song\'s view lies ' +
          'outside its buffer, which was resized to fewer bytes than the view covers');
    }
  }
  try {
    return [song, 0, apply(arrayBufferLength, song, [])];
  } catch {
    throw new TypeError('tobrel: the song must be a Uint8Array, an ArrayBuffer or an ' +
        'ArrayBufferView');
  }
}

// A detached buffer, unlike one that merely shrank, can make no view at all.
function isDetached(buffer) {
  try {
    new Bytes(buffer);
    return false;
  } catch {
    return true;
  }
}

function detached() {
  return new TypeError('tobrel: the song\'s buffer is detached');
}

// The song's bytes as a view of their own: a detached buffer can make none.
function songBytes(song) {
  const [buffer, offset, length] = songParts(song);
  try {
    return new Bytes(buffer, offset, length);
  } catch {
    throw detached();
  }
}

// The options as the library takes them; `defaultColumns` is the library's own default.
function readOptions(options, defaultColumns) {
  if (options === undefined || options === null) {
    return {columns: defaultColumns, ticks: false, maxText: 0, pieces: false};
  }
  if (typeof options !== 'object' || isArray(options)) {
    throw new TypeError('tobrel: the options must be an object');
  }
  for (const name of Object.keys(options)) {
    if (!OPTION_NAMES.has(name)) throw new TypeError(`tobrel: there is no option "${name}"`);
  }
  const {columns = defaultColumns, ticks = false, maxText = 0, pieces = false} = options;
  if (!Number.isInteger(columns) || columns < -(2 ** 31) || columns >= 2 ** 31) {
    throw new TypeError('tobrel: columns must be an integer from -2147483648 to 2147483647');
  }
  if (typeof ticks !== 'boolean') throw new TypeError('tobrel: ticks must be true or false');
  if (!Number.isSafeInteger(maxText) || maxText < 0) {
    throw new TypeError('tobrel: maxText must be an integer from 0 to 2 ** 53 - 1');
  }
  if (typeof pieces !== 'boolean') throw new TypeError('tobrel: pieces must be true or false');
  return {columns, ticks, maxText, pieces};
}

/**
 * The converter of the emscripten module `tobrel`, once it is ready: {version, convert,
 * eventOf, pieceKinds, statusText, readColumns}.
 */
export function converterOf(tobrel) {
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

  // Takes the arguments, lays out a block of the call's own and runs `run(block, songSize,
  // pieces)` on it, `pieces` the option; returns noBlock(pieces) when the block does not fit in
  // the heap.
  function withBlock(song, options, run, noBlock) {
    const {columns, ticks, maxText, pieces} = readOptions(options, defaultColumns);
    const bytes = songBytes(song);
    const size = bytes.length;
    const block = size > MAX_BLOCK - RECORDS.size ? 0 : tobrel._malloc(RECORDS.size + size);
    if (block === 0) return noBlock(pieces);
    try {
      currentHeap();
      // Zeroed: no byte of an earlier call is ever read back from the records.
      heap.fill(0, block, block + RECORDS.size);
      apply(setBytes, heap, [bytes, block + RECORDS.size]);
      const optionsAt = block + RECORDS.options;
      tobrel._tobrel_default_options(optionsAt);
      view.setInt32(optionsAt + OPTIONS.columns, columns, true);
      view.setInt32(optionsAt + OPTIONS.ticks, ticks ? 1 : 0, true);
      view.setBigUint64(optionsAt + OPTIONS.maxText, BigInt(maxText), true);
      view.setUint32(block + RECORDS.fault, FAULT.size, true);
      return run(block, size, pieces);
    } finally {
      tobrel._free(block);
    }
  }

  function faultAt(block) {
    const at = block + RECORDS.fault;
    const field = (name) => cString(heap, at + FAULT[name], FAULT_FIELD_SIZE[name]);
    return {
      what: decoder.decode(field('what')),
      where: decoder.decode(field('where')),
      offset: view.getUint32(at + FAULT.offset, true),
      message: decoder.decode(field('message')),
    };
  }

  // The text's block and the pieces' arrays, kept for the next call: taking fresh ones for a
  // long text and handing them back cost more than the conversion. No caller's code runs while
  // convert uses them, so calls never share them.
  const kept = tobrel._malloc(TEXT.size + PIECES.size);
  if (kept === 0) throw new Error('tobrel: no memory for the converter');
  const keptPieces = kept + TEXT.size;
  currentHeap();
  heap.fill(0, kept, kept + TEXT.size + PIECES.size);
  view.setUint32(kept, TEXT.size, true);
  view.setUint32(keptPieces, PIECES.size, true);

  // The pieces' arrays, copies of the caller's own.
  function piecesOf() {
    const count = view.getUint32(keptPieces + PIECES.count, true);
    const array = (Type, field) => {
      const at = view.getUint32(keptPieces + PIECES[field], true);
      return new Type(heap.buffer, at, count).slice();
    };
    return {start: array(Uint32Array, 'start'), offset: array(Int32Array, 'offset'),
      kind: array(Uint8Array, 'kind')};
  }

  // After running out of memory, the blocks as far as they grew give their room back to the
  // next call.
  function releaseKept() {
    for (const at of [kept + TEXT.data, keptPieces + PIECES.start, keptPieces + PIECES.offset,
      keptPieces + PIECES.kind]) {
      tobrel._tobrel_free(view.getUint32(at, true));
    }
    heap.fill(0, kept + TEXT.data, kept + TEXT.pieces);
    heap.fill(0, keptPieces + PIECES.start, keptPieces + PIECES.size);
  }

  function convert(song, options) {
    return withBlock(song, options, (block, size, pieces) => {
      view.setUint32(kept + TEXT.pieces, pieces ? keptPieces : 0, true);
      const code = tobrel._tobrel_convert_into(block + RECORDS.size, size,
          block + RECORDS.options, kept, block + RECORDS.fault);
      currentHeap();
      const text = view.getUint32(kept + TEXT.data, true);
      const length = view.getUint32(kept + TEXT.length, true);
      const result = {
        status: STATUS[code],
        // A copy of the caller's own: the next call writes over the block.
        text: heap.slice(text, text + length),
        fault: code === MALFORMED ? faultAt(block) : null,
      };
      if (pieces) result.pieces = piecesOf();
      if (result.status === 'no-memory') releaseKept();
      return result;
    }, (pieces) => {
      const noMemory = {status: 'no-memory', text: new Uint8Array(), fault: null};
      if (pieces) {
        noMemory.pieces = {start: new Uint32Array(), offset: new Int32Array(),
          kind: new Uint8Array()};
      }
      return noMemory;
    });
  }

  // The library's table of event bytes, read on the first call: for each byte, the event it
  // begins in a stream and how many operand bytes follow it.
  let events = null;
  function readEvents() {
    const sizeAt = tobrel._malloc(4);
    if (sizeAt === 0) throw new Error('tobrel: no memory for the table of events');
    try {
      return Array.from({length: 256}, (_, byte) => {
        const name = tobrel._tobrel_event_name(byte, sizeAt);
        currentHeap();
        return Object.freeze({name: decoder.decode(cString(heap, name, 64)),
          operandSize: view.getUint32(sizeAt, true)});
      });
    } finally {
      tobrel._free(sizeAt);
    }
  }

  /**
   * The event that `byte` begins in a part's or a pattern's stream, as the library's table names
   * it: {name, operandSize}, the name "note", "tempo", "loop_open", ... and the number of
   * operand bytes that follow the byte.
   */
  function eventOf(byte) {
    if (!Number.isInteger(byte) || byte < 0 || byte > 255) {
      throw new TypeError('tobrel: the byte must be an integer from 0 to 255');
    }
    events ??= readEvents();
    return events[byte];
  }

  /** The library's words for a status of convert's: "converted", "text limit reached", ... */
  function statusText(status) {
    const code = STATUS.indexOf(status);
    if (code < 0) throw new TypeError(`tobrel: there is no status "${String(status)}"`);
    currentHeap();
    return decoder.decode(cString(heap, tobrel._tobrel_status_text(code), 64));
  }

  /** The number a text gives as the program's -c reads it: 0x for hexadecimal, a leading 0 for
   * octal, held to 32 bits. */
  function readColumns(text) {
    if (typeof text !== 'string') throw new TypeError('tobrel: the columns must be a string');
    const bytes = encoder.encode(text);
    const at = tobrel._malloc(bytes.length + 1);
    if (at === 0) throw new Error('tobrel: no memory for the columns');
    try {
      currentHeap();
      heap.set(bytes, at);
      heap[at + bytes.length] = 0;
      return tobrel._tobrel_read_columns(at);
    } finally {
      tobrel._free(at);
    }
  }

  const version = decoder.decode(cString(tobrel.HEAPU8, tobrel._tobrel_version(), 64));
  const defaults = tobrel._malloc(OPTIONS.size);
  if (defaults === 0) throw new Error('tobrel: no memory for the converter');
  tobrel._tobrel_default_options(defaults);
  currentHeap();
  const defaultColumns = view.getInt32(defaults + OPTIONS.columns, true);
  tobrel._free(defaults);
  // The names of the kinds of pieces, in the order of their numbers in `pieces.kind`.
  const pieceKinds = [];
  for (let kind = 0; ; kind++) {
    const name = tobrel._tobrel_piece_kind_text(kind);
    if (name === 0) break;
    pieceKinds.push(decoder.decode(cString(tobrel.HEAPU8, name, 64)));
  }
  Object.freeze(pieceKinds);
  return {version, convert, eventOf, pieceKinds, statusText, readColumns};
}
