#!/usr/bin/env node
// tobrel, the program, run by node with the package's converter: the same command line, texts,
// diagnostics and exit statuses as the program built from C. The text goes to standard output as
// the conversion makes it; diagnostics go to standard error, one line each.
import {readFileSync, writeSync} from 'node:fs';

import {converter} from '../node_converter.js';
import {scanArguments, usageText} from './command_line.js';
import {diagnosticName} from './file_name.js';
import {loadSong} from './load_song.js';
import {StandardOutput} from './standard_output.js';
import {reason} from './system_errors.js';

const STDERR = 2;
const STATUS_USAGE = 255;  // the program's -1, as the system passes it on
const STATUS_CANNOT_READ = 1;
const STATUS_MALFORMED = 2;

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

// Diagnostics are one line each; a failure to write them is not reported, as the program's
// fprintf does not.
function report(...pieces) {
  const line = Buffer.concat(
      [...pieces, '\n'].map((piece) => typeof piece === 'string' ? Buffer.from(piece) : piece));
  try {
    writeSync(STDERR, line);
  } catch {
    // Nowhere left to say it.
  }
}

// A failed write to standard output: a full disk must not pass for a finished conversion.
function outputFailed(output) {
  const error = output.flush();
  if (error !== null) report(`tobrel: cannot write standard output: ${reason(error)}`);
  return error !== null;
}

function outOfMemory() {
  report('tobrel: out of memory');
  return STATUS_CANNOT_READ;
}

function convertFile({columns, ticks, fileName}) {
  const loaded = loadSong(fileName);
  if (loaded.error !== undefined) {
    report(diagnosticName(fileName), ': ', reason(loaded.error));
    return STATUS_CANNOT_READ;
  }
  const output = new StandardOutput();
  const {status, message} =
      converter.stream(loaded.image, {columns, ticks}, (bytes) => output.write(bytes));
  if (outputFailed(output)) return STATUS_CANNOT_READ;
  switch (status) {
    case 'ok': return 0;
    case 'malformed':
      report(diagnosticName(fileName), ': ', message);
      return STATUS_MALFORMED;
    case 'no-memory': return outOfMemory();
    default: return STATUS_CANNOT_READ;
  }
}

function run(args) {
  const line = scanArguments(args, converter.defaultColumns);
  const output = new StandardOutput();
  switch (line.action) {
    case 'usage':
      output.write(Buffer.from(usageText(converter.defaultColumns)));
      output.flush();
      return STATUS_USAGE;
    case 'version':
      output.write(Buffer.from(`tobrel ${converter.version}\n`));
      return outputFailed(output) ? STATUS_CANNOT_READ : 0;
  }
  try {
    return convertFile(line);
  } catch (error) {
    // Loading a file too large for memory.
    if (error instanceof RangeError) return outOfMemory();
    throw error;
  }
}

process.exitCode = run(argumentBytes());
