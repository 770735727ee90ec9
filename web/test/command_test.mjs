// The package's command (`npx tobrel`, node_modules/.bin/tobrel) is the program: run on the same
// table of command lines and songs as the program, in the same folder, with standard output a
// pipe, a full device or a pipe nobody reads, it gives the same exit status and the same bytes on
// standard output and standard error. The table holds the cases of the program's command-line
// tests, the malformed songs, the benchmark songs and the failures the system can give.
// Run by run_package_test.sh under `node --test`, with the paths in the environment: TOBREL (the
// program), TOBREL_CONSUMER (a folder the package is installed in), TOBREL_SONGS, TOBREL_DEMO and
// TOBREL_WORK (a folder of the test's own).
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {copyFileSync, mkdirSync, readFileSync, rmSync, symlinkSync, truncateSync, writeFileSync}
  from 'node:fs';
import {join} from 'node:path';
import {test} from 'node:test';

const env = process.env;
const command = join(env.TOBREL_CONSUMER, 'node_modules', '.bin', 'tobrel');
const songs = env.TOBREL_SONGS;
// The folder both run in, which holds every file the cases name by a relative name.
const here = join(env.TOBREL_WORK, 'command-test');
rmSync(here, {recursive: true, force: true});
mkdirSync(join(here, 'songs'), {recursive: true});
mkdirSync(join(here, 'folder'));
for (const name of ['eight_notes.zek', 'unterminated.zek', 'titles.zek', 'large.zek']) {
  copyFileSync(join(songs, name), join(here, name));
}
copyFileSync(join(songs, 'eight_notes.zek'), join(here, '-odd.zek'));
writeFileSync(join(here, 'empty.zek'), '');
writeFileSync(join(here, 'new\nline.zek'), '');
// A sparse file of 2 GiB: past the largest song by one byte.
writeFileSync(join(here, 'huge.zek'), '');
truncateSync(join(here, 'huge.zek'), 2 ** 31);
symlinkSync('loop.zek', join(here, 'loop.zek'));

// An argument as bytes in a printf format: every byte as an octal escape, so that any byte, a
// line feed at the end too, reaches the program as it is.
const HEAD_BYTES = 100000;

function printfFormat(arg) {
  return Array.from(Buffer.from(arg), (byte) => `\\${byte.toString(8).padStart(3, '0')}`).join('');
}

/**
 * Runs `program` in the test's folder with `args` (strings, or Buffers of any bytes) through sh,
 * standard output captured, written to /dev/full (`output: 'full'`), to a pipe already closed
 * with SIGPIPE ignored (`output: 'closed'`), or to a pipe whose reader takes its first
 * HEAD_BYTES and leaves, SIGPIPE ignored (`output: 'head'`: what `head` took is the output, and
 * the status follows the program's standard error); `shell` runs before the program, in the same
 * shell.
 */
function run(program, args, {output = 'pipe', shell = ''} = {}) {
  const words = args.map((arg, i) =>
    `a${i}=$(printf '${printfFormat(arg)}x'); a${i}=\${a${i}%x}`);
  const line = `"$0" ${args.map((_, i) => `"$a${i}"`).join(' ')}`;
  const call = {
    pipe: `exec ${line}`,
    full: `exec ${line} >/dev/full`,
    closed: `exec ${line}`,
    head: `trap '' PIPE\n{ ${line}; echo "status $?" >&2; } | head -c ${HEAD_BYTES}`,
  }[output];
  const script = [...words, shell, call].join('\n');
  if (output === 'closed') {
    // Python ignores SIGPIPE, and its child keeps that when the signals are not restored.
    const python = `import os, subprocess, sys
read, write = os.pipe()
os.close(read)
run = subprocess.run(sys.argv[1:], stdout=write, stderr=subprocess.PIPE, restore_signals=False)
sys.stderr.buffer.write(run.stderr)
sys.exit(run.returncode if run.returncode >= 0 else 128 - run.returncode)`;
    const closed = spawnSync('python3', ['-c', python, 'sh', '-c', script, program],
        {cwd: here, maxBuffer: 2 ** 30});
    return {status: closed.status, signal: closed.signal, out: closed.stdout, err: closed.stderr};
  }
  const done = spawnSync('sh', ['-c', script, program], {cwd: here, maxBuffer: 2 ** 30});
  if (done.error) throw done.error;
  return {status: done.status, signal: done.signal, out: done.stdout, err: done.stderr};
}

function label(args, how) {
  const shown = args.map((arg) => JSON.stringify(Buffer.from(arg).toString('latin1'))).join(' ');
  const output = how.output ? ` into ${how.output}` : '';
  return `tobrel ${shown}${output}${how.shell ? ` (${how.shell})` : ''}`;
}

