#!/usr/bin/env node
// tobrel, the program: its own code (src/cli) and the library, built as WebAssembly, run by node.
// This file does only what node must do for it: it passes the arguments' bytes in, and opens,
// reads and writes the files and streams the program asks for, with the system's reason for a
// failure. The command line, the texts, every diagnostic and the exit status are the program's.
// A CommonJS module, as its two neighbours are: node loads those without starting its loader of
// ES modules, which would cost the command more time than its conversion.
const {closeSync, openSync, readFileSync, readSync, statSync, writeSync} = require('node:fs');
const {join} = require('node:path');

const createCommand = require('./tobrel_command_wasm.cjs');
const {errorNumber, reason} = require('./system_errors.cjs');

// The arguments as the bytes the system passed, which may be no text at all: node decodes its
// own copy as UTF-8. The command's arguments are the last ones of the process's.
function argumentBytes() {
  const count = process.argv.length - 2;
  try {
    const all = readFileSync('/proc/self/cmdline');
    const args = [];
    for (let at = 0; at < all.length;) {
      const end = all.indexOf(0, at);
      args.push(all.subarray(at, end < 0 ? all.length : end));
      at = end < 0 ? all.length : end + 1;
    }
    if (args.length >= count) return args.slice(args.length - count);
  } catch {
    // A system without /proc.
  }
  return process.argv.slice(2).map((arg) => Buffer.from(arg));
}

// The kinds of file the program tells apart (FileKind in src/cli/system.h).
const KIND = {unknown: 0, directory: 1, regular: 2, other: 3};

const tobrel = {};
const heap = () => tobrel.HEAPU8;
const view = () => new DataView(tobrel.HEAPU8.buffer);
// A name the program passes, as its bytes.
const nameAt = (at) => Buffer.from(heap().subarray(at, heap().indexOf(0, at)));
let file = -1;

// What the program asks of the system (the System of src/cli/system.h).
tobrel.host = {
  describe(name, size) {
    let status;
    try {
      status = statSync(nameAt(name));
    } catch {
      return KIND.unknown;
    }
    if (status.isDirectory()) return KIND.directory;
    if (!status.isFile()) return KIND.other;
    view().setFloat64(size, status.size, true);
    return KIND.regular;
  },
  open(name) {
    try {
      file = openSync(nameAt(name), 'r');
      return 0;
    } catch (error) {
      return errorNumber(error);
    }
  },
  read(bytes, size, error) {
    let count = 0;
    try {
      for (let n = -1; count < size && n !== 0; count += n) {
        n = readSync(file, heap(), bytes + count, size - count, null);
      }
    } catch (failure) {
      view().setInt32(error, errorNumber(failure), true);
    }
    return count;
  },
  close() {
    closeSync(file);
  },
  // Standard output and error by their descriptors alone: node's own streams would make a pipe
  // non-blocking, for other writers too.
  write(stream, bytes, size) {
    try {
      for (let at = 0; at < size;) at += writeSync(stream, heap(), bytes + at, size - at);
      return 0;
    } catch (error) {
      return errorNumber(error);
    }
  },
  reason(error, words, size) {
    const text = Buffer.from(reason(error)).subarray(0, size - 1);
    heap().set(text, words);
    heap()[words + text.length] = 0;
  },
};

// The wasm beside this file, compiled and started at once: the module is ready when the glue
// returns.
const wasm = readFileSync(join(__dirname, 'tobrel_command_wasm.wasm'));
tobrel.instantiateWasm = (imports, receive) => {
  const instance = new WebAssembly.Instance(new WebAssembly.Module(wasm), imports);
  receive(instance);
  return instance.exports;
};
createCommand(tobrel);

// The arguments as the program's argv, each ended by a zero byte; the program's name first.
const args = [Buffer.from('tobrel'), ...argumentBytes()];
const argv = tobrel._malloc(4 * args.length);
args.forEach((arg, i) => {
  const at = tobrel._malloc(arg.length + 1);
  heap().set(arg, at);
  heap()[at + arg.length] = 0;
  view().setUint32(argv + 4 * i, at, true);
});
// The system passes on the low byte of the status: the program's -1 is 255.
process.exitCode = tobrel._tobrel_command(args.length, argv) & 0xff;
