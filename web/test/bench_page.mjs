// Times the converter as WebAssembly in headless Chromium against the same library call natively,
// song by song and interleaved repetition by repetition. Natively: `tobrel_convert_to_memory` in
// bench/in_process (Google Benchmark), the mean of a run of calls. In the browser, on the page's
// origin: the package's `convert` (tobrel.js), the song in and the text out as a Uint8Array, the
// mean of a run of calls of about the same length; and the round trip through the page's worker,
// from the page's message to the text back in the page, the mean of a run of messages. Each run is
// long enough that Chromium's coarse clock (0.1 ms) does not matter.
// With --pane it times the page itself for each song named there: the song is dropped on the
// page, and the time runs from the worker's message with the text (the event's time stamp) to the
// end of the first frame painted after the page took it, when the text in sight is coloured.
// Usage: node bench_page.mjs --site DIR --songs DIR [--in-process EXE] [--reps N]
//          [--pane NAME,NAME...] [NAME...]
// (DIR holds NAME.zek and the program's text of it, NAME.mml, for every NAME.)
import {spawnSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {parseArgs} from 'node:util';
import {launchChromium, serveFolder} from './browser.mjs';

const {values: arg, positionals: names} = parseArgs({
  allowPositionals: true,
  options: Object.fromEntries(
      ['site', 'songs', 'in-process', 'reps', 'pane'].map((name) => [name, {type: 'string'}])),
});
const reps = Number(arg.reps ?? 21);
// How long each run of calls lasts, natively and in the browser.
const RUN_SECONDS = 0.2;

const quartiles = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.round(q * (sorted.length - 1))];
  return [at(0.5), at(0.25), at(0.75)];
};

// Milliseconds a call, natively.
function nativeRun(name) {
  const run = spawnSync(arg['in-process'], [`--benchmark_filter=^convert/${name}$`,
    `--benchmark_min_time=${RUN_SECONDS}`, '--benchmark_format=json']);
  if (run.status !== 0) throw new Error(`in_process: ${run.stderr}`);
  const [result] = JSON.parse(run.stdout.toString()).benchmarks;
  const scale = {ns: 1e-6, us: 1e-3, ms: 1}[result.time_unit];
  return result.real_time * scale;
}

const show = (values, digits = values[0] < 1 ? 4 : 2) => {
  const [m, q1, q3] = quartiles(values);
  return `${m.toFixed(digits)} (${q1.toFixed(digits)}-${q3.toFixed(digits)})`.padEnd(29);
};

// Milliseconds from each result to its text on screen, one drop of the song for each repetition.
async function paneTimes(browser, origin, name) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 900});
  // The page's worker messages, each timed from its event to the end of the next frame.
  await page.evaluateOnNewDocument(() => {
    window.shown = [];
    const handler = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage');
    Object.defineProperty(Worker.prototype, 'onmessage', {
      ...handler,
      set(take) {
        handler.set.call(this, (event) => {
          take(event);
          if (!event.data.text) return;
          requestAnimationFrame(() => setTimeout(() => {
            const chunk = document.querySelector('#pane .chunk');
            window.shown.push({ms: performance.now() - event.timeStamp,
              coloured: chunk?.querySelector('[class^="mml-"]') !== null});
          }));
        });
      },
    });
  });
  await page.goto(`${origin}/`);
  await page.waitForSelector('body[data-ready]');
  const song = [...readFileSync(join(arg.songs, `${name}.zek`))];
  const times = [];
  for (let rep = 0; rep < reps; rep++) {
    // Another name each time: the same file again would be the entry already there.
    await page.evaluate((name, bytes) => {
      document.querySelector('#clear').click();
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], name));
      document.dispatchEvent(
          new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, `${name}-${rep}.zek`, song);
    await page.waitForFunction((n) => window.shown.length === n, {timeout: 60_000}, rep + 1);
    const {ms, coloured} = await page.evaluate(() => window.shown.at(-1));
    if (!coloured) throw new Error(`${name}: the text in sight is not coloured`);
    times.push(ms);
  }
  await page.close();
  return times;
}

const server = await serveFolder(arg.site);
const {browser, close} = await launchChromium();
try {
  if (arg.pane) {
    console.log(`${reps} repetitions each; milliseconds from the result to its coloured text on ` +
                'screen, median with the first and third quartile');
    console.log('song      text MiB   pane ms (q1-q3)');
    for (const name of arg.pane.split(',')) {
      const size = readFileSync(join(arg.songs, `${name}.mml`)).length;
      const times = await paneTimes(browser, server.origin, name);
      console.log(`${name.padEnd(9)} ${(size / 2 ** 20).toFixed(3).padStart(8)}   ${show(times)}`);
    }
  }
  if (names.length > 0) {
    const page = await browser.newPage();
    await page.goto(`${server.origin}/`);
    await page.evaluate(async () => {
      window.tobrel = await import('./tobrel.js');
      window.benchWorker = new Worker('worker.js', {type: 'module'});
      await new Promise((resolve) => {
        window.benchWorker.onmessage = ({data}) => data.ready && resolve();
      });
    });
    // Milliseconds a call and a round trip in the page, and the SHA-256 of the last call's text.
    const browserRun = (song) => page.evaluate(async (bytes, seconds) => {
      const song = new Uint8Array(bytes);
      let calls = 0, text;
      const start = performance.now();
      while (performance.now() - start < seconds * 1000 || calls < 2) {
        text = window.tobrel.convert(song).text;
        calls++;
      }
      const call = (performance.now() - start) / calls;
      let trips = 0;
      const tripStart = performance.now();
      while (performance.now() - tripStart < seconds * 1000 || trips < 2) {
        await new Promise((resolve) => {
          window.benchWorker.onmessage = resolve;
          window.benchWorker.postMessage({id: 1, song, columns: 78, ticks: false});
        });
        trips++;
      }
      const trip = (performance.now() - tripStart) / trips;
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', text));
      return {call, trip, digest: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('')};
    }, [...song], RUN_SECONDS);

    console.log(`${reps} repetitions each, interleaved, each a run of calls for ${RUN_SECONDS} s; ` +
                'medians of the mean call, and of each repetition\'s ratio of the wasm call to ' +
                'the native one, with the first and third quartile');
    console.log('song      text MiB   native call ms (q1-q3)       wasm call ms (q1-q3)         ' +
                'wasm round trip ms (q1-q3)   call/native (q1-q3)');
    for (const name of names) {
      const song = readFileSync(join(arg.songs, `${name}.zek`));
      const expected = readFileSync(join(arg.songs, `${name}.mml`));
      const digest = createHash('sha256').update(expected).digest('hex');
      const native = [], call = [], trip = [], ratio = [];
      for (let rep = 0; rep < reps; rep++) {
        native.push(nativeRun(name));
        const run = await browserRun(song);
        if (run.digest !== digest) throw new Error(`${name}: not the program's text`);
        call.push(run.call);
        trip.push(run.trip);
        ratio.push(run.call / native.at(-1));
      }
      console.log(`${name.padEnd(9)} ${(expected.length / 2 ** 20).toFixed(3).padStart(8)}   ` +
                  `${show(native)}${show(call)}${show(trip)}${show(ratio, 2)}`);
    }
  }
} finally {
  await close();
  await server.close();
}
