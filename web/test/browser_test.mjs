// The page in a real browser: uploads songs, drops one, changes the options, and holds every
// download to the program's standard output byte for byte, the pane's text to it where it is
// UTF-8, and the page's diagnostics to the program's. Any error in the page's console and any
// request that leaves the page's origin fail the test. Leaves screenshots in the --out folder.
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {parseArgs} from 'node:util';
import {launchChromium, runProgram, serveFolder} from './browser.mjs';

const NAMES = ['site', 'songs', 'demo', 'tobrel', 'out'];
const {values} = parseArgs({options: Object.fromEntries(NAMES.map((n) => [n, {type: 'string'}]))});
// Absolute, since the program runs in the songs' folders.
const arg = Object.fromEntries(NAMES.map((name) => [name, resolve(values[name])]));

const SONGS = [arg.demo, ...['malformed.zek', 'zero_letter.zek', 'shift_jis_title.zek',
  'not_a_song.png', 'heavy.zek'].map((name) => join(arg.songs, name))];
const baseName = (path) => path.split('/').pop();

// The page opens with the program's defaults; the others are typed into the page.
const OPTION_SETS = [
  {columns: '78', ticks: false},
  {columns: '40', ticks: true},
  {columns: '0', ticks: false},
  {columns: '-5', ticks: true},
];

const ZERO_MARK = '\u2400';
const utf8 = new TextDecoder('utf-8', {fatal: true});

