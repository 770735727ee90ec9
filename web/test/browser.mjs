// What the browser test and the page's benchmark share: a static file server for the built page on
// 127.0.0.1, the system's Chromium under puppeteer-core, and the program's own output.
import {spawnSync} from 'node:child_process';
import {accessSync, constants, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {delimiter, dirname, extname, join, normalize, sep} from 'node:path';
import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// Serves the folder and nothing else; `requests` lists every path asked for.
export async function serveFolder(root) {
  const requests = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    requests.push(path);
    const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
    let body;
    try {
      if (!file.startsWith(normalize(root) + sep)) throw new Error('outside the site');
      body = readFileSync(file);
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream'});
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  // The browser keeps its connections open: they are ended, not waited for.
  const close = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return {origin, requests, close};
}

function onPath(name) {
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    try {
      accessSync(join(folder, name), constants.X_OK);
      return join(folder, name);
    } catch {
      // not in this folder
    }
  }
  throw new Error(`${name} is not on PATH`);
}

// The system's Chromium with a fresh profile; puppeteer-core never fetches a browser of its own.
export async function launchChromium() {
  const profile = mkdtempSync(join(tmpdir(), 'tobrel-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  // Chromium's sandbox does not run as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch(
      {executablePath: onPath('chromium'), args, ignoreDefaultArgs: true, protocolTimeout: 300_000});
  const close = async () => {
    await browser.close();
    rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

// The program's standard output and standard error for one song, run in the song's folder with
// the bare file name, as a person would type it.
export function runProgram(tobrel, songPath, {columns, ticks}) {
  const args = [`-c${columns}`, ...(ticks ? ['-t'] : []), songPath.split(sep).pop()];
  const run = spawnSync(tobrel, args, {cwd: dirname(songPath), maxBuffer: 1 << 30});
  if (run.error) throw run.error;
  return {status: run.status, out: run.stdout, err: run.stderr.toString()};
}
