// The npm package as its users get it: installed from its tarball into an empty folder and
// imported by its name, it converts songs byte for byte as the program does, with the program's
// diagnostic as the fault's message, cuts a text at the cap it is given, refuses bad arguments
// with a TypeError, says when memory ran out, and its TypeScript declarations compile against a
// consumer.
// Run by run_package_test.sh under `node --test`, with the paths in the environment:
// TOBREL_TARBALL, TOBREL (the program), TOBREL_SONGS (the songs of make_web_songs and
// make_bench_songs), TOBREL_DEMO and TOBREL_WORK (a folder for the installation).
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {basename, dirname, join} from 'node:path';
import {test} from 'node:test';
import {pathToFileURL} from 'node:url';

const env = process.env;
const songPath = (name) => join(env.TOBREL_SONGS, name);

// The installation: an empty folder, the tarball installed into it, and a module of the folder's
// own that imports the package by its name.
const consumer = join(env.TOBREL_WORK, 'consumer');
rmSync(consumer, {recursive: true, force: true});
mkdirSync(consumer, {recursive: true});
const install = spawnSync('npm', ['install', '--no-audit', '--no-fund', '--offline',
  env.TOBREL_TARBALL], {cwd: consumer, encoding: 'utf8'});
assert.equal(install.status, 0, `npm install: ${install.stderr}`);
writeFileSync(join(consumer, 'uses_tobrel.mjs'), 'export * from "tobrel";\n');
const {convert, version} = await import(pathToFileURL(join(consumer, 'uses_tobrel.mjs')));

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

test('a text stays as it was returned through later conversions', () => {
  const first = convert(readFileSync(songPath('typical.zek')));
  const copy = first.text.slice();
  convert(readFileSync(songPath('wide.zek')), {columns: 0, ticks: true});
  convert(readFileSync(songPath('malformed.zek')));
  assert.deepEqual(first.text, copy);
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
  // A malformed song: cut before its fault, or whole up to the fault.
  const malformed = songPath('malformed.zek');
  const before = runProgram(malformed).out;
  const cutShort = convert(readFileSync(malformed), {maxText: before.length - 1});
  assert.equal(cutShort.status, 'text-limit');
  assert.ok(Buffer.from(cutShort.text).equals(before.subarray(0, before.length - 1)));
  assert.equal(cutShort.fault, null);
  assertLikeProgram(convert(readFileSync(malformed), {maxText: before.length}), malformed,
      undefined);
  // Gigabytes of text, of which the cap's worth is returned.
  const options = {columns: 0, ticks: true};
  const big = convert(readFileSync(songPath('too_large.zek')), {...options, maxText: 10_000_000});
  assert.equal(big.status, 'text-limit');
  assert.ok(Buffer.from(big.text).equals(
      programStart(songPath('too_large.zek'), options, 10_000_000)));
});

test('bad arguments throw a TypeError', () => {
  const song = new Uint8Array(readFileSync(env.TOBREL_DEMO));
  const calls = [
    [], ['#Title'], [[0x4d, 0x4d]], [song.buffer], [new Uint16Array(4)], [new DataView(song.buffer)],
    [song, null], [song, 78], [song, 'c40'],
    [song, {columns: 40.5}], [song, {columns: '40'}], [song, {columns: NaN}],
    [song, {columns: 2 ** 31}], [song, {columns: -(2 ** 31) - 1}], [song, {columns: 40n}],
    [song, {ticks: 1}], [song, {ticks: 'yes'}], [song, {column: 40}],
    [song, {maxText: -1}], [song, {maxText: 1.5}], [song, {maxText: '100'}],
    [song, {maxText: 2 ** 53}], [song, {maxText: 100n}], [song, {maxText: null}],
  ];
  for (const args of calls) {
    assert.throws(() => convert(...args), TypeError, `convert(${args.map(String).join(', ')})`);
  }
});

test('the TypeScript declarations compile against a consumer', (t) => {
  const tsc = spawnSync('tsc', ['--version']);
  if (tsc.error) {
    if (env.TOBREL_REQUIRE_WEB === '1') assert.fail('tsc is missing (Debian: node-typescript)');
    t.skip('tsc is missing (Debian: node-typescript)');
    return;
  }
  writeFileSync(join(consumer, 'consumer.mts'), `import {convert, version, type Result} from "tobrel";
const result: Result = convert(new Uint8Array([1, 2]), {columns: 40, ticks: true, maxText: 99});
const status: "ok" | "malformed" | "no-memory" | "text-limit" = result.status;
const bytes: Uint8Array = result.text;
const line: string | undefined = result.fault?.message;
const at: number | undefined = result.fault?.offset;
const name: string = version;
export {status, bytes, line, at, name};
`);
  writeFileSync(join(consumer, 'wrong.mts'), `import {convert} from "tobrel";
convert(new Uint8Array(), {columns: "40"});
`);
  const check = (file) => spawnSync('tsc', ['--noEmit', '--strict', '--module', 'nodenext',
    '--moduleResolution', 'nodenext', '--target', 'es2022', file], {cwd: consumer, encoding: 'utf8'});
  const good = check('consumer.mts');
  assert.equal(good.status, 0, good.stdout + good.stderr);
  const wrong = check('wrong.mts');
  assert.notEqual(wrong.status, 0, 'a column given as a string must not compile');
});
