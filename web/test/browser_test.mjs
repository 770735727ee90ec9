// The page in a real browser: uploads songs, drops some, changes the options, and holds every
// download, the zip of "Download all" entry by entry, to the program's standard output byte for
// byte, the pane's text to it where it is UTF-8, and the page's diagnostics to the program's. It
// also reads the line width as the program's -c, kills the page's worker, removes songs, and
// picks a file on a phone-sized screen. On a desktop screen and on a phone it checks what a
// reader meets: the demo song, one entry for a file given twice, the texts about the width and
// about cut texts, the colours of the text and their contrast in light and dark, the list of
// blocks, wrapped lines and the options in reach. Any error in the page's console and any
// request that leaves the page's origin fail the test. Leaves screenshots in the --out folder,
// and the README's picture of the page in --doc.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {pathToFileURL} from 'node:url';
import {dirname, join, resolve} from 'node:path';
import {parseArgs} from 'node:util';
import {launchChromium, runProgram, serveFolder} from './browser.mjs';

const NAMES = ['site', 'songs', 'demo', 'tobrel', 'out', 'doc', 'license'];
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
// The pane's text in UTF-8, where bytes that are no UTF-8 show as the replacement mark.
const asShown = (bytes) => new TextDecoder('utf-8').decode(bytes).replaceAll('\0', ZERO_MARK);
const TEXT_LIMIT = 256 * 2 ** 20;
// What the page says of the line width, as the program's manual does.
const WIDTH_RULE = /at 2 or less every piece has a line of its own/;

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
    // CI builds beside this test: on a loaded machine a step may take longer than the default.
    opened.setDefaultTimeout(120_000);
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
  async function download(button = '#download', on = page, attempt = 1) {
    let onBegin;
    let timer;
    const begun = new Promise((resolve) => {
      onBegin = resolve;
      timer = setTimeout(() => resolve(null), BEGIN_WAIT_MS);
    });
    cdp.on('Browser.downloadWillBegin', onBegin);
    // In the middle of the screen: puppeteer takes a button below the options bar for one in
    // sight and would click the bar.
    await on.$eval(button, (element) => element.scrollIntoView({block: 'center'}));
    await on.click(button);
    const begin = await begun;
    clearTimeout(timer);
    cdp.off('Browser.downloadWillBegin', onBegin);
    const state = begin === null ? 'not begun' : await endOf(begin.guid);
    const name = begin?.suggestedFilename ?? 'the selected song\'s text';
    if (state !== 'completed' && attempt < 3) {
      console.log(`download of ${name} ${state}: once more`);
      return download(button, on, attempt + 1);
    }
    if (state !== 'completed') throw new Error(`download of ${name} ${state}`);
    const {guid, suggestedFilename} = begin;
    const file = join(downloads, guid);
    const bytes = readFileSync(file);
    rmSync(file);
    return {name: suggestedFilename, bytes};
  }

  const settled = (on = page) => on.waitForFunction(
      () => document.querySelectorAll('[data-status="converting"]').length === 0,
      {timeout: 120_000});

  async function select(name, on = page) {
    const buttons = await on.$$('button.file');
    for (const button of buttons) {
      if (await button.$eval('.name', (element) => element.textContent) === name) {
        await button.click();
        return;
      }
    }
    throw new Error(`${name} is not in the list`);
  }

  // By keyboard: select the field's text and type over it.
  async function typeColumns(value, delay = 0, on = page) {
    await on.focus('#columns');
    await on.keyboard.down('Control');
    await on.keyboard.press('a');
    await on.keyboard.up('Control');
    await on.keyboard.press('Backspace');
    await on.keyboard.type(value, {delay});
  }

  // The list as the page shows it: each file's name and its entry's status.
  const entries = (on = page) => on.$$eval('#file-list li', (items) => items.map((item) => ({
    name: item.querySelector('.name').textContent,
    status: item.dataset.status,
    words: item.querySelector('.status').textContent,
  })));

  // A file dropped on the page, as a person drags one from a file manager.
  const drop = (name, bytes, on = page) => on.evaluate((name, bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name));
    const zone = document.querySelector('#drop-zone');
    zone.dispatchEvent(new DragEvent('dragover', {dataTransfer: transfer, bubbles: true}));
    zone.dispatchEvent(
        new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, name, bytes);

  const viewer = (on = page) => on.evaluate(() => ({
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
      const stem = name.replace(/\.zek$/, '');
      assert.equal(file.name, expected.status === 0 ? `${stem}.mml` : `${stem} (damaged).mml`,
          context);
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

  // The too large song with -c0 -t: the page holds its first 256 MiB, and says so in the same
  // words in its entry, above its text and in the download's name. Returns the program's first
  // 256 MiB; leaves the options at -c0 -t.
  async function checkCutText(on) {
    const options = {columns: '0', ticks: true};
    await typeColumns(options.columns, 0, on);
    if (!(await on.$eval('#ticks', (box) => box.checked))) await on.click('#ticks');
    await settled(on);
    const path = join(arg.songs, 'too_large.zek');
    await drop('too_large.zek', [...readFileSync(path)], on);
    await on.waitForSelector('#viewer-name ::-p-text(too_large.zek)');
    await settled(on);
    const huge = await programStart(path, options, TEXT_LIMIT);
    assert.ok(huge.status === 0 && huge.size > 4 * TEXT_LIMIT, `${huge.size} bytes`);
    const entry = (await entries(on)).find((e) => e.name === 'too_large.zek');
    assert.deepEqual(entry, {name: 'too_large.zek', status: 'text limit reached',
      words: 'Too long: the page holds its first 256.0 MiB'});
    const shown = await viewer(on);
    assert.equal(shown.words, 'This song\'s text is longer than the page holds: the page holds ' +
        'its first 256.0 MiB, and copy and download take those.');
    assert.equal(shown.cutNote,
        'Of the 256.0 MiB the page holds, the pane shows its first 2.0 MiB.');
    assert.equal(shown.pane, huge.start.subarray(0, 2 ** 21).toString('latin1'),
        'the pane shows the program\'s text up to where it shows no more');
    assert.deepEqual(shown.offers, ['#copy', '#download']);
    assert.equal(await on.$eval('#download', (button) => button.textContent),
        'Download too_large (cut).mml');
    return huge;
  }

  // The offsets in the wide song's text (default options) where its parts' blocks begin: part k
  // after the empty line that ends part k - 1, and the part lettered by the line feed at its
  // first line, which opens with a space.
  function wideStarts(out) {
    const starts = [];
    let at = out.indexOf(10) + 1;  // the title line
    for (let k = 0; k < 255; k++) {
      const letter = (65 + k) & 255;
      if (k > 0) {
        const head = Buffer.from(letter === 10 ? [10, 10, 10] : [10, 10, letter, 32]);
        at = out.indexOf(head, at) + (letter === 10 ? 3 : 2);
      }
      starts.push(at++);
    }
    return starts;
  }

  // The WCAG contrast ratio of two colours given as "rgb(r, g, b)".
  function contrast(a, b) {
    const luminance = (rgb) => {
      const [r, g, b] = rgb.match(/\d+(\.\d+)?/g).slice(0, 3).map((v) => {
        const c = Number(v) / 255;
        return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  }

  // The kinds of the text's coloured pieces, each with what its pieces may hold.
  const PIECE_KINDS = {
    'mml-title': /^#Title2? /, 'mml-pattern-head': /^!![a-z]+ $/, 'mml-pattern-call': /^![a-z]+$/,
    'mml-part-head': /^[^\n] $/, 'mml-command': /^([EY]\d+(,\d+){3}|[qTV@Dv_=()]-?\d+|:)$/,
    'mml-loop-point': /^ L $/, 'mml-octave': /^(\?o-?\d+|o-?\d+|[<>])$/, 'mml-note': /^[a-g]\+?$/,
    'mml-rest': /^r$/, 'mml-length': /^%?\d+$/, 'mml-tie': /^&$/, 'mml-loop': /^(\[|\]\d+)$/,
    'mml-brace': /^[{}]$/,
  };
  // Pieces of the demo's text, each of which must be coloured as its kind.
  const DEMO_PIECES = [['mml-title', '#Title Demo Song;for tobrel'],
    ['mml-title', '#Title2 100% made up'], ['mml-pattern-head', '!!ag '],
    ['mml-pattern-call', '!bg'], ['mml-part-head', 'E '], ['mml-command', 'T132'],
    ['mml-command', 'E31,12,4,7'], ['mml-command', '_-2'], ['mml-command', 'Y32,1,15,127'],
    ['mml-command', '(1'], ['mml-command', ':'], ['mml-command', '=1'], ['mml-loop-point', ' L '],
    ['mml-octave', 'o4'], ['mml-octave', '<'], ['mml-note', 'c'], ['mml-rest', 'r'],
    ['mml-length', '8'], ['mml-length', '%128'], ['mml-tie', '&'], ['mml-loop', '['],
    ['mml-loop', ']4'], ['mml-brace', '{'], ['mml-brace', '}']];

  // The first line in sight in the pane: the offset of its start, and how far below the top of
  // the pane's text it begins.
  const topLine = (on) => on.evaluate(async () => {
    const pane = document.querySelector('#pane');
    // Once the pieces that came into sight are laid out, and the pane stays where it is.
    for (let frame = 0, last = NaN; frame < 60 && pane.scrollTop !== last; frame++) {
      last = pane.scrollTop;
      await new Promise(requestAnimationFrame);
      await new Promise(requestAnimationFrame);
    }
    const box = pane.getBoundingClientRect();
    const style = getComputedStyle(pane);
    const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
    const top = box.top + parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop);
    const caret = document.caretRangeFromPoint(left + 1, top + 2);
    const before = document.createRange();
    before.setStart(pane, 0);
    before.setEnd(caret.startContainer, caret.startOffset);
    const offset = before.toString().length;
    const start = pane.textContent.lastIndexOf('\n', offset - 1) + 1;
    // How far below the top of the pane's text that line's first character stands.
    const walker = document.createTreeWalker(pane, NodeFilter.SHOW_TEXT);
    let seen = 0;
    let node = walker.nextNode();
    for (; seen + node.length <= start; node = walker.nextNode()) seen += node.length;
    const first = document.createRange();
    first.setStart(node, start - seen);
    first.setEnd(node, start - seen + 1);
    return {start, below: first.getClientRects()[0].top - top};
  });

  // How the first line of part A lies on screen: its rows' left edges, and whether the page or
  // the pane is wider than its window.
  const lineRows = (on) => on.evaluate(() => {
    const pane = document.querySelector('#pane');
    const text = pane.textContent;
    const start = text.indexOf('\nA ') + 1;
    const end = text.indexOf('\n', start);
    const walker = document.createTreeWalker(pane, NodeFilter.SHOW_TEXT);
    const range = document.createRange();
    for (let seen = 0, node; (node = walker.nextNode()); seen += node.length) {
      if (seen <= start && start < seen + node.length) range.setStart(node, start - seen);
      if (seen < end && end <= seen + node.length) range.setEnd(node, end - seen);
    }
    const lefts = new Map();
    for (const rect of range.getClientRects()) {
      const row = Math.round(rect.top);
      lefts.set(row, Math.min(lefts.get(row) ?? Infinity, rect.left));
    }
    return {lefts: [...lefts.values()],
      pageWider: document.documentElement.scrollWidth > innerWidth,
      paneWider: pane.scrollWidth > pane.clientWidth};
  });

  // The song's name at the top of the screen, below the options bar, its text right below: on a
  // phone, where the text lies below the list, the page brings it up.
  async function textInView(on, when) {
    const inView = () => {
      const bar = document.querySelector('#options').getBoundingClientRect();
      const viewer = document.querySelector('#viewer').getBoundingClientRect();
      const pane = document.querySelector('#pane').getBoundingClientRect();
      return bar.top === 0 && viewer.top >= bar.bottom && viewer.top < bar.bottom + 50 &&
          pane.top < window.innerHeight / 2;
    };
    await on.waitForFunction(inView, {timeout: 10_000}).catch(async (error) => {
      const seen = await on.evaluate(() => ({
        bar: document.querySelector('#options').getBoundingClientRect().bottom,
        viewer: document.querySelector('#viewer').getBoundingClientRect().top,
        pane: document.querySelector('#pane').getBoundingClientRect().top,
        scrollY: window.scrollY, height: document.documentElement.scrollHeight}));
      throw new Error(`the text is not in view ${when}: ${JSON.stringify(seen)}`, {cause: error});
    });
  }

  // Pieces of the demo's text, the event that made each, as the converter's table of event bytes
  // names it, and its operand bytes: a loop's close names its E5, a brace's close its EF, a
  // length and a pattern call their note's byte, the loop point the event at the point, whatever
  // it is (null).
  const DEMO_EVENTS = [['mml-command', 'T132', 'tempo', 1], ['mml-command', '@3', 'instrument', 1],
    ['mml-command', 'V12', 'volume', 1], ['mml-command', 'q22', 'quantize', 1],
    ['mml-command', 'E31,12,4,7', 'envelope', 4], ['mml-command', '_-2', 'detune', 1],
    ['mml-command', 'Y32,1,15,127', 'register', 4], ['mml-command', '(1', 'octave_shift', 1],
    ['mml-command', ':', 'loop_break', 0], ['mml-command', '=1', 'call_mode', 1],
    ['mml-loop', '[', 'loop_open', 1], ['mml-loop', ']4', 'loop_close', 0],
    ['mml-brace', '{', 'brace_open', 0], ['mml-brace', '}', 'brace_close', 0],
    ['mml-loop-point', ' L ', null, 0], ['mml-note', 'c', 'note', 0], ['mml-rest', 'r', 'rest', 0],
    ['mml-length', '%128', 'note', 0], ['mml-pattern-call', '!bg', 'note', 0]];

  // What the inspector shows.
  const inspected = (on) => on.evaluate(() => {
    const inspector = document.querySelector('#inspector');
    const text = (id) => document.querySelector(id).textContent;
    const cells = (selector) => [...inspector.querySelectorAll(selector)]
        .map((cell) => Number(cell.dataset.at));
    return {
      open: !inspector.hidden, name: text('#inspector-name'), what: text('#inspector-what'),
      text: document.querySelector('#inspector-text-row').hidden ? null : text('#inspector-text'),
      offset: text('#inspector-offset'), bytes: text('#inspector-bytes'),
      classByte: cells('.byte.class-byte'), operands: cells('.byte.operand'),
      fault: cells('.fault-byte'), picked: cells('.byte[aria-pressed="true"]'),
      marked: [...document.querySelectorAll('#pane .marked')].map((span) => span.textContent),
      selected: [...document.querySelectorAll('#pane .selected')].map((span) => span.textContent),
    };
  });
  // "0x2A (42)" is 42.
  const offsetOf = (words) => {
    const [, hex, decimal] = /^0x([0-9A-F]+) \((\d+)\)$/.exec(words);
    assert.equal(parseInt(hex, 16), Number(decimal), words);
    return Number(decimal);
  };
  // A click on the pane's piece of that kind and text, as a reader's.
  async function clickPiece(on, kind, text) {
    const spans = await on.$$(`#pane .${kind}`);
    for (const span of spans) {
      if (await span.evaluate((element) => element.textContent) === text) {
        await span.evaluate((element) => element.scrollIntoView({block: 'center'}));
        await span.click();
        return;
      }
    }
    throw new Error(`no ${text} of ${kind} in the pane`);
  }
  const hexByte = (at) => `#hex .byte[data-at="${at}"]`;
  const hexText = (byte) => byte.toString(16).toUpperCase().padStart(2, '0');

  // The inspector, both ways: a piece picked opens the event that made it, its offset and its
  // bytes, marked in the hex view; a byte picked there marks the pieces it made, each of which
  // opens the same bytes. A damaged song opens at its fault. Leaves it closed.
  async function checkInspector(on, label) {
    const phone = label === 'phone';
    const say = (what) => `${label}: ${what}`;
    const song = readFileSync(arg.demo);
    assert.equal((await inspected(on)).open, false, say('closed for a song that converted'));
    for (const [kind, text, name, operands] of DEMO_EVENTS) {
      await clickPiece(on, kind, text);
      const seen = await inspected(on);
      const at = offsetOf(seen.offset);
      const context = say(`${text}: ${JSON.stringify(seen)}`);
      assert.ok(seen.open && (seen.name === name || name === null), context);
      assert.equal(seen.text, `${text} (${kind.slice('mml-'.length)})`, context);
      assert.deepEqual([seen.classByte, seen.operands],
          [[at], Array.from({length: operands}, (_, k) => at + 1 + k)], context);
      const operandWords = [...song.subarray(at + 1, at + 1 + operands)].map(hexText).join(' ');
      assert.equal(seen.bytes, `${hexText(song[at])}, the class byte; ` + (operands === 0 ?
        'no operands' : `${operands === 1 ? 'operand' : `${operands} operands`} ${operandWords}`),
      context);
      assert.ok(seen.marked.includes(text) && seen.selected.length === 1, context);
    }
    // The tempo's number is its operand.
    await clickPiece(on, 'mml-command', 'T132');
    const tempo = offsetOf((await inspected(on)).offset);
    assert.deepEqual([song[tempo], song[tempo + 1]], [0xE7, 132], say('T132 is E7 84'));
    await on.screenshot({path: join(arg.out, `screenshot-inspector${phone ? '-phone' : ''}.png`)});
    if (!phone) {
      await on.evaluate(() => window.scrollTo(0, 0));
      await on.screenshot({path: arg.doc});
    }

    // Picked in the hex view, a byte marks the pieces its event made, and each opens that event.
    // The tempo's operand, then the instrument's class byte and operand.
    for (const at of [tempo + 1, tempo + 2, tempo + 3]) {
      await on.click(hexByte(at));
      const seen = await inspected(on);
      const event = offsetOf(seen.offset);
      assert.ok(seen.picked.length === 1 && seen.picked[0] === at && event <= at &&
          seen.marked.length > 0, say(`byte ${at}: ${JSON.stringify(seen)}`));
      const markedSpans = await on.$$('#pane .marked');
      for (const span of markedSpans) {
        await span.evaluate((element) => element.scrollIntoView({block: 'center'}));
        await span.click();
        assert.equal(offsetOf((await inspected(on)).offset), event, say(`a piece of byte ${at}`));
        // Picking a piece keeps the marks of its bytes.
        assert.equal((await on.$$('#pane .marked')).length, markedSpans.length);
      }
    }
    await on.click(hexByte(0));
    assert.deepEqual(await inspected(on).then(({what, marked}) => ({what, marked})),
        {what: 'No piece of the text shown came from this byte.', marked: []},
        say('a byte of the header made no piece'));

    // By keyboard: Escape closes the inspector, Enter in the pane opens the first piece in
    // sight, the first title; the buttons step on; in the hex view the arrows move and Enter
    // picks.
    await on.keyboard.press('Escape');
    assert.deepEqual(await inspected(on).then(({open, marked}) => ({open, marked})),
        {open: false, marked: []}, say('closed'));
    await on.$eval('#pane', (pane) => {
      pane.scrollTop = 0;
      pane.focus();
    });
    await on.keyboard.press('Enter');
    const title = await inspected(on);
    const titleAt = offsetOf(title.offset);
    assert.equal(title.name, 'title', say(JSON.stringify(title)));
    assert.equal(song.subarray(titleAt, titleAt + 'Demo Song'.length).toString(), 'Demo Song',
        say('the title\'s bytes'));
    await on.focus('#piece-after');
    await on.keyboard.press('Enter');
    assert.equal((await inspected(on)).text, '#Title2 100% made up (title)', say('the next'));
    await on.focus('#hex .byte[tabindex="0"]');
    const focused = () => on.evaluate(() => Number(document.activeElement.dataset.at));
    const from = await focused();
    // The titles lie at the song's end: back, and a row up.
    await on.keyboard.press('ArrowLeft');
    await on.keyboard.press('ArrowUp');
    const rowSize = phone ? 8 : 16;
    assert.equal(await focused(), from - 1 - rowSize, say('the arrows move in the hex view'));
    await on.keyboard.press('Enter');
    assert.deepEqual((await inspected(on)).picked, [from - 1 - rowSize], say('Enter picks'));

    // Readable in light and dark: the marked pieces on their mark, every byte of the hex view on
    // its ground, and nothing wider than the screen.
    await clickPiece(on, 'mml-command', 'E31,12,4,7');
    for (const scheme of ['light', 'dark']) {
      await on.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
      const pairs = await on.evaluate(() => {
        const ground = (element) => {
          for (let at = element; at; at = at.parentElement) {
            const colour = getComputedStyle(at).backgroundColor;
            if (!/rgba\(.*, 0\)$|transparent/.test(colour)) return colour;
          }
          return 'rgb(255, 255, 255)';
        };
        return [...document.querySelectorAll('#pane .marked, #hex .byte, #hex .hex-at, ' +
            '#inspector p, #inspector dt, #inspector dd, #inspector h3')]
            .map((element) => [element.className || element.tagName, getComputedStyle(element).color,
              ground(element)]);
      });
      for (const [what, colour, background] of pairs) {
        const ratio = contrast(colour, background);
        assert.ok(ratio >= 4.5, say(`${what} in ${scheme}: ${colour} on ${background}, ` +
            `${ratio.toFixed(2)}:1`));
      }
      if (scheme === 'dark') {
        await on.screenshot({path: join(arg.out, `screenshot-inspector-dark${phone ? '-phone' : ''}.png`)});
      }
    }
    await on.emulateMediaFeatures([]);
    const wide = await on.evaluate(() => ({
      page: document.documentElement.scrollWidth > innerWidth,
      inspector: document.querySelector('#inspector').scrollWidth >
          document.querySelector('#inspector').clientWidth}));
    assert.deepEqual(wide, {page: false, inspector: false}, say('no sideways scroll'));

    // A damaged song opens at its fault, in the program's words; its text opens as any other.
    await on.$$eval('button.file', (buttons) => buttons[1].click());
    const damaged = runProgram(arg.tobrel, join(arg.songs, 'malformed.zek'), OPTION_SETS[0]);
    const fault = await inspected(on);
    const [, faultAt] = /at offset (\d+)$/.exec(damaged.err.trim());
    assert.deepEqual(
        [fault.open, fault.name, fault.what, offsetOf(fault.offset), fault.fault, fault.marked],
        [true, 'The damage', damaged.err.trim().replace(/^malformed\.zek: /, ''), Number(faultAt),
          [Number(faultAt)], []], say(JSON.stringify(fault)));
    await clickPiece(on, 'mml-command', 'T120');
    assert.equal((await inspected(on)).name, 'tempo', say('a piece of the damaged song'));
    await on.$$eval('button.file', (buttons) => buttons[0].click());
    assert.equal((await inspected(on)).open, false, say('closed for the song that converted'));
    // The inspector brought the text up to the top of the screen; the page is left as it was.
    await on.evaluate(() => window.scrollTo(0, 0));
    checks++;
  }

  // What a reader meets, on a fresh page: items are checked in the order a first visit takes.
  async function checkReading(on, label) {
    const phone = label === 'phone';
    const say = (what) => `${label}: ${what}`;
    const words = (selector) =>
      on.$eval(selector, (e) => e.textContent.replace(/\s+/g, ' ').trim());
    // What the page is for, under its title.
    assert.equal(await words('#intro'), 'A .zek file is a compiled song; this page gives back ' +
        'its MML text, for you to read, copy or download.', say('the intro'));
    // The width's hint and "More about these options" say what the program does.
    for (const selector of ['#columns-hint', '#options-more']) {
      assert.match(await words(selector), WIDTH_RULE, say(selector));
      assert.doesNotMatch(await words(selector), /negative/, say(selector));
    }

    // Dropping files is offered only where there is something to drag them with.
    assert.equal(await on.$eval('#drop-hint', (hint) => hint.checkVisibility()), !phone,
        say('the offer to drop files'));

    // The demo song, without picking a file; on a phone its text is brought into view.
    await on.click('#demo');
    await on.waitForSelector('#viewer-name ::-p-text(demo.zek)');
    await settled(on);
    if (phone) await textInView(on, say('after the demo'));
    const demo = runProgram(arg.tobrel, arg.demo, OPTION_SETS[0]);
    assert.equal((await viewer(on)).pane, asShown(demo.out), say('the demo'));
    assert.ok(server.requests.includes('/demo.zek'), say('the demo comes with the page'));

    // The same file again is its entry, which is shown; another file of that name is not.
    const selectedIndex = () => on.$$eval('button.file',
        (buttons) => buttons.findIndex((button) => button.getAttribute('aria-current') === 'true'));
    await drop('demo.zek', [...readFileSync(join(arg.songs, 'malformed.zek'))], on);
    await on.waitForFunction(() => document.querySelectorAll('button.file').length === 2);
    await settled(on);
    const demoAgain = () => drop('demo.zek', [...readFileSync(arg.demo)], on);
    for (const again of [() => on.click('#demo'), demoAgain]) {
      await on.$$eval('button.file', (buttons) => buttons[1].click());
      assert.equal(await selectedIndex(), 1);
      await again();
      await on.waitForFunction(() =>
        document.querySelector('button.file').getAttribute('aria-current') === 'true');
      assert.deepEqual((await entries(on)).map((e) => `${e.name} ${e.status}`),
          ['demo.zek converted', 'demo.zek malformed'], say('one entry for the same file'));
      assert.equal((await viewer(on)).pane, asShown(demo.out), say('the entry shown again'));
    }

    // The colours: every piece of the demo's text in its kind, the legend naming every kind,
    // and each kind readable on the pane in light and in dark.
    const pieces = await on.$$eval('#pane [class^="mml-"]',
        (spans) => spans.map((span) => [span.className, span.textContent]));
    for (const [kind, text] of pieces) {
      assert.match(text, PIECE_KINDS[kind] ?? /^$/, say(`${JSON.stringify(text)} as ${kind}`));
    }
    for (const [kind, text] of DEMO_PIECES) {
      assert.ok(pieces.some(([k, t]) => k === kind && t === text), say(`${text} as ${kind}`));
    }
    const plain = await on.evaluate(() => {
      const pane = document.querySelector('#pane');
      const walker = document.createTreeWalker(pane, NodeFilter.SHOW_TEXT);
      let text = '';
      for (let node; (node = walker.nextNode());) {
        if (!node.parentElement.className.startsWith('mml-')) text += node.data;
      }
      return text;
    });
    assert.match(plain, /^\s*$/, say('only spaces and line ends are left plain'));
    const legend =
        await on.$$eval('#legend [class^="mml-"]', (spans) => spans.map((e) => e.className));
    assert.deepEqual([...new Set(legend)].sort(), [...new Set(pieces.map(([k]) => k))].sort(),
        say('the legend'));
    const backgrounds = [];
    for (const scheme of ['light', 'dark']) {
      await on.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
      const seen = await on.evaluate(() => {
        const pane = document.querySelector('#pane');
        const colours = {text: getComputedStyle(pane).color};
        for (const span of pane.querySelectorAll('[class^="mml-"]')) {
          colours[span.className] = getComputedStyle(span).color;
        }
        return {background: getComputedStyle(pane).backgroundColor, colours};
      });
      backgrounds.push(seen.background);
      for (const [kind, colour] of Object.entries(seen.colours)) {
        const ratio = contrast(colour, seen.background);
        assert.ok(ratio >= 4.5, say(`${kind} in ${scheme}: ${colour} on ${seen.background}, ` +
            `${ratio.toFixed(2)}:1`));
      }
      if (scheme === 'dark' && !phone) {
        await on.screenshot({path: join(arg.out, 'screenshot-dark.png')});
      }
    }
    assert.notEqual(backgrounds[0], backgrounds[1], say('the dark scheme is another'));
    await on.emulateMediaFeatures([]);

    await checkInspector(on, label);

    // Colour changes none of the text: what is selected, copied and downloaded is the program's.
    const selection = await on.evaluate(() => {
      const range = getSelection();
      range.selectAllChildren(document.querySelector('#pane'));
      const text = range.toString();
      range.removeAllRanges();
      return text;
    });
    assert.equal(selection.replace(/\n*$/, ''), asShown(demo.out).replace(/\n*$/, ''),
        say('the selection'));
    await on.click('#copy');
    await on.waitForSelector('#action-note ::-p-text(Copied.)');
    assert.equal(await on.evaluate(() => navigator.clipboard.readText()), asShown(demo.out),
        say('the copy'));
    const file = await download('#download', on);
    assert.ok(file.name === 'demo.mml' && file.bytes.equals(demo.out), say('the download'));

    // Long lines wrap on screen by default on a phone only; a wrapped line's rows after the
    // first are indented, and neither the page nor the pane is wider than the screen.
    assert.equal(await on.$eval('#wrap', (box) => box.checked), phone, say('wrap by default'));
    if (!phone) await on.click('#wrap');
    const widePath = join(arg.songs, 'wide.zek');
    await drop('wide.zek', [...readFileSync(widePath)], on);
    await on.waitForSelector('#viewer-name ::-p-text(wide.zek)');
    await typeColumns('200', 0, on);
    await settled(on);
    const wrapped = await lineRows(on);
    const [first, ...later] = wrapped.lefts;
    assert.ok(later.length > 0 && later.every((left) => left > first + 10),
        say(`a long line in rows indented after the first: ${wrapped.lefts}`));
    assert.deepEqual([wrapped.pageWider, wrapped.paneWider], [false, false],
        say('no sideways scroll'));
    await on.click('#wrap');
    assert.equal((await lineRows(on)).lefts.length, 1, say('unwrapped, a line is one row'));
    await on.click('#wrap');
    const long = runProgram(arg.tobrel, widePath, {columns: '200', ticks: false});
    await on.click('#copy');
    await on.waitForSelector('#action-note ::-p-text(Copied.)');
    assert.equal(await on.evaluate(() => navigator.clipboard.readText()), asShown(long.out),
        say('the copy of wrapped lines'));
    assert.ok((await download('#download', on)).bytes.equals(long.out), say('the download'));
    await typeColumns('78', 0, on);
    await settled(on);
    if (!phone) await on.click('#wrap');

    // The options stay in reach, with the page scrolled to its end.
    const reach = await on.evaluate(() => {
      window.scrollTo(0, document.documentElement.scrollHeight);
      return {scrolled: window.scrollY, fields: ['#columns', '#ticks'].map((id) => {
        const field = document.querySelector(id);
        const box = field.getBoundingClientRect();
        const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        return {id, hit: hit === field, top: box.top, bottom: box.bottom, height: innerHeight};
      })};
    });
    assert.ok(reach.scrolled > 0, say('the page scrolls'));
    for (const field of reach.fields) {
      assert.ok(field.hit && field.top >= 0 && field.bottom <= field.height,
          say(`in reach: ${JSON.stringify(field)}`));
    }

    // The list of blocks brings each to the top of the pane, all 255 parts of the wide song.
    const wide = runProgram(arg.tobrel, widePath, OPTION_SETS[0]);
    assert.equal((await viewer(on)).pane, asShown(wide.out), say('the wide song'));
    const labels =
        await on.$$eval('#blocks option', (options) => options.map((o) => o.textContent));
    assert.equal(labels.length, 256, say('the blocks'));
    assert.deepEqual([0, 1, 42, 192, 202, 255].map((i) => labels[i]), ['Titles', 'Part A',
      'Part j', 'Part 192 (letter: byte 0)', 'Part 202 (letter: byte 10)', 'Part ?'], say('names'));
    const starts = wideStarts(wide.out);
    for (const index of [41, 100, 191, 201, 223, 240, 0]) {
      await on.select('#blocks', String(index + 1));
      const top = await topLine(on);
      assert.ok(top.start === starts[index] && Math.abs(top.below) < 2,
          say(`part ${index + 1} at the top: ${JSON.stringify(top)}, not ${starts[index]}`));
      // Coloured once in sight.
      await on.waitForFunction(() => {
        const box = document.querySelector('#pane').getBoundingClientRect();
        const piece = document.elementFromPoint(box.left + 20, box.top + 20).closest('.chunk');
        return piece?.querySelector('[class^="mml-"]');
      }, {timeout: 5000});
    }

    // Scrolled by the reader, "Go to" names the part at the top.
    const followed = await on.evaluate(async (start) => {
      const pane = document.querySelector('#pane');
      let seen = 0;
      const piece = [...pane.children].find((p) => (seen += p.textContent.length) > start);
      // Once the page has stopped bringing the last block chosen to the top.
      for (let frame = 0; frame < 10; frame++) await new Promise(requestAnimationFrame);
      pane.scrollTop = piece.offsetTop + 5;
      for (let frame = 0; frame < 3; frame++) await new Promise(requestAnimationFrame);
      return document.querySelector('#blocks').selectedOptions[0].textContent;
    }, starts[100]);
    assert.equal(followed, labels[101], say('"Go to" follows the pane'));

    // The marks follow the inspector into text out of sight: after a piece of the last part and
    // then the first title are picked, the last part shows no mark of the first pick.
    const pickAtTop = async (kind) => {
      await topLine(on);
      const span = await on.evaluateHandle((kind) => {
        const box = document.querySelector('#pane').getBoundingClientRect();
        const chunk = document.elementFromPoint(box.left + 20, box.top + 20).closest('.chunk');
        return [...chunk.querySelectorAll(`.${kind}`)].find((element) =>
          element.getBoundingClientRect().top >= box.top);
      }, kind);
      await span.click();
    };
    const marksInSight = () => on.evaluate(() => {
      const box = document.querySelector('#pane').getBoundingClientRect();
      return [...document.querySelectorAll('#pane .marked')].filter((span) => {
        const {top, bottom} = span.getBoundingClientRect();
        return bottom > box.top && top < box.bottom;
      }).map((span) => span.textContent);
    });
    await on.select('#blocks', '255');
    await pickAtTop('mml-note');
    assert.ok((await marksInSight()).length > 0, say('the note picked is marked'));
    await on.select('#blocks', '0');
    await pickAtTop('mml-title');
    await on.select('#blocks', '255');
    await topLine(on);
    assert.deepEqual(await marksInSight(), [], say('no mark left of the note picked before'));
    await on.click('#inspector-close');

    // A text cut at the page's limit says one thing of it everywhere; "Download all" names a
    // damaged text and a cut one so.
    const huge = await checkCutText(on);
    const zipped = unzip((await download('#download-all', on)).bytes);
    const inZip = [['demo.mml', arg.demo], ['demo (damaged).mml', 'malformed.zek'],
      ['wide.mml', 'wide.zek']];
    assert.deepEqual([...zipped.keys()], [...inZip.map(([name]) => name), 'too_large (cut).mml'],
        say('the zip\'s names'));
    for (const [name, song] of inZip) {
      const expected = runProgram(arg.tobrel, resolve(arg.songs, song), {columns: '0', ticks: true});
      assert.ok(zipped.get(name).equals(expected.out), say(`${name} in the zip`));
    }
    assert.ok(zipped.get('too_large (cut).mml').equals(huge.start),
        say('the zip holds the page\'s first 256 MiB of the cut text'));
    checks++;
  }

  await browser.defaultBrowserContext().overridePermissions(
      server.origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  for (const [label, viewport] of [['desktop', {width: 1280, height: 900}],
    ['phone', {width: 390, height: 844, isMobile: true, hasTouch: true}]]) {
    const fresh = await openPage(viewport);
    await checkReading(fresh, label);
    await fresh.close();
  }

  // The page links the licence, which the site carries, and the zip library's.
  const licences = await page.$$eval('footer a', (links) => links.map((link) => link.href));
  assert.deepEqual(licences, [`${server.origin}/LICENSE.txt`, `${server.origin}/fflate-LICENSE.txt`]);
  const fetched = await page.evaluate((urls) => Promise.all(urls.map(async (url) => {
    const response = await fetch(url);
    return {type: response.headers.get('content-type'), text: await response.text()};
  })), licences);
  assert.deepEqual(fetched[0], {type: 'text/plain; charset=utf-8',
    text: readFileSync(arg.license, 'utf8')}, 'the licence');
  assert.match(fetched[1].text, /^MIT License/, 'the zip library\'s licence');

  // Opened from disk, where browsers run none of its modules, the page says how to serve it and
  // offers no control that would do nothing.
  const fromDisk = await browser.newPage();
  await fromDisk.goto(pathToFileURL(join(arg.site, 'index.html')).href);
  const onDisk = await fromDisk.evaluate(() => ({
    notice: document.querySelector('#from-file').checkVisibility(),
    words: document.querySelector('#from-file').textContent.replace(/\s+/g, ' '),
    controls: [...document.querySelectorAll('button, input, select, label')]
        .filter((control) => control.checkVisibility()).map((control) => control.textContent),
  }));
  assert.ok(onDisk.notice, 'the page says it must be served');
  assert.match(onDisk.words, /must be served.*python3 -m http\.server 8000.*http:\/\/localhost:8000\//);
  assert.deepEqual(onDisk.controls, [], 'no control on a page opened from disk');
  await fromDisk.close();
  checks++;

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

  // Files dropped on the page are added and converted like picked ones, under their own names;
  // the demo dropped again under its own name is the entry already there.
  const demoBytes = [...readFileSync(arg.demo)];
  for (const name of ['dropped.zek', 'demo.zek', 'DEMO.zek']) await drop(name, demoBytes);
  await page.waitForFunction(() => document.querySelectorAll('button.file').length === 8);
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
  const inZip = [['demo.mml', arg.demo], ['malformed (damaged).mml', 'malformed.zek'],
    ['shift_jis_title.mml', 'shift_jis_title.zek'], ['heavy.mml', 'heavy.zek'],
    ['dropped.mml', arg.demo], ['DEMO (2).mml', arg.demo]];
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
  await page.waitForFunction(() => document.querySelectorAll('button.file').length === 8);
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
  for (const name of ['late.zek', 'DEMO.zek', 'dropped.zek']) {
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

  // On a phone the text is below the list: picking files brings the first one's text into view,
  // and so does tapping a file in the list.
  const phone = await openPage({width: 390, height: 844, isMobile: true, hasTouch: true});
  const [phoneChooser] =
      await Promise.all([phone.waitForFileChooser(), phone.click('label[for=pick]')]);
  await phoneChooser.accept(SONGS);
  await phone.waitForFunction(() => document.querySelectorAll('button.file').length === 6 &&
                                  document.querySelectorAll('[data-status="converting"]').length === 0,
      {timeout: 120_000});
  await textInView(phone, 'after picking files');
  await phone.evaluate(() => window.scrollTo(0, 0));
  const viewerTop = () => phone.$eval('#viewer', (element) => element.getBoundingClientRect().top);
  assert.ok(await viewerTop() > 844, `the text starts below the screen: ${await viewerTop()}`);
  await (await phone.$('button.file')).tap();
  await textInView(phone, 'after the tap');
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
  // The whole page in one screen, so that the pane's text, drawn only where it is in sight, shows.
  const height = await phone.evaluate(() => document.documentElement.scrollHeight);
  await phone.setViewport({...phone.viewport(), height});
  await phone.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => requestAnimationFrame(resolve));
  }));
  await phone.screenshot({path: join(arg.out, 'screenshot-narrow.png')});
  await phone.close();
  checks++;

  // The copy button puts the whole text, as shown, on the clipboard.
  await page.click('#copy');
  await page.waitForSelector('#action-note ::-p-text(Copied.)');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), demo.shown.pane);


  const unexpected =
      server.requests.filter((path) => !/^\/(|[\w.-]+\.(html|css|js|mjs|txt)|demo\.zek)$/.test(path));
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