// Runs both on the case and holds the command to the program; returns the program's run.
function same(args, how = {}) {
  const want = run(env.TOBREL, args, how);
  const got = run(command, args, how);
  const context = label(args, how);
  assert.equal(got.signal, want.signal, `${context}: the signal`);
  assert.equal(got.status, want.status, `${context}: the status (stderr ${got.err})`);
  assert.ok(got.err.equals(want.err),
      `${context}: standard error\n got: ${got.err}\nwant: ${want.err}`);
  assert.ok(got.out.equals(want.out), `${context}: standard output, ${got.out.length} bytes ` +
      `where the program wrote ${want.out.length}`);
  return want;
}

const file = 'eight_notes.zek';
const absolute = join(here, file);

test('usage for bad command lines, on standard output with the status 255', () => {
  const lines = [
    [], ['-t'], ['-c40', '-t'], ['-x', file], ['-C40', file], ['-', file], ['/', file],
    [file, '-t'], [file, file], ['-c40', '-x', file], ['', file], ['-t', ''], ['-T', file],
    ['--'], ['--', file, file], ['--', ''], ['-t', '--'], ['--', file, '-t'],
    ['/songs/a.zek', file], ['/songs'], [file, '/songs/a.zek'],
    ['--version', file], ['-t', '--version'], ['--versions'],
  ];
  for (const args of lines) assert.equal(same(args).status, 255, label(args, {}));
});

test('the column option in every form, and -t', () => {
  const forms = ['-c12', '-c0x0C', '-c016', '-c09', '-c', '-c-5', '-c+12', '-c 12abc',
    '-c99999999999', '-c-99999999999', '-c2147483647', '-c-2147483648', '-c2147483648', '/c12',
    '-tc12', '-ct', '-c\t12', '-c\n12', '-c\v12', '-c\f12', '-c\r12', '-c \t12', '-c\x0e12',
    '-c0X0C', '-c0xc', '-c0xa', '-c0XA', '-c0x20', '-c32', '-c0x1f', '-c20', '-c0x', '-c08',
    '-c-0x10', '-c\xa012'];
  for (const form of forms) same([form, file]);
  same([file]);
  same(['-c12', '-c78', file]);
  same(['-txyz', '/t', file]);
  same(['-t', '-c40', 'titles.zek']);
});

test('file names that look like options, absolute paths and "--"', () => {
  for (const args of [['--', '-odd.zek'], ['-c12', '--', '-odd.zek'], ['--', absolute],
    ['-c12', absolute], ['/c12', join(here, '-odd.zek')], ['--', '--'], ['/nowhere/a.zek']]) {
    same(args);
  }
});

test('--version, also into a full device', () => {
  assert.equal(same(['--version']).status, 0);
  assert.equal(same(['--version'], {output: 'full'}).status, 1);
});

test('files that cannot be read, each with the C library\'s words', () => {
  for (const name of ['missing.zek', 'folder', 'folder/', 'huge.zek', 'loop.zek',
    `${file}/inside.zek`, `${'n'.repeat(300)}.zek`, '/dev/null', '.', '/']) {
    const args = name === '/' ? ['--', name] : [name];
    assert.notEqual(same(args).status, 0, name);
  }
});

test('a file without read permission: Permission denied', (t) => {
  writeFileSync(join(here, 'locked.zek'), 'x', {mode: 0});
  // Read permission means nothing to the superuser, who runs both as nobody for this case,
  // where nobody can reach them.
  const asNobody = process.getuid() === 0 ?
    'exec setpriv --reuid=65534 --regid=65534 --clear-groups "$0" "$a0"' : '';
  const reachable = [env.TOBREL, command].every(
      (program) => run(program, ['--version'], {shell: asNobody}).status === 0);
  if (!reachable) {
    t.skip('nobody cannot run the program or the command from where they are');
    return;
  }
  assert.equal(same(['locked.zek'], {shell: asNobody}).err.toString(),
      'locked.zek: Permission denied\n');
});

test('names that are not printable text are quoted, every other name stands as it is', () => {
  const names = ['a\nb.zek', '\x1b[31mred.zek', 'tab\t\r.zek\x7f', 'it\'s\n',
    Buffer.from('bad\xff\xfe.zek', 'latin1'), Buffer.from('csi\x9b[31m.zek', 'latin1'),
    'c1\u009b.zek', Buffer.from('\xc0\xaf.zek', 'latin1'),
    Buffer.from('surrogate\xed\xa0\x80', 'latin1'), Buffer.from('past\xf4\x90\x80\x80', 'latin1'),
    Buffer.from('cut \xe6\x9b\xb2\xe6\x9b', 'latin1'), 'plain name\'s é.zek',
    '楽曲\u00a0🎵.zek',
    'a%s%d\\n.zek', '\u2028.zek'];
  for (const name of names) same([name]);
  assert.equal(same(['new\nline.zek']).status, 2);
});

