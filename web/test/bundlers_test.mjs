// The package where people put it: a page that imports `convert` from "tobrel", built by each
// bundler with its defaults from the package as npm installs it, converts songs in Chromium byte
// for byte as the program does; a call before `ready` says so; the page asks for no file the
// bundle does not hold; and the READMEs' examples type-check under each of TypeScript's module
// resolutions that such projects use.
// Run by run_bundlers_test.sh under `node --test`, with the paths in the environment:
// TOBREL_PROJECT (an npm project holding the bundlers and the package), TOBREL (the program),
// TOBREL_SONGS (the songs of make_web_songs) and TOBREL_DEMO.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {basename, dirname, join} from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import {launchChromium, runProgram, serveFolder} from './browser.mjs';

const env = process.env;
const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const project = env.TOBREL_PROJECT;

// The page's module: what a user writes, and what the test calls in it.
const PAGE_MODULE = `import { convert, ready, version } from "tobrel";

let early;
try {
  convert(new Uint8Array());
  early = "converted";
} catch (error) {
  early = error.message;
}

const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
function toBase64(bytes) {
  let text = "";
  for (let at = 0; at < bytes.length; at += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(text);
}

window.tobrelPage = {
  early,
  async convert(song, options) {
    await ready;
    const { status, text, fault } = convert(fromBase64(song), options);
    return { status, text: toBase64(text), message: fault?.message ?? null, version };
  },
};
`;
const page = (script) => `<!doctype html>
<html><head><meta charset="utf-8"><link rel="icon" href="data:,"><title>tobrel</title></head>
<body>${script}</body></html>
`;

// Each bundler as its documentation shows it: its folder's sources, its command, and the folder
// of the page it builds.
const BUNDLERS = [
  {
    name: 'Vite', files: {'index.html': page('<script type="module" src="./main.js"></script>'),
      'main.js': PAGE_MODULE},
    command: ['vite', 'build'], out: 'dist',
  },
  {
    name: 'webpack', files: {'src/index.js': PAGE_MODULE,
      'dist/index.html': page('<script src="main.js"></script>')},
    command: ['webpack', '--mode', 'production'], out: 'dist',
  },
  {
    name: 'esbuild', files: {'main.js': PAGE_MODULE,
      'dist/index.html': page('<script type="module" src="main.js"></script>')},
    command: ['esbuild', 'main.js', '--bundle', '--format=esm', '--platform=browser',
      '--outfile=dist/main.js'],
    out: 'dist',
  },
  {
    name: 'Rollup', files: {'main.js': PAGE_MODULE,
      'rollup.config.mjs': `import { nodeResolve } from "@rollup/plugin-node-resolve";
export default { input: "main.js", output: { dir: "dist" }, plugins: [nodeResolve({ browser: true })] };
`,
      'dist/index.html': page('<script type="module" src="main.js"></script>')},
    command: ['rollup', '-c'], out: 'dist',
  },
];

const SONGS = [env.TOBREL_DEMO, ...['typical.zek', 'malformed.zek', 'shift_jis_title.zek',
  'zero_letter.zek'].map((name) => join(env.TOBREL_SONGS, name))];
const OPTION_SETS = [{columns: 78, ticks: false}, {columns: 40, ticks: true},
  {columns: 0, ticks: false}];

function run(command, cwd) {
  const done = spawnSync(join(project, 'node_modules', '.bin', command[0]), command.slice(1),
      {cwd, encoding: 'utf8'});
  if (done.error) throw done.error;
  return done;
}

let chromium;
before(async () => {
  chromium = await launchChromium();
});
after(async () => {
  await chromium?.close();
});

for (const bundler of BUNDLERS) {
  test(`${bundler.name}: the page converts as the program does`, async () => {
    const folder = join(project, bundler.name.toLowerCase());
    rmSync(folder, {recursive: true, force: true});
    for (const [name, text] of Object.entries(bundler.files)) {
      mkdirSync(dirname(join(folder, name)), {recursive: true});
      writeFileSync(join(folder, name), text);
    }
    const built = run(bundler.command, folder);
    assert.equal(built.status, 0, `${bundler.command.join(' ')}:\n${built.stdout}${built.stderr}`);

    const server = await serveFolder(join(folder, bundler.out));
    const opened = await chromium.browser.newPage();
    const problems = [];
    opened.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    opened.on('response', (response) => {
      if (!response.ok()) problems.push(`${response.status()} for ${response.url()}`);
    });
    try {
      await opened.goto(`${server.origin}/`);
      await opened.waitForFunction(() => window.tobrelPage !== undefined, {timeout: 60_000});
      assert.match(await opened.evaluate(() => window.tobrelPage.early),
          /^tobrel: the converter is not ready yet: await ready/);
      for (const path of SONGS) {
        const song = readFileSync(path).toString('base64');
        for (const options of OPTION_SETS) {
          const context = `${bundler.name}: ${basename(path)} with ${JSON.stringify(options)}`;
          const got = await opened.evaluate((song, options) =>
            window.tobrelPage.convert(song, options), song, options);
          const want = runProgram(env.TOBREL, path, options);
          assert.ok(Buffer.from(got.text, 'base64').equals(want.out), `${context}: the text`);
          assert.equal(got.status, want.status === 0 ? 'ok' : 'malformed', context);
          assert.equal(got.message === null ? '' : `${basename(path)}: ${got.message}\n`,
              want.err, `${context}: the diagnostic`);
          assert.match(got.version, /^\d+\.\d+\.\d+$/);
        }
      }
      assert.deepEqual(problems, []);
    } finally {
      await opened.close();
      await server.close();
    }
  });
}

// The project has node's declarations (@types/node, which Vite brings); the one name the
// examples take as given is declared here.
const GIVEN = 'declare const songBytes: Uint8Array;\n';
const RESOLUTIONS = [['esnext', 'bundler'], ['node16', 'node16'], ['nodenext', 'nodenext']];

test('the READMEs\' examples type-check under --strict with each module resolution', () => {
  const folder = join(project, 'typescript');
  mkdirSync(folder, {recursive: true});
  writeFileSync(join(folder, 'given.d.ts'), GIVEN);
  const files = [];
  for (const readme of ['README.md', join('web', 'package', 'README.md')]) {
    const text = readFileSync(join(root, readme), 'utf8');
    const blocks = [...text.matchAll(/\n```js\n([\s\S]*?)\n```/g)].map((match) => match[1])
        .filter((block) => block.includes('from "tobrel"'));
    assert.ok(blocks.length > 0, `${readme} holds an example`);
    for (const [i, block] of blocks.entries()) {
      const file = `${basename(dirname(join(root, readme)))}-${i}.mts`;
      writeFileSync(join(folder, file),
          `/// <reference path="./given.d.ts" />\n${block}\nexport {};\n`);
      files.push(file);
    }
  }
  for (const [module, resolution] of RESOLUTIONS) {
    const check = run(['tsc', '--noEmit', '--strict', '--target', 'es2022', '--module', module,
      '--moduleResolution', resolution, ...files], folder);
    assert.equal(check.status, 0, `--moduleResolution ${resolution}: ${check.stdout}`);
  }
});