const server = await serveFolder(arg.site);
const {browser, close} = await launchChromium();
const downloads = mkdtempSync(join(tmpdir(), 'tobrel-downloads-'));
const problems = [];
let checks = 0;
let cutTexts = 0;  // texts the pane showed only the start of
try {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 900});
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.origin !== server.origin && url.protocol !== 'blob:' && url.protocol !== 'data:') {
      problems.push(`request off the page's origin: ${request.url()}`);
    }
  });

  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
      {behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true});

  // The end of every download, by its id: a download's last event may come before anyone waits
  // for it, and events of one download must not be taken for another's.
  const ended = new Map();
  const waiting = new Map();
  cdp.on('Browser.downloadProgress', (event) => {
    if (event.state === 'inProgress') return;
    ended.set(event.guid, event.state);
    waiting.get(event.guid)?.(event.state);
  });
  const endOf = (guid) => ended.has(guid) ? Promise.resolve(ended.get(guid)) :
                                            new Promise((resolve) => waiting.set(guid, resolve));

  // The page starts a download at once; a click whose download has not begun by then is lost.
  const BEGIN_WAIT_MS = 30_000;

  // Clicks the download button; returns the name the page gave the file and its bytes. A
  // download that the browser cancels (seen in CI, with a text of 212 MB) or never begins (seen
  // here twice, in the first runs on a fresh machine) is tried up to twice more;
  // a third failure fails the test.
  async function download(attempt = 1) {
    let onBegin;
    let timer;
    const begun = new Promise((resolve) => {
      onBegin = resolve;
      timer = setTimeout(() => resolve(null), BEGIN_WAIT_MS);
    });
    cdp.on('Browser.downloadWillBegin', onBegin);
    await page.click('#download');
    const begin = await begun;
    clearTimeout(timer);
    cdp.off('Browser.downloadWillBegin', onBegin);
    const state = begin === null ? 'not begun' : await endOf(begin.guid);
    const name = begin?.suggestedFilename ?? 'the selected song\'s text';
    if (state !== 'completed' && attempt < 3) {
      console.log(`download of ${name} ${state}: once more`);
      return download(attempt + 1);
    }
    if (state !== 'completed') throw new Error(`download of ${name} ${state}`);
    const {guid, suggestedFilename} = begin;
    const file = join(downloads, guid);
    const bytes = readFileSync(file);
    rmSync(file);
    return {name: suggestedFilename, bytes};
  }

  const settled = () => page.waitForFunction(
      () => document.querySelectorAll('[data-status="converting"]').length === 0,
      {timeout: 120_000});

  async function select(name) {
    const buttons = await page.$$('button.file');
    for (const button of buttons) {
      if (await button.$eval('.name', (element) => element.textContent) === name) {
        await button.click();
        return;
      }
    }
    throw new Error(`${name} is not in the list`);
  }

  // By keyboard: select the field's text and type over it.
  async function typeColumns(value) {
    await page.focus('#columns');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type(value);
  }

  const viewer = () => page.evaluate(() => ({
    name: document.querySelector('#viewer-name').textContent,
    status: document.querySelector('#viewer').dataset.status,
    diagnostic: document.querySelector('#diagnostic').hidden ?
        null :
        document.querySelector('#diagnostic').textContent,
    cutNote: document.querySelector('#cut-note').hidden ?
        null :
        document.querySelector('#cut-note').textContent,
    pane: document.querySelector('#pane').textContent,
  }));

  // The selected song against the program run on the same file with the same options.
  async function checkSong(path, options, name = baseName(path)) {
    await select(name);
    const expected = runProgram(arg.tobrel, path, options);
    const shown = await viewer();
    const context = `${name} with ${JSON.stringify(options)}`;
    assert.equal(shown.name, name, context);
    assert.equal(shown.status, expected.status === 0 ? 'converted' : 'malformed', context);
    assert.equal(shown.diagnostic, expected.status === 0 ? null : expected.err.replace(/\n$/, ''),
        `${context}: the diagnostic`);
    if (expected.status !== 0) assert.match(expected.err, new RegExp(`^${name}: `));
    const file = await download();
    assert.equal(file.name, `${name.replace(/\.zek$/, '')}.mml`, context);
    assert.ok(file.bytes.equals(expected.out),
        `${context}: download of ${file.bytes.length} bytes, the program printed ` +
        `${expected.out.length}`);
    let text = null;
    try {
      text = utf8.decode(expected.out).replaceAll('\0', ZERO_MARK);
    } catch {
      // Not UTF-8: only the download is held to the program's bytes.
    }
    if (text !== null && shown.cutNote === null) {
      assert.equal(shown.pane, text, `${context}: the pane`);
    } else if (text !== null) {
      assert.ok(text.startsWith(shown.pane) && shown.pane.length >= 1 << 20,
          `${context}: the pane holds the text's first MiB at least`);
      assert.ok(shown.cutNote.includes(`${(expected.out.length / 2 ** 20).toFixed(1)} MiB`),
          `${context}: the note gives the full size: ${shown.cutNote}`);
      cutTexts++;
    }
    checks++;
    return {expected, shown};
  }

  await page.goto(`${server.origin}/`);
  await page.waitForSelector('body[data-ready]');

  // Every control has a label a screen reader can read.
  const unlabelled = await page.$$eval('input, select, button', (controls) => controls
      .filter((c) => (c.tagName === 'BUTTON' ? !c.textContent.trim() : c.labels.length === 0))
      .map((c) => c.id || c.outerHTML));
  assert.deepEqual(unlabelled, [], 'controls without a label');

  // Picked as a person does: the button opens the file chooser.
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('label[for=pick]')]);
  await chooser.accept(SONGS);
  await page.waitForFunction((n) => document.querySelectorAll('button.file').length === n, {},
      SONGS.length);

  for (const [index, options] of OPTION_SETS.entries()) {
    if (index > 0) {
      await typeColumns(options.columns);
      // By keyboard: space toggles the ticks.
      if (options.ticks !== OPTION_SETS[index - 1].ticks) {
        await page.focus('#ticks');
        await page.keyboard.press('Space');
      }
    }
    await settled();
    for (const path of SONGS) await checkSong(path, options);
  }
  assert.equal(cutTexts, OPTION_SETS.length, 'the heavy song\'s text is cut in the pane each time');

  // Titles as Shift_JIS: the pane shows the title that the song's maker wrote.
  await select('shift_jis_title.zek');
  await page.select('#encoding', 'shift_jis');
  const sjis = runProgram(arg.tobrel, join(arg.songs, 'shift_jis_title.zek'), OPTION_SETS.at(-1));
  const sjisPane = (await viewer()).pane;
  assert.equal(sjisPane, new TextDecoder('shift_jis').decode(sjis.out), 'pane through Shift_JIS');
  assert.ok(sjisPane.startsWith('#Title 曲名テスト\n'), sjisPane);
  await page.select('#encoding', 'utf-8');
  checks++;

  // The part letter 0 is a visible mark in the pane, and the byte 0 in the download.
  const zero = await checkSong(join(arg.songs, 'zero_letter.zek'), OPTION_SETS.at(-1));
  assert.ok(zero.expected.out.includes(0) && zero.shown.pane.includes(`${ZERO_MARK} `));

  // A file dropped on the page is added and converted like a picked one.
  const demoBytes = [...readFileSync(arg.demo)];
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.zek'));
    const zone = document.querySelector('#drop-zone');
    zone.dispatchEvent(new DragEvent('dragover', {dataTransfer: transfer, bubbles: true}));
    zone.dispatchEvent(
        new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, demoBytes);
  await page.waitForSelector('#viewer-name ::-p-text(dropped.zek)');
  await settled();
  const dropped = await checkSong(arg.demo, OPTION_SETS.at(-1), 'dropped.zek');
  assert.ok(dropped.shown.pane.startsWith('#Title Demo Song;for tobrel\n'));

  // The screenshots: the demo with the program's defaults, wide and narrow.
  await typeColumns('78');
  await page.click('#ticks');
  await settled();
  const demo = await checkSong(arg.demo, OPTION_SETS[0]);

  await page.screenshot({path: join(arg.out, 'screenshot.png')});
  await page.setViewport({width: 390, height: 1100});
  await page.screenshot({path: join(arg.out, 'screenshot-narrow.png'), fullPage: true});

  // The copy button puts the whole text, as shown, on the clipboard.
  await browser.defaultBrowserContext().overridePermissions(
      server.origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await page.click('#copy');
  await page.waitForSelector('#action-note ::-p-text(Copied.)');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), demo.shown.pane);

  const unexpected = server.requests.filter((path) => !/^\/(|[\w.-]+\.(html|css|js|mjs))$/.test(path));
  assert.deepEqual(unexpected, [], 'requests for files the page does not have');
} catch (error) {
  problems.unshift(error.stack ?? String(error));
} finally {
  await close();
  await server.close();
  rmSync(downloads, {recursive: true, force: true});
}

if (problems.length > 0) {
  console.error(problems.join('\n'));
  console.error(`browser test failed after ${checks} checks`);
  process.exit(1);
}
console.log(`browser test passed: ${checks} checks, screenshots in ${arg.out}`);
