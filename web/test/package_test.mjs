// The npm package as its users get it: installed from its tarball into an empty folder and
// imported by its name, it converts songs byte for byte as the program does, with the program's
// diagnostic as the fault's message, from the kinds of bytes people have, cuts a text at the cap
// it is given, refuses bad arguments with a TypeError, reads nothing from a caller's object but
// its bytes, says when memory ran out, loads by require() as by import, carries its licence, and
// its TypeScript declarations narrow a result by its status.
// Run by run_package_test.sh under `node --test`, with the paths in the environment:
// TOBREL_TARBALL, TOBREL_CONSUMER (the folder it is installed in), TOBREL (the program),
// TOBREL_SONGS (the songs of make_web_songs and make_bench_songs), TOBREL_DEMO and TOBREL_WORK (a
// folder of the test's own).
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readFileSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {basename, dirname, join} from 'node:path';
import {test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

const env = process.env;
const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const songPath = (name) => join(env.TOBREL_SONGS, name);

// A module of the consumer's own that imports the package by its name.
const consumer = env.TOBREL_CONSUMER;
const installed = join(consumer, 'node_modules', 'tobrel');
writeFileSync(join(consumer, 'uses_tobrel.mjs'), 'export * from "tobrel";\n');
const {convert, eventOf, pieceKinds, readColumns, ready, statusText, version} =
    await import(pathToFileURL(join(consumer, 'uses_tobrel.mjs')));

// The program on the same file with the same options, in the file's folder with its bare name.
function runProgram(path, options = {}) {
  const args = [...(options.columns === undefined ? [] : [`-c${options.columns}`]),
    ...(options.ticks ? ['-t'] : []), basename(path)];
  const run = spawnSync(env.TOBREL, args, {cwd: dirname(path), maxBuffer: 2 ** 30});
  if (run.error) throw run.error;
  return {status: run.status, out: run.stdout, err: run.stderr.toString()};
}

// Holds a result to the program's output: status, text and diagnostic.
function assertLikeProgram(result, path, options) {
  const expected = runProgram(path, options);
  const context = `${basename(path)} with ${JSON.stringify(options)}`;
  assert.ok(result.text instanceof Uint8Array, context);
  assert.ok(Buffer.from(result.text).equals(expected.out),
      `${context}: ${result.text.length} bytes of text, the program printed ${expected.out.length}`);
  if (expected.status === 0) {
    assert.equal(result.status, 'ok', context);
    assert.equal(result.fault, null, context);
    return;
  }
  assert.equal(expected.status, 2, `${context}: the program's status`);
  assert.equal(result.status, 'malformed', context);
  const {what, where, offset, message} = result.fault;
  assert.equal(`${basename(path)}: ${message}\n`, expected.err, `${context}: the message`);
  assert.equal(message, `${what} in ${where} at offset ${offset}`, `${context}: the fault`);
}

const SONGS = [env.TOBREL_DEMO, ...['typical.zek', 'heavy.zek', 'wide.zek', 'malformed.zek',
  'not_a_song.png', 'zero_letter.zek', 'shift_jis_title.zek'].map(songPath)];
// undefined: the call without options.
const OPTION_SETS = [undefined, {}, {columns: 40, ticks: true}, {columns: 0}, {ticks: true},
  {columns: -5}, {columns: 2 ** 31 - 1, ticks: false}];

test('the package and the program have the same version', () => {
  const installed = JSON.parse(
      readFileSync(join(consumer, 'node_modules', 'tobrel', 'package.json'), 'utf8'));
  assert.equal(installed.version, version);
  assert.equal(runProgram('--version').out.toString(), `tobrel ${version}\n`);
  assert.equal(basename(env.TOBREL_TARBALL), `tobrel-${version}.tgz`);
});

// A width as the program's -c reads it: the demo converted with what readColumns read of a text
// is the program's text with -cTEXT.
test('readColumns reads a width as the program\'s -c does, statusText gives its words', () => {
  const TEXTS = ['040', '0x40', '0X2a', ' +50', '-0x10', '12abc', 'x', '', '0x', '09', '\t7',
    '99999999999', '-99999999999', '0x7fffffff', '-0x80000000', '\u00a010', '1\u00e9'];
  const demo = readFileSync(env.TOBREL_DEMO);
  for (const text of TEXTS) {
    const columns = readColumns(text);
    assert.ok(Number.isInteger(columns), JSON.stringify(text));
    const run = spawnSync(env.TOBREL, [`-c${text}`, env.TOBREL_DEMO]);
    assert.ok(Buffer.from(convert(demo, {columns}).text).equals(run.stdout), JSON.stringify(text));
  }
  assert.deepEqual(TEXTS.slice(0, 3).map(readColumns), [32, 64, 42]);
  assert.throws(() => readColumns(40), TypeError);
  const WORDS = {'ok': 'converted', 'malformed': 'malformed', 'no-memory': 'out of memory',
    'text-limit': 'text limit reached'};
  for (const [status, words] of Object.entries(WORDS)) assert.equal(statusText(status), words);
  for (const wrong of ['converted', '', undefined, 1]) {
    assert.throws(() => statusText(wrong), TypeError);
  }
});

test('in node the converter is ready when the import returns', async () => {
  const pending = Symbol('pending');
  assert.equal(await Promise.race([ready, Promise.resolve(pending)]), undefined);
});

test('songs convert as the program converts them', () => {
  for (const path of SONGS) {
    const song = readFileSync(path);
    for (const options of OPTION_SETS) assertLikeProgram(convert(song, options), path, options);
  }
});

test('an empty file, and a song inside a larger buffer', () => {
  const empty = join(env.TOBREL_WORK, 'empty.zek');
  writeFileSync(empty, new Uint8Array());
  assertLikeProgram(convert(new Uint8Array()), empty, undefined);
  const song = readFileSync(env.TOBREL_DEMO);
  const around = new Uint8Array(song.length + 64).fill(0xE3);
  around.set(song, 17);
  const view = around.subarray(17, 17 + song.length);
  assertLikeProgram(convert(view, {columns: 30}), env.TOBREL_DEMO, {columns: 30});
});

// The converter keeps one block for the texts from call to call: later texts, longer ones that
// grow it and shorter ones written over its start, change no text returned before.
test('a text stays as it was returned through later conversions', () => {
  for (const [first, ...later] of [['typical', 'wide', 'malformed'], ['wide', 'typical',
    'malformed']]) {
    const result = convert(readFileSync(songPath(`${first}.zek`)));
    const copy = result.text.slice();
    for (const name of later) convert(readFileSync(songPath(`${name}.zek`)), {columns: 0});
    assert.deepEqual(result.text, copy, first);
  }
});

test('a text larger than the converter\'s memory is "no-memory", and the next song converts', () => {
  const result = convert(readFileSync(songPath('too_large.zek')), {columns: 0, ticks: true});
  assert.deepEqual(result, {status: 'no-memory', text: new Uint8Array(), fault: null});
  assertLikeProgram(convert(readFileSync(env.TOBREL_DEMO)), env.TOBREL_DEMO, undefined);
});

// The program's first `size` bytes of text, also of a text too large to be held whole.
function programStart(path, options, size) {
  const args = [`-c${options.columns}`, ...(options.ticks ? ['-t'] : []), basename(path)];
  const run = spawnSync('sh', ['-c', `"$0" "$@" | head -c ${size}`, env.TOBREL, ...args],
      {cwd: dirname(path), maxBuffer: 2 ** 30});
  return run.stdout;
}

test('a text cap cuts the text there, and a text as long as the cap is whole', () => {
  const demo = readFileSync(env.TOBREL_DEMO);
  const full = runProgram(env.TOBREL_DEMO).out;
  for (const cap of [1, 100, full.length - 1, full.length, full.length + 1, 0]) {
    const result = convert(demo, {maxText: cap});
    const cut = cap > 0 && cap < full.length;
    assert.equal(result.status, cut ? 'text-limit' : 'ok', `cap ${cap}`);
    assert.ok(Buffer.from(result.text).equals(cut ? full.subarray(0, cap) : full), `cap ${cap}`);
    assert.equal(result.fault, null, `cap ${cap}`);
  }
  // A malformed song: cut before its fault; cut at the text before its fault too, as the stream
  // at fault writes on past the cap before it meets the fault, which the cap then never reaches;
  // whole up to the fault under a cap past both.
  const malformed = songPath('malformed.zek');
  const before = runProgram(malformed).out;
  for (const cap of [before.length - 1, before.length]) {
    const cut = convert(readFileSync(malformed), {maxText: cap});
    assert.equal(cut.status, 'text-limit', `cap ${cap}`);
    assert.ok(Buffer.from(cut.text).equals(before.subarray(0, cap)), `cap ${cap}`);
    assert.equal(cut.fault, null, `cap ${cap}`);
  }
  assertLikeProgram(convert(readFileSync(malformed), {maxText: 1 << 20}), malformed, undefined);
  // Gigabytes of text, of which the cap's worth is returned.
  const options = {columns: 0, ticks: true};
  const big = convert(readFileSync(songPath('too_large.zek')), {...options, maxText: 10_000_000});
  assert.equal(big.status, 'text-limit');
  assert.ok(Buffer.from(big.text).equals(
      programStart(songPath('too_large.zek'), options, 10_000_000)));
});

test('every kind of bytes converts: its own bytes only, from its offset for its length', () => {
  const demo = readFileSync(env.TOBREL_DEMO);
  // The song at an odd offset of a larger buffer, whose other bytes would change the text.
  const around = new ArrayBuffer(demo.length + 40);
  new Uint8Array(around).fill(0xE3).set(demo, 17);
  const exact = demo.buffer.slice(demo.byteOffset, demo.byteOffset + demo.length);
  const shared = new SharedArrayBuffer(demo.length + 8);
  new Uint8Array(shared).set(demo, 8);
  const even = new ArrayBuffer(demo.length + (demo.length % 2) + 2);
  new Uint8Array(even).set(demo, 2);
  const kinds = {
    'a Buffer': Buffer.from(demo),
    'a Buffer of the pool, at an offset': Buffer.from(demo.toString('latin1'), 'latin1'),
    'a Uint8Array at an offset': new Uint8Array(around, 17, demo.length),
    'an ArrayBuffer': exact,
    'a DataView at an offset': new DataView(around, 17, demo.length),
    'a Uint8ClampedArray': new Uint8ClampedArray(exact),
    'an Int8Array at an offset': new Int8Array(around, 17, demo.length),
    'a view of a SharedArrayBuffer': new Uint8Array(shared, 8),
  };
  if (demo.length % 2 === 0) kinds['a Uint16Array'] = new Uint16Array(even, 2, demo.length / 2);
  assert.notEqual(Buffer.from(demo.toString('latin1'), 'latin1').byteOffset, 0,
      'a small Buffer lies in the pool');
  for (const [kind, song] of Object.entries(kinds)) {
    for (const options of [undefined, null, {columns: 30}]) {
      const result = convert(song, options);
      assert.equal(result.status, 'ok', kind);
      assertLikeProgram(result, env.TOBREL_DEMO, options ?? undefined);
    }
  }
  // Views of 2, 4 and 8 bytes an element, over a song's bytes: their bytes, not their numbers.
  const malformed = readFileSync(songPath('malformed.zek'));
  const padded = new ArrayBuffer(Math.ceil(malformed.length / 8) * 8 + 16);
  new Uint8Array(padded).set(malformed, 16);
  for (const View of [Float64Array, BigInt64Array, Int32Array, Uint16Array]) {
    const count = Math.floor(malformed.length / View.BYTES_PER_ELEMENT);
    const view = new View(padded, 16, count);
    const bytes = malformed.subarray(0, count * View.BYTES_PER_ELEMENT);
    const path = join(env.TOBREL_WORK, `as-${View.name}.zek`);
    writeFileSync(path, bytes);
    assertLikeProgram(convert(view), path, undefined);
  }
});

test('bad arguments throw a TypeError', () => {
  const song = new Uint8Array(readFileSync(env.TOBREL_DEMO));
  const calls = [
    [], ['#Title'], [[0x4d, 0x4d]], [{length: 8, 0: 1}], [new SharedArrayBuffer(8)], [null],
    [new Proxy(song, {})], [Object.create(Uint8Array.prototype)], [song.buffer.constructor],
    [song, 78], [song, 'c40'], [song, []], [song, [40]], [song, () => ({})], [song, true],
    [song, {columns: 40.5}], [song, {columns: '40'}], [song, {columns: NaN}],
    [song, {columns: 2 ** 31}], [song, {columns: -(2 ** 31) - 1}], [song, {columns: 40n}],
    [song, {ticks: 1}], [song, {ticks: 'yes'}], [song, {column: 40}],
    [song, {maxText: -1}], [song, {maxText: 1.5}], [song, {maxText: '100'}],
    [song, {maxText: 2 ** 53}], [song, {maxText: 100n}], [song, {maxText: null}],
  ];
  for (const [i, args] of calls.entries()) {
    assert.throws(() => convert(...args), TypeError, `call ${i} of the table`);
  }
});

// The library's table of event bytes: bytes at the ends of its ranges and one event of each size
// of operands.
// The pieces come from the library: here only their shape, that they tile the text, and that
// they are the caller's own.
test('pieces: true adds the pieces of the text, which tile it; without it the result is as ever',
    () => {
      assert.deepEqual(pieceKinds, ['title', 'pattern-head', 'part-head', 'note', 'rest', 'length',
        'tie', 'octave', 'command', 'loop', 'brace', 'loop-point', 'pattern-call', 'space',
        'line-end']);
      const songs = [env.TOBREL_DEMO, songPath('typical.zek'), songPath('wide.zek'),
        songPath('malformed.zek')];
      for (const path of songs) {
        for (const options of [{}, {columns: 0, ticks: true}, {maxText: 100}]) {
          const what = `${basename(path)} ${JSON.stringify(options)}`;
          const plain = convert(readFileSync(path), options);
          assert.ok(!('pieces' in plain), what);
          assert.ok(!('pieces' in convert(readFileSync(path), {...options, pieces: false})), what);
          const {pieces, ...result} = convert(readFileSync(path), {...options, pieces: true});
          assert.deepEqual(result, plain, what);
          const {start, offset, kind} = pieces;
          assert.ok(start instanceof Uint32Array && offset instanceof Int32Array &&
              kind instanceof Uint8Array, what);
          assert.ok(start.length === offset.length && start.length === kind.length, what);
          assert.equal(start.length === 0, plain.text.length === 0, what);
          assert.equal(start[0] ?? 0, 0, what);
          for (let i = 1; i < start.length; i++) assert.ok(start[i] > start[i - 1], what);
          assert.ok(start.length === 0 || start.at(-1) < plain.text.length, what);
          assert.ok(kind.every((k) => k < pieceKinds.length), what);
          assert.ok(offset.every((o) => o >= -1 && o < readFileSync(path).length), what);
        }
      }
      // The demo's first piece is its title line, named by the title's first byte.
      const demo = convert(readFileSync(env.TOBREL_DEMO), {pieces: true});
      assert.equal(pieceKinds[demo.pieces.kind[0]], 'title');
      assert.equal(Buffer.from(demo.text.subarray(0, demo.pieces.start[1])).toString(),
          '#Title Demo Song;for tobrel');
      // Later conversions, with pieces or without, change no pieces returned before.
      const copy = structuredClone(demo.pieces);
      convert(readFileSync(songPath('wide.zek')), {pieces: true});
      convert(readFileSync(songPath('typical.zek')), {pieces: true, columns: 0});
      assert.deepEqual(demo.pieces, copy);
      assert.throws(() => convert(readFileSync(env.TOBREL_DEMO), {pieces: 1}), TypeError);
      assert.throws(() => convert(readFileSync(env.TOBREL_DEMO), {pieces: 'yes'}), TypeError);
    });

test('eventOf names the event of a byte and its operands as the library\'s table does', () => {
  const cases = [[0x00, 'terminator', 0], [0x7E, 'length', 0], [0x7F, 'long_length', 1],
    [0x80, 'note', 0], [0xDF, 'note', 0], [0xE0, 'rest', 0], [0xE2, 'end_with_loop', 2],
    [0xE3, 'call', 3], [0xE7, 'tempo', 1], [0xE8, 'instrument', 1], [0xE9, 'volume', 1],
    [0xEA, 'envelope', 4], [0xED, 'brace_offset', 2], [0xF5, 'skip_two', 2], [0xFF, 'ignored', 0]];
  for (const [byte, name, operandSize] of cases) {
    assert.deepEqual({...eventOf(byte)}, {name, operandSize}, `byte ${byte}`);
  }
  assert.ok(Object.isFrozen(eventOf(0xE7)), 'no caller changes the table for the next');
  for (const byte of [-1, 256, 1.5, NaN, '7', null, undefined, 7n, [7]]) {
    assert.throws(() => eventOf(byte), TypeError, `eventOf(${String(byte)})`);
  }
});

// A buffer handed to another thread, or transferred, is detached: it has no bytes any more.
function detachedBuffer(size) {
  const buffer = new ArrayBuffer(size);
  structuredClone(buffer, {transfer: [buffer]});
  return buffer;
}

// A resizable buffer of SIZE bytes that a view of VIEW_SIZE bytes at OFFSET covers, then shrunk to
// KEPT bytes: the view lies out of its bounds from then on.
function shrunkView(View, offset, viewSize, kept) {
  const buffer = new ArrayBuffer(offset + (viewSize ?? 4), {maxByteLength: 64});
  const view = viewSize === undefined ? new View(buffer, offset) :
    new View(buffer, offset, viewSize / (View.BYTES_PER_ELEMENT ?? 1));
  buffer.resize(kept);
  return view;
}

test('a view without its bytes throws a TypeError that says why', () => {
  const detachedView = (View) => {
    const view = new View(new ArrayBuffer(16));
    structuredClone(view.buffer, {transfer: [view.buffer]});
    return view;
  };
  const DETACHED = /^tobrel: the song's buffer is detached$/;
  const OUTSIDE = /^tobrel: the song's view lies outside its buffer, which was resized/;
  const cases = [
    ['a detached ArrayBuffer', () => detachedBuffer(16), DETACHED],
    ['a Uint8Array of a detached buffer', () => detachedView(Uint8Array), DETACHED],
    ['a DataView of a detached buffer', () => detachedView(DataView), DETACHED],
    ['a Uint8Array past its shrunk buffer', () => shrunkView(Uint8Array, 0, 16, 8), OUTSIDE],
    ['a Uint16Array past its shrunk buffer', () => shrunkView(Uint16Array, 4, 8, 6), OUTSIDE],
    ['a DataView past its shrunk buffer', () => shrunkView(DataView, 4, 8, 11), OUTSIDE],
    ['a Uint8Array that follows the buffer, left past its end',
      () => shrunkView(Uint8Array, 8, undefined, 4), OUTSIDE],
    ['a DataView that follows the buffer, left past its end',
      () => shrunkView(DataView, 8, undefined, 4), OUTSIDE],
  ];
  for (const [name, make, message] of cases) {
    assert.throws(() => convert(make()), {name: 'TypeError', message}, name);
  }
  // Detached by an option's getter, after the song was looked at.
  const later = new Uint8Array(readFileSync(env.TOBREL_DEMO));
  const options = {get columns() {
    structuredClone(later.buffer, {transfer: [later.buffer]});
    return 40;
  }};
  assert.throws(() => convert(later, options), {name: 'TypeError', message: DETACHED});
});

test('a view of a resizable buffer converts the bytes it covers now', () => {
  const demo = readFileSync(env.TOBREL_DEMO);
  const buffer = new ArrayBuffer(8, {maxByteLength: demo.length + 8});
  const following = new Uint8Array(buffer, 4);
  const fixed = new DataView(buffer, 4, 4);
  buffer.resize(demo.length + 4);
  following.set(demo);
  assertLikeProgram(convert(following), env.TOBREL_DEMO, undefined);
  const path = join(env.TOBREL_WORK, 'demo-head.zek');
  writeFileSync(path, demo.subarray(0, 4));
  assertLikeProgram(convert(fixed), path, undefined);
});

// A song whose title looks like a secret, at the offset where the short song below, of 8 bytes,
// would look for its own title.
const SECRET = 'SECRET-PASSWORD-1234';
function secretSong() {
  // The header of a song without parts or patterns, its first title at offset 10.
  const header = Buffer.from([0, 0, 0, 0, 10, 0, 0, 0, 0, 0]);
  return Buffer.concat([header, Buffer.from(`${SECRET}\0`)]);
}

test('a view\'s own length, offset and buffer properties change nothing it reads', () => {
  const secret = secretSong();
  const first = convert(secret);
  assert.ok(Buffer.from(first.text).includes(SECRET), 'the title song has the title');
  const shortSong = [0, 0, 0, 0, 10, 0, 0, 0];
  const path = join(env.TOBREL_WORK, 'short.zek');
  writeFileSync(path, Uint8Array.from(shortSong));
  const other = new Uint8Array(4096).fill(0x41);
  for (let probe = 0; probe < 200; ++probe) {
    convert(secret);
    const song = Uint8Array.from(shortSong);
    const view = new DataView(song.buffer);
    const lies = {length: 32, byteLength: 32, byteOffset: 0, buffer: other.buffer};
    for (const [name, value] of Object.entries(lies)) {
      Object.defineProperty(song, name, {get: () => value});
    }
    const result = convert(song);
    assert.ok(!Buffer.from(result.text).includes(SECRET), `probe ${probe}: stale bytes`);
    assertLikeProgram(result, path, undefined);
    Object.defineProperty(view, 'byteLength', {get: () => 32});
    assertLikeProgram(convert(view), path, undefined);
  }
});

test('a call from inside a getter keeps to its own options, and the outer one to its own', () => {
  const demo = readFileSync(env.TOBREL_DEMO);
  const inner = [];
  const reenter = () => inner.push(convert(demo, {maxText: 5}));
  const song = new Uint8Array(demo);
  Object.defineProperty(song, 'length', {get: () => (reenter(), demo.length)});
  const options = {
    get columns() {
      reenter();
      return 0;
    },
    get ticks() {
      reenter();
      return true;
    },
  };
  assertLikeProgram(convert(song, options), env.TOBREL_DEMO, {columns: 0, ticks: true});
  assert.ok(inner.length >= 2);
  for (const result of inner) {
    assert.equal(result.status, 'text-limit');
    assert.equal(Buffer.from(result.text).toString(), '#Titl');
  }
});

test('require() gives the very module import gives, and the licence comes with it', () => {
  const required = createRequire(join(consumer, 'index.cjs'))('tobrel');
  assert.equal(required.convert, convert);
  assert.equal(required.version, version);
  const cjs = join(consumer, 'uses_tobrel.cjs');
  writeFileSync(cjs, `const {convert, version} = require("tobrel");
const result = convert(require("node:fs").readFileSync(process.argv[2]), {columns: 40});
process.stdout.write(result.text);
process.stderr.write(version + " " + result.status);
`);
  const run = spawnSync(process.execPath, [cjs, env.TOBREL_DEMO], {cwd: consumer});
  assert.equal(run.status, 0, run.stderr.toString());
  assert.equal(run.stderr.toString(), `${version} ok`);
  assert.ok(run.stdout.equals(runProgram(env.TOBREL_DEMO, {columns: 40}).out));
  // The browsers' entry, which bundlers take, converts as the node one does.
  const manifest = JSON.parse(readFileSync(join(installed, 'package.json'), 'utf8'));
  assert.equal(manifest.exports['.'].default, './tobrel.js');
  assert.equal(manifest.license, 'MIT');
  assert.ok(readFileSync(join(installed, 'LICENSE')).equals(readFileSync(join(root, 'LICENSE'))));
});

test('the browsers\' entry converts as the node one does', async () => {
  const browsers = await import(pathToFileURL(join(installed, 'tobrel.js')));
  assert.notEqual(browsers.convert, convert);
  await browsers.ready;
  assert.equal(browsers.version, version);
  assert.deepEqual(browsers.pieceKinds, pieceKinds);
  assert.deepEqual(Array.from({length: 256}, (_, byte) => browsers.eventOf(byte)),
      Array.from({length: 256}, (_, byte) => eventOf(byte)));
  const demo = readFileSync(env.TOBREL_DEMO);
  for (const options of OPTION_SETS) {
    assert.deepEqual(browsers.convert(demo, options), convert(demo, options));
  }
});

// tsc, or a skip (a failure under TOBREL_REQUIRE_WEB=1) where it is missing.
function haveTsc(t) {
  if (!spawnSync('tsc', ['--version']).error) return true;
  if (env.TOBREL_REQUIRE_WEB === '1') assert.fail('tsc is missing (Debian: node-typescript)');
  t.skip('tsc is missing (Debian: node-typescript)');
  return false;
}

const tscCheck = (file) => spawnSync('tsc', ['--noEmit', '--strict', '--module', 'nodenext',
  '--moduleResolution', 'nodenext', '--target', 'es2022', file],
{cwd: consumer, encoding: 'utf8'});

// What node gives that the examples use, declared here: the test needs no declarations of node's.
const NODE_TYPES = `declare module "node:fs" {
  export function readFileSync(path: string): Uint8Array;
}
declare const process: {stdout: {write(bytes: Uint8Array): boolean}};
declare const songBytes: Uint8Array;
`;

test('the TypeScript declarations compile against a consumer', (t) => {
  if (!haveTsc(t)) return;
  writeFileSync(join(consumer, 'consumer.mts'),
      `import {convert, eventOf, pieceKinds, ready, version, type EventByte, type PieceKind,
  type Pieces, type Result} from "tobrel";
const waited: Promise<void> = ready;
const result: Result = convert(new Uint8Array([1, 2]), {columns: 40, ticks: true, maxText: 99});
const status: "ok" | "malformed" | "no-memory" | "text-limit" = result.status;
const bytes: Uint8Array = result.text;
const line: string | undefined = result.fault?.message;
const at: number | undefined = result.fault?.offset;
const name: string = version;
const tempo: EventByte = eventOf(0xe7);
const operands: number = tempo.operandSize + tempo.name.length;
convert(new ArrayBuffer(8), null);
convert(new DataView(new ArrayBuffer(8)));
convert(new Uint16Array(4), {});
const told = convert(new Uint8Array([1, 2]), {pieces: true});
const starts: Uint32Array = told.pieces.start;
const offsets: Int32Array = told.pieces.offset;
const kind: PieceKind | undefined = pieceKinds[told.pieces.kind[0]];
const all: Pieces = told.pieces;
export {status, bytes, line, at, name, operands, waited, starts, offsets, kind, all};
`);
  writeFileSync(join(consumer, 'no_pieces.mts'), `import {convert} from "tobrel";
export const starts: Uint32Array = convert(new Uint8Array()).pieces.start;
`);
  writeFileSync(join(consumer, 'wrong.mts'), `import {convert} from "tobrel";
convert(new Uint8Array(), {columns: "40"});
`);
  writeFileSync(join(consumer, 'unnarrowed.mts'), `import {convert} from "tobrel";
const result = convert(new Uint8Array());
export const message: string = result.fault.message;
`);
  // A CommonJS module of TypeScript's, which loads the package by require.
  writeFileSync(join(consumer, 'consumer.cts'), `import tobrel = require("tobrel");
const {convert} = tobrel;
const result = convert(new ArrayBuffer(2), null);
export const message: string | null = result.status === "malformed" ? result.fault.message : null;
export const name: string = tobrel.version;
export const kinds: readonly string[] = tobrel.pieceKinds;
export const starts: Uint32Array = convert(new ArrayBuffer(2), {pieces: true}).pieces.start;
`);
  for (const file of ['consumer.mts', 'consumer.cts']) {
    const good = tscCheck(file);
    assert.equal(good.status, 0, file + good.stdout + good.stderr);
  }
  assert.notEqual(tscCheck('wrong.mts').status, 0, 'a column given as a string must not compile');
  assert.notEqual(tscCheck('no_pieces.mts').status, 0,
      'a result has pieces only where the options asked for them');
  assert.notEqual(tscCheck('unnarrowed.mts').status, 0,
      'a fault must be null unless the status says "malformed"');
});

test('the READMEs\' examples compile with tsc --strict, the result narrowed by its status',
    (t) => {
      if (!haveTsc(t)) return;
      for (const readme of ['README.md', join('web', 'package', 'README.md')]) {
        const text = readFileSync(join(root, readme), 'utf8');
        const example = /\n```js\n([\s\S]*?)\n```/.exec(text);
        assert.ok(example, `${readme} holds a js block`);
        const file = `${basename(dirname(join(root, readme)))}-example.mts`;
        writeFileSync(join(consumer, 'node-types.d.ts'), NODE_TYPES);
        writeFileSync(join(consumer, file), `/// <reference path="./node-types.d.ts" />\n` +
            `${example[1]}\nexport {};\n`);
        const check = tscCheck(file);
        assert.equal(check.status, 0, `${readme}: ${check.stdout}${check.stderr}`);
      }
    });
