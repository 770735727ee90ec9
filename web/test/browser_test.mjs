// The page in a real browser: uploads songs, drops some, changes the options, and holds every
// download, the zip of "Download all" entry by entry, to the program's standard output byte for
// byte, the pane's text to it where it is UTF-8, and the page's diagnostics to the program's. It
// also reads the line width as the program's -c, kills the page's worker, removes songs, and
// picks a file on a phone-sized screen. Any error in the page's console and any request that
// leaves the page's origin fail the test. Leaves screenshots in the --out folder.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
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

// Every entry of a zip by its name, read by Python's zipfile (which checks each entry's CRC): a
// reader of its own, not the library that wrote the zip.
const UNZIP = `import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    bad = z.testzip()
    if bad: sys.exit(f"{bad}: wrong CRC")
    for i, name in enumerate(z.namelist()):
        with open(f"{sys.argv[2]}/{i}", "wb") as out: out.write(z.read(name))
    print(json.dumps(z.namelist()))`;
function unzip(bytes) {
  const folder = mkdtempSync(join(tmpdir(), 'tobrel-zip-'));
  try {
    writeFileSync(join(folder, 'all.zip'), bytes);
    const run = spawnSync('python3', ['-c', UNZIP, join(folder, 'all.zip'), folder]);
    if (run.status !== 0) throw new Error(`the zip does not read: ${run.stderr}`);
    const names = JSON.parse(run.stdout.toString());
    return new Map(names.map((name, i) => [name, readFileSync(join(folder, String(i)))]));
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// The program's output for a song whose text is too long to hold: the first `keep` bytes, and
// how many there were in all.
function programStart(path, {columns, ticks}, keep) {
  const args = [`-c${columns}`, ...(ticks ? ['-t'] : []), baseName(path)];
  const program = spawn(arg.tobrel, args, {cwd: dirname(path), stdio: ['ignore', 'pipe', 'inherit']});
  const kept = [];
  let size = 0;
  program.stdout.on('data', (chunk) => {
    if (size < keep) kept.push(chunk.subarray(0, keep - size));
    size += chunk.length;
  });
  return new Promise((resolve, reject) => {
    program.on('error', reject);
    program.on('close', (status) => resolve({status, start: Buffer.concat(kept), size}));
  });
}

const server = await serveFolder(arg.site);
const {browser, close} = await launchChromium();
const downloads = mkdtempSync(join(tmpdir(), 'tobrel-downloads-'));
const problems = [];
let checks = 0;
let cutTexts = 0;  // texts the pane showed only the start of
try {
  // A page of the site, watched for errors and for requests off its origin.
  async function openPage(viewport) {
    const opened = await browser.newPage();
    await opened.setViewport(viewport);
    opened.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console: ${message.text()}`);
    });
    opened.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    opened.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    opened.on('request', (request) => {
      const url = new URL(request.url());
      if (url.origin !== server.origin && url.protocol !== 'blob:' && url.protocol !== 'data:') {
        problems.push(`request off the page's origin: ${request.url()}`);
      }
    });
    await opened.goto(`${server.origin}/`);
    await opened.waitForSelector('body[data-ready]');
    return opened;
  }
  const page = await openPage({width: 1280, height: 900});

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
  async function download(button = '#download', attempt = 1) {
    let onBegin;
    let timer;
    const begun = new Promise((resolve) => {
      onBegin = resolve;
      timer = setTimeout(() => resolve(null), BEGIN_WAIT_MS);
    });
    cdp.on('Browser.downloadWillBegin', onBegin);
    await page.click(button);
    const begin = await begun;
    clearTimeout(timer);
    cdp.off('Browser.downloadWillBegin', onBegin);
    const state = begin === null ? 'not begun' : await endOf(begin.guid);
    const name = begin?.suggestedFilename ?? 'the selected song\'s text';
    if (state !== 'completed' && attempt < 3) {
      console.log(`download of ${name} ${state}: once more`);
      return download(button, attempt + 1);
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
  async function typeColumns(value, delay = 0) {
    await page.focus('#columns');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.press('Backspace');
    await page.keyboard.type(value, {delay});
  }

  // The list as the page shows it: each file's name and its entry's status.
  const entries = () => page.$$eval('#file-list li', (items) => items.map((item) => ({
    name: item.querySelector('.name').textContent,
    status: item.dataset.status,
    words: item.querySelector('.status').textContent,
  })));

  // A file dropped on the page, as a person drags one from a file manager.
  const drop = (name, bytes) => page.evaluate((name, bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name));
    const zone = document.querySelector('#drop-zone');
    zone.dispatchEvent(new DragEvent('dragover', {dataTransfer: transfer, bubbles: true}));
    zone.dispatchEvent(
        new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, name, bytes);

  const viewer = () => page.evaluate(() => ({
    name: document.querySelector('#viewer-name').textContent,
    words: document.querySelector('#viewer-status').textContent,
    status: document.querySelector('#viewer').dataset.status,
    diagnostic: document.querySelector('#diagnostic-details').hidden ?
        null :
        document.querySelector('#diagnostic').textContent,
    offers: ['#copy', '#download'].filter((id) => !document.querySelector(id).hidden),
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
    // No copy or download of a text that is not there.
    assert.deepEqual(shown.offers, expected.out.length > 0 ? ['#copy', '#download'] : [], context);
    if (expected.out.length > 0) {
      const file = await download();
      assert.equal(file.name, `${name.replace(/\.zek$/, '')}.mml`, context);
      assert.ok(file.bytes.equals(expected.out),
          `${context}: download of ${file.bytes.length} bytes, the program printed ` +
          `${expected.out.length}`);
    }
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

  await settled();

  // The Shift_JIS title does not read as UTF-8: the page says so beside the encoding choice and
  // offers the first encoding of its list in which every title of the test songs reads, the
  // second of the list.
  const offer = {value: 'shift_jis', label: 'Shift_JIS'};
  const hint = () => page.evaluate(() => document.querySelector('#encoding-hint').hidden ? null :
    document.querySelector('#encoding-hint').textContent.replace(/\s+/g, ' ').trim());
  assert.equal(await hint(), `Some titles are not UTF-8 and show as \uFFFD. Show them as ${offer.label}`);
  await select('shift_jis_title.zek');
  await page.click('#encoding-offer');
  assert.equal(await page.$eval('#encoding', (choice) => choice.value), offer.value);
  assert.equal(await hint(), null, 'no hint once every title reads');
  const sjis = runProgram(arg.tobrel, join(arg.songs, 'shift_jis_title.zek'), OPTION_SETS[0]);
  const sjisPane = (await viewer()).pane;
  assert.equal(sjisPane, new TextDecoder('shift_jis').decode(sjis.out), 'pane through Shift_JIS');
  assert.ok(sjisPane.startsWith('#Title 曲名テスト\n'), sjisPane);
  await page.select('#encoding', 'utf-8');
  assert.notEqual(await hint(), null, 'the hint is back with UTF-8');
  checks++;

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
  let ticks = OPTION_SETS.at(-1).ticks;

  // The line width is read as the program's -c reads its number.
  const COLUMN_TEXTS = ['040', '0x40', '0X2a', ' +50', '-0x10', '12abc', 'x', '', '0x', '09',
    '99999999999', '-99999999999'];
  for (const columns of COLUMN_TEXTS) {
    await typeColumns(columns);
    await settled();
    await checkSong(arg.demo, {columns, ticks});
  }

  // A change of option keeps the last text on show, dimmed, until the new one replaces it, and
  // the reader's place in it. All in one task of the page, so that the new text cannot be in.
  await select('heavy.zek');
  const PLACE = 4000;
  const changed = await page.evaluate((place) => {
    const pane = document.querySelector('#pane');
    pane.scrollTop = place;
    const field = document.querySelector('#columns');
    field.value = '61';
    field.dispatchEvent(new Event('input'));
    return {shown: pane.textContent.length, stale: pane.classList.contains('stale'),
      place: pane.scrollTop, download: document.querySelector('#download').disabled};
  }, PLACE);
  assert.deepEqual(changed, {shown: changed.shown, stale: true, place: PLACE, download: true});
  assert.ok(changed.shown > 1 << 20, `the old text stays: ${changed.shown} characters`);
  await settled();
  const replaced = await page.$eval('#pane', (pane) =>
    ({stale: pane.classList.contains('stale'), place: pane.scrollTop}));
  assert.deepEqual(replaced, {stale: false, place: PLACE}, 'the new text, at the same place');
  await checkSong(join(arg.songs, 'heavy.zek'), {columns: '61', ticks});

  // The part letter 0 is a visible mark in the pane, and the byte 0 in the download.
  const zero = await checkSong(join(arg.songs, 'zero_letter.zek'), {columns: '61', ticks});
  assert.ok(zero.expected.out.includes(0) && zero.shown.pane.includes(`${ZERO_MARK} `));

  // Screen readers hear a conversion's result once, not once for every keystroke.
  await select('demo.zek');
  await page.$eval('#announce', (live) => {
    window.announced = [];
    new MutationObserver(() => window.announced.push(live.textContent))
        .observe(live, {childList: true, characterData: true, subtree: true});
  });
  await typeColumns('120', 150);
  await settled();
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const announced = await page.evaluate(() => window.announced);
  assert.equal(announced.length, 1, `announced: ${JSON.stringify(announced)}`);
  assert.match(announced[0], /^demo\.zek: Converted: /);
  const liveRegions = await page.$$eval('[role=status], [aria-live], [role=alert]',
      (found) => found.map((element) => element.id));
  assert.deepEqual(liveRegions.sort(), ['action-note', 'announce', 'fatal']);
  checks++;

  // Files dropped on the page are added and converted like picked ones, under their own names.
  const demoBytes = [...readFileSync(arg.demo)];
  for (const name of ['dropped.zek', 'demo.zek', 'DEMO.zek']) await drop(name, demoBytes);
  await page.waitForFunction(() => document.querySelectorAll('button.file').length === 9);
  await settled();
  const options = {columns: '120', ticks};
  const dropped = await checkSong(arg.demo, options, 'dropped.zek');
  assert.ok(dropped.shown.pane.startsWith('#Title Demo Song;for tobrel\n'));

  // Remove takes one file out of the list; the next one in the list is shown in its place.
  await select('zero_letter.zek');
  await page.click('button[aria-label="Remove zero_letter.zek"]');
  assert.ok(!(await entries()).some((entry) => entry.name === 'zero_letter.zek'));
  assert.equal((await viewer()).name, 'shift_jis_title.zek', 'the next file is shown');

  // Download all: one zip with the text of every song that has one, under names made unique.
  const inZip = [['demo.mml', arg.demo], ['malformed.mml', 'malformed.zek'],
    ['shift_jis_title.mml', 'shift_jis_title.zek'], ['heavy.mml', 'heavy.zek'],
    ['dropped.mml', arg.demo], ['demo (2).mml', arg.demo], ['DEMO (3).mml', arg.demo]];
  const zip = await download('#download-all');
  assert.equal(zip.name, 'songs-mml.zip');
  const unzipped = unzip(zip.bytes);
  assert.deepEqual([...unzipped.keys()], inZip.map(([name]) => name), 'the zip\'s entries');
  for (const [name, song] of inZip) {
    const expected = runProgram(arg.tobrel, resolve(arg.songs, song), options).out;
    assert.ok(unzipped.get(name).equals(expected), `${name} in the zip: ` +
      `${unzipped.get(name).length} bytes, the program printed ${expected.length}`);
  }
  checks++;

  // A worker that dies fails every song waiting on it, and songs added after it; the page
  // offers to start again, and then converts them all.
  const [pageWorker] = page.workers();
  await pageWorker.evaluate(() => {
    self.onmessage = () => {
      throw new Error('killed by the test');
    };
  });
  await typeColumns('50');
  await page.waitForSelector('#restart', {visible: true});
  await drop('late.zek', demoBytes);
  await page.waitForFunction(() => document.querySelectorAll('button.file').length === 9);
  await settled();
  const failed = await entries();
  assert.deepEqual(failed.filter((entry) => entry.status !== 'failed'), [], 'every song failed');
  assert.match(await page.$eval('#fatal-text', (element) => element.textContent),
      /^The converter stopped: .*killed by the test/);
  await page.click('#restart');
  await page.waitForSelector('#fatal', {hidden: true});
  await settled();
  const restarted = await entries();
  assert.deepEqual(restarted.filter((entry) => entry.status === 'failed'), [], 'all converted');
  await checkSong(arg.demo, {columns: '50', ticks}, 'late.zek');

  // The files dropped above are removed again, one by one.
  for (const name of ['late.zek', 'DEMO.zek', 'demo.zek', 'dropped.zek']) {
    const [remove] = (await page.$$(`button[aria-label="Remove ${name}"]`)).slice(-1);
    await remove.click();
  }
  assert.deepEqual((await entries()).map((entry) => entry.name),
      ['demo.zek', 'malformed.zek', 'shift_jis_title.zek', 'not_a_song.png', 'heavy.zek']);

  // The screenshots: the demo with the program's defaults, wide and on a phone.
  await typeColumns('78');
  if (ticks) await page.click('#ticks');
  ticks = false;
  await settled();
  const demo = await checkSong(arg.demo, OPTION_SETS[0]);
  await page.screenshot({path: join(arg.out, 'screenshot.png')});

  // On a phone the text is below the list: tapping a file brings its text into view.
  const phone = await openPage({width: 390, height: 844, isMobile: true, hasTouch: true});
  const [phoneChooser] =
      await Promise.all([phone.waitForFileChooser(), phone.click('label[for=pick]')]);
  await phoneChooser.accept(SONGS);
  await phone.waitForFunction(() => document.querySelectorAll('button.file').length === 6 &&
                                  document.querySelectorAll('[data-status="converting"]').length === 0,
      {timeout: 120_000});
  await phone.evaluate(() => window.scrollTo(0, 0));
  const viewerTop = () => phone.$eval('#viewer', (element) => element.getBoundingClientRect().top);
  assert.ok(await viewerTop() > 844, `the text starts below the screen: ${await viewerTop()}`);
  await (await phone.$('button.file')).tap();
  // The file's name at the top of the screen, its text right below.
  const inView = () => {
    const viewer = document.querySelector('#viewer').getBoundingClientRect();
    const pane = document.querySelector('#pane').getBoundingClientRect();
    return viewer.top >= 0 && viewer.top < 50 && pane.top < window.innerHeight / 2;
  };
  await phone.waitForFunction(inView, {timeout: 10_000}).catch(async (error) => {
    const seen = await phone.evaluate(() => ({
      viewer: document.querySelector('#viewer').getBoundingClientRect().top,
      pane: document.querySelector('#pane').getBoundingClientRect().top,
      scrollY: window.scrollY, height: document.documentElement.scrollHeight}));
    throw new Error(`the text is not in view after the tap: ${JSON.stringify(seen)}`, {cause: error});
  });
  assert.equal(await phone.$eval('#viewer-name', (element) => element.textContent), 'demo.zek');
  await phone.screenshot({path: join(arg.out, 'screenshot-phone.png')});
  // And the way back up to the list, to the file just picked.
  await (await phone.$('#back')).tap();
  await phone.waitForFunction(() => {
    const file = document.querySelector('button.file[aria-current="true"]');
    const {top, bottom} = file.getBoundingClientRect();
    return top >= 0 && bottom <= window.innerHeight && document.activeElement === file;
  }, {timeout: 10_000});
  await phone.evaluate(() => window.scrollTo(0, 0));
  await phone.screenshot({path: join(arg.out, 'screenshot-narrow.png'), fullPage: true});
  await phone.close();
  checks++;

  // The copy button puts the whole text, as shown, on the clipboard.
  await browser.defaultBrowserContext().overridePermissions(
      server.origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await page.click('#copy');
  await page.waitForSelector('#action-note ::-p-text(Copied.)');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), demo.shown.pane);

  // A song of a few bytes whose text, with these options, would need more memory than the
  // page's worker has: its text ends at the page's cap, and its entry says so.
  const TEXT_LIMIT = 256 * 2 ** 20;
  const hugeOptions = {columns: '0', ticks: true};
  await typeColumns(hugeOptions.columns);
  await page.click('#ticks');
  await settled();
  const hugePath = join(arg.songs, 'too_large.zek');
  await drop('too_large.zek', [...readFileSync(hugePath)]);
  await page.waitForSelector('#viewer-name ::-p-text(too_large.zek)');
  await settled();
  const huge = await programStart(hugePath, hugeOptions, 2 ** 21);
  assert.ok(huge.status === 0 && huge.size > 4 * TEXT_LIMIT, `${huge.size} bytes`);
  const hugeEntry = (await entries()).find((entry) => entry.name === 'too_large.zek');
  assert.deepEqual(hugeEntry,
      {name: 'too_large.zek', status: 'text limit reached', words: 'Too long: cut at 256.0 MiB'});
  const hugeShown = await viewer();
  assert.match(hugeShown.words, /longer than the page keeps: it is cut at 256\.0 MiB/);
  assert.equal(hugeShown.pane, huge.start.toString('latin1'),
      'the pane shows the program\'s text up to where it shows no more');
  assert.deepEqual(hugeShown.offers, ['#copy', '#download']);
  await page.click('button[aria-label="Remove too_large.zek"]');
  checks++;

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
