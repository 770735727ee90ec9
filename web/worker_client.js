// The page's client of the converter, which runs in a worker (worker.js) so that the page never
// waits for a conversion. A worker that fails outside a conversion is not trusted again: every
// conversion waiting on it fails, every later one fails at once, and the page offers to start a
// new worker.
import {PANE_LIMIT} from './pane.js';

// The most of a text the page keeps: past it the conversion ends. A few bytes of song can make
// gigabytes of text; this much, with its copies on the way from the worker's wasm memory (at
// most 2 GiB) to the page, still fits.
export const TEXT_LIMIT = 256 * 1024 * 1024;
const EMPTY = new Uint8Array();

const $ = (id) => document.getElementById(id);
let worker = null;
// Messages for a worker that has not said it is ready yet: it may lose what comes before.
let unsent = null;
let stopped = null;  // why the worker stopped, until it is started again
let nextId = 1;
const waiting = new Map();  // conversion id -> the function that takes its result
let onRestart = () => {};

function start() {
  const started = new Worker(new URL('worker.js', import.meta.url), {type: 'module'});
  started.onmessage = ({data}) => {
    if (started === worker) received(data);
  };
  started.onerror = (event) => {
    event.preventDefault();
    if (started === worker && !stopped) workerStopped(event.message || 'it could not be loaded');
  };
  worker = started;
  unsent = [];
}

function received(data) {
  if ('ready' in data) {
    if (data.ready) {
      $('version').textContent = `Library ${data.version}.`;
      document.body.dataset.ready = 'true';
      for (const message of unsent) worker.postMessage(message);
      unsent = null;
    } else {
      workerStopped(`it could not start: ${data.error}`);
    }
    return;
  }
  const done = waiting.get(data.id);
  waiting.delete(data.id);
  done?.(data);
}

const failure = () => ({status: 'failed', text: EMPTY, message: stopped});

function workerStopped(reason) {
  worker.terminate();
  stopped = `The converter stopped: ${reason}`;
  $('fatal-text').textContent = `${stopped}. Songs that were not converted yet could not be.`;
  $('fatal').hidden = false;
  const dones = [...waiting.values()];
  waiting.clear();
  for (const done of dones) done(failure());
}

// Starts the worker; `restarted` is called once a new one has replaced a stopped one.
export function startConverter(restarted) {
  onRestart = restarted;
  start();
}

$('restart').addEventListener('click', () => {
  stopped = null;
  $('fatal').hidden = true;
  start();
  onRestart();
});

// Converts `song` (its bytes) with `options` ({columns, ticks}); `done` gets the result: status,
// text, message, the fault and the pieces of the text the pane can show. After the worker
// stopped it gets a failure at once.
export function convert(song, options, done) {
  if (stopped) {
    done(failure());
    return;
  }
  const id = nextId++;
  waiting.set(id, done);
  const message = {id, song, ...options, maxText: TEXT_LIMIT, piecesUpTo: PANE_LIMIT};
  if (unsent) {
    unsent.push(message);
  } else {
    worker.postMessage(message);
  }
}
