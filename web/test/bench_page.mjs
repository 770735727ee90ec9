// Times the page's converter (the library as WebAssembly, in the page's own worker in headless
// Chromium) against the native program on the same songs, interleaved repetition by repetition.
// The program is timed by bench/time_runs, spawn to exit with its output on /dev/null; the page
// twice: the library call alone, as the worker's clock sees it, and the whole round trip from the
// page's message to the text back in the page.
// Usage: node bench_page.mjs --site DIR --songs DIR --tobrel EXE --time-runs EXE [--reps N] NAME...
// (DIR holds NAME.zek and the program's text of it, NAME.mml, for every NAME.)
import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {parseArgs} from 'node:util';
import {launchChromium, serveFolder} from './browser.mjs';

const PATHS = ['site', 'songs', 'tobrel', 'time-runs'];
const {values, positionals: names} = parseArgs({
  allowPositionals: true,
  options: Object.fromEntries([...PATHS, 'reps'].map((name) => [name, {type: 'string'}])),
});
// Absolute, since time_runs runs the program in the songs' folder.
const arg = Object.fromEntries(PATHS.map((name) => [name, resolve(values[name])]));
const reps = Number(values.reps ?? 21);

const quartiles = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.round(q * (sorted.length - 1))];
  return [at(0.5), at(0.25), at(0.75)];
};

function nativeOnce(name) {
  const run = spawnSync(arg['time-runs'], ['1', arg.tobrel, arg.songs, name]);
  if (run.status !== 0) throw new Error(`time_runs: ${run.stderr}`);
  return Number(run.stdout.toString().split(/\s+/)[1]);
}

const server = await serveFolder(arg.site);
const {browser, close} = await launchChromium();
try {
  const page = await browser.newPage();
  await page.goto(`${server.origin}/`);
  await page.evaluate(() => new Promise((resolve) => {
    window.benchWorker = new Worker('worker.js', {type: 'module'});
    window.benchWorker.onmessage = ({data}) => data.ready && resolve();
  }));
  console.log(`${reps} repetitions each, interleaved; medians with the first and third quartile`);
  console.log('song      text MiB   native ms (q1-q3)        wasm call ms (q1-q3)     ' +
              'wasm round trip ms (q1-q3)   call/native');
  for (const name of names) {
    const song = [...readFileSync(join(arg.songs, `${name}.zek`))];
    const expectedSize = readFileSync(join(arg.songs, `${name}.mml`)).length;
    const native = [], call = [], trip = [];
    for (let rep = 0; rep < reps; rep++) {
      native.push(nativeOnce(name));
      const run = await page.evaluate((bytes) => new Promise((resolve) => {
        const start = performance.now();
        window.benchWorker.onmessage = ({data}) => resolve(
            {ms: data.ms, trip: performance.now() - start, size: data.text.length});
        window.benchWorker.postMessage(
            {id: 1, song: new Uint8Array(bytes), columns: 78, ticks: false});
      }), song);
      if (run.size !== expectedSize) throw new Error(`${name}: ${run.size} bytes of text`);
      call.push(run.ms);
      trip.push(run.trip);
    }
    const show = (values) => {
      const [m, q1, q3] = quartiles(values);
      return `${m.toFixed(3)} (${q1.toFixed(3)}-${q3.toFixed(3)})`.padEnd(25);
    };
    console.log(`${name.padEnd(9)} ${(expectedSize / 2 ** 20).toFixed(3).padStart(8)}   ` +
                `${show(native)}${show(call)}${show(trip)}    ` +
                `${(quartiles(call)[0] / quartiles(native)[0]).toFixed(2)}`);
  }
} finally {
  await close();
  await server.close();
}