test('malformed songs give their text up to the fault and the program\'s diagnostic', () => {
  for (const name of ['empty.zek', 'unterminated.zek']) same([name]);
  for (const name of ['malformed.zek', 'not_a_song.png', 'zero_letter.zek']) {
    for (const options of [[], ['-c0', '-t'], ['-c3']]) same([...options, join(songs, name)]);
  }
});

test('the benchmark songs and the demo, with several options', () => {
  for (const name of ['typical.zek', 'heavy.zek', 'wide.zek', 'shift_jis_title.zek']) {
    for (const options of [[], ['-t'], ['-c0'], ['-c2', '-t'], ['-c1000']]) {
      same([...options, join(songs, name)]);
    }
  }
  for (const options of [[], ['-c40', '-t'], ['-c-5']]) same([...options, env.TOBREL_DEMO]);
});

test('a file larger than 64 KiB, and a song from a pipe, are read whole', () => {
  const large = same(['large.zek']);
  assert.equal(large.status, 0);
  const fifo = 'song.pipe';
  const made = spawnSync('mkfifo', [fifo], {cwd: here});
  assert.equal(made.status, 0);
  const piped = same([fifo], {shell: `cat large.zek >${fifo} &`});
  assert.ok(piped.out.equals(large.out));
});

test('a failed write gives the system\'s reason, for a short text and for a long one', () => {
  for (const name of [file, join(songs, 'wide.zek'), join(songs, 'heavy.zek')]) {
    for (const output of ['full', 'closed']) assert.equal(same([name], {output}).status, 1);
  }
  // Malformed: the failed write is what is reported.
  same([join(songs, 'malformed.zek')], {output: 'full'});
  // 1.44 GB of text, more than the converter's memory holds, of which the reader takes the first:
  // the text goes out as it is made, and the write that finds the reader gone ends the conversion.
  const cut = same(['-c0', '-t', join(songs, 'too_large.zek')], {output: 'head'});
  assert.equal(cut.out.length, HEAD_BYTES);
  assert.equal(cut.err.toString(), 'tobrel: cannot write standard output: Broken pipe\nstatus 1\n');
});

test('npx tobrel runs the command, with its streams and statuses as they are', () => {
  const npx = (args) => spawnSync('npx', ['--offline', '--no-install', 'tobrel', ...args],
      {cwd: env.TOBREL_CONSUMER, maxBuffer: 2 ** 30});
  for (const args of [[], [env.TOBREL_DEMO], ['-c0', '-t', join(songs, 'malformed.zek')],
    [join(here, 'missing.zek')]]) {
    const want = spawnSync(env.TOBREL, args, {cwd: env.TOBREL_CONSUMER});
    const got = npx(args);
    assert.equal(got.status, want.status, `npx tobrel ${args.join(' ')}: ${got.stderr}`);
    assert.ok(got.stdout.equals(want.stdout), `npx tobrel ${args.join(' ')}`);
    assert.ok(got.stderr.equals(want.stderr), `npx tobrel ${args.join(' ')}: ${got.stderr}`);
  }
  // npx passes its arguments on as text: a name that is not UTF-8 arrives changed, each byte
  // that is not UTF-8 taken for U+FFFD, and names no file; node_modules/.bin/tobrel keeps it.
  const latin1 = Buffer.from('caf\xe9.zek', 'latin1');
  writeFileSync(Buffer.concat([Buffer.from(`${env.TOBREL_CONSUMER}/`), latin1]),
      readFileSync(env.TOBREL_DEMO));
  const changed = run('npx', ['--offline', '--no-install', 'tobrel', latin1],
      {shell: `cd '${env.TOBREL_CONSUMER}'`});
  assert.equal(changed.status, 1);
  assert.equal(changed.err.toString(), 'caf\u{fffd}.zek: No such file or directory\n');
  const kept = run(command, [latin1], {shell: `cd '${env.TOBREL_CONSUMER}'`});
  assert.equal(kept.status, 0, kept.err.toString());
  assert.ok(kept.out.equals(spawnSync(env.TOBREL, [env.TOBREL_DEMO]).stdout));
});

test('the system\'s reasons are worded as the C library words them', async () => {
  const {ERROR_CODES, errorNumber, reason} = (await import(
    join(env.TOBREL_CONSUMER, 'node_modules', 'tobrel', 'command', 'system_errors.cjs'))).default;
  const words = spawnSync('python3', ['-c',
    'import errno, os, sys\nfor code in sys.argv[1:]: print(os.strerror(getattr(errno, code)))',
    ...ERROR_CODES], {encoding: 'utf8'});
  assert.equal(words.status, 0, words.stderr);
  assert.deepEqual(ERROR_CODES.map((code) => reason(errorNumber({code}))),
      words.stdout.trimEnd().split('\n'));
});
