// SPDX-License-Identifier: MIT
// The web page in a real browser (Debian's chromium, headless, driven by
// playwright-core; nothing downloads a browser). For the threaded build
// (cross-origin isolated page) and the one-thread build, it types the
// default example's keys and checks against a headless run of the native
// program with the same script: the picture's pixels, the saved GIF byte
// for byte, a tone starting on the save, the farewell text at Esc; F12's
// PNG; then the picture's link (in the explorer) and "run again"; at a
// phone's size the panel goes below the screen (explore_test.mjs).
//
//   node browser_test.mjs --binary build/zorpinex --page build-web/page
// Exit status 0 passed, 1 failed, 77 skipped (the reason in one line).
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const args = Object.fromEntries(
  process.argv.slice(2).reduce((a, v, i, all) => (v.startsWith('--') ? [...a, [v.slice(2), all[i + 1]]] : a), []));
const binary = resolve(args.binary || join(root, 'build/zorpinex'));
const pageDir = resolve(args.page || join(root, 'build-web/page'));
const keysFile = join(root, 'examples/default-picture.keys');

function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(77);
}
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// Chromium from PATH or $CHROMIUM, never one of the test tool's own.
function findChromium() {
  if (process.env.CHROMIUM) return existsSync(process.env.CHROMIUM) ? process.env.CHROMIUM : null;
  for (const d of (process.env.PATH || '').split(delimiter))
    for (const n of ['chromium', 'chromium-browser'])
      if (d && existsSync(join(d, n))) return join(d, n);
  return null;
}
const chromiumPath = findChromium();
if (!chromiumPath) skip('no chromium on PATH (Debian package chromium; or set CHROMIUM)');
if (!existsSync(join(pageDir, 'index.html'))) skip(`no web build in ${pageDir} (scripts/web.sh --build-only)`);
if (!existsSync(binary)) skip(`no native program at ${binary}`);
let chromium;
try {
  ({ chromium } = await import(join(here, 'node_modules/playwright-core/index.mjs')));
} catch {
  skip('playwright-core is not installed (npm ci in tests/web)');
}

// The key script, as the page is to be typed: keys and the snap's place.
function scriptTokens(text) {
  const names = { Enter: 'Enter', Tab: 'Tab', Esc: 'Escape' };
  const out = [];
  for (const line of text.split('\n')) {
    const body = line.replace(/#.*/, '');
    for (const m of body.matchAll(/<([^>]+)>|(\S)/g)) {
      if (m[2]) out.push({ key: m[2] });
      else if (m[1].startsWith('snap ')) out.push({ snap: m[1].slice(5).trim() });
      else if (names[m[1]]) out.push({ key: names[m[1]] });
      else throw new Error(`key ${m[1]} is not typed by this test`);
    }
  }
  return out;
}
const tokens = scriptTokens(readFileSync(keysFile, 'utf8'));

// The headless run: its snap, its GIF and its farewell text.
const work = mkdtempSync(join(tmpdir(), 'zx-web-'));
const headless = spawnSync(binary, ['--headless', '--keys', keysFile], { cwd: work });
if (headless.status !== 0) {
  console.log(`FAIL headless run: status ${headless.status}: ${headless.stderr}`);
  process.exit(1);
}
const snapName = tokens.find((t) => t.snap).snap;
const snapPng = readFileSync(join(work, snapName));
const savedGif = readFileSync(join(work, 'zorpin01.gif'));
const farewell = headless.stdout.toString();

// The page's server, stopped by its process id at the end.
const server = spawn(process.execPath, [join(root, 'host/web/serve.mjs'), pageDir, '--port', '0'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((ok, fail) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/serving (\S+)/);
    if (m) ok(m[1]);
  });
  server.on('exit', (c) => fail(new Error(`server ended with status ${c}`)));
});

const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
const browser = await chromium.launch({ executablePath: chromiumPath, args: flags });

// Records when the speaker's samples turn from silence to sound.
const audioSpy = () => {
  window.__toneStarts = [];
  const Base = window.AudioContext;
  window.AudioContext = class extends Base {
    createScriptProcessor(...a) {
      const node = super.createScriptProcessor(...a);
      let loud = false;
      Object.defineProperty(node, 'onaudioprocess', {
        set(handler) {
          node.addEventListener('audioprocess', (e) => {
            handler(e);
            const now = e.outputBuffer.getChannelData(0).some((v) => v !== 0);
            if (now && !loud) window.__toneStarts.push(performance.now());
            loud = now;
          });
        },
      });
      return node;
    }
  };
};

// Pixels of the virtual screen canvas, and of a PNG as the browser decodes it.
const canvasPixels = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
  return { w: c.width, h: c.height, data: Array.from(d.data) };
});
const pngPixels = (page, bytes) => page.evaluate(async (b64) => {
  const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
  const bmp = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const c = new OffscreenCanvas(bmp.width, bmp.height);
  const x = c.getContext('2d');
  x.drawImage(bmp, 0, 0);
  return { w: bmp.width, h: bmp.height, data: Array.from(x.getImageData(0, 0, bmp.width, bmp.height).data) };
}, bytes.toString('base64'));
function samePixels(a, b) {
  if (a.w !== b.w || a.h !== b.h) return `size ${a.w}x${a.h}, want ${b.w}x${b.h}`;
  let bad = 0, first = '';
  for (let i = 0; i < a.data.length; i += 4)
    if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2])
      if (++bad === 1) first = ` first at (${(i / 4) % a.w}, ${Math.floor(i / 4 / a.w)})`;
  return bad ? `${bad} pixels differ,${first}` : '';
}

const waitFor = (page, fn, arg, ms = 20000) => page.waitForFunction(fn, arg, { timeout: ms });

// One key for the program, when it waits for one; and until its next wait.
async function typeKey(page, key) {
  await waitFor(page, () => window.zxPage.waiting);
  const seq = await page.evaluate(() => window.zxPage.waitSeq);
  await page.keyboard.press(key);
  await waitFor(page, (s) => window.zxPage.waitSeq > s || window.zxPage.ended, seq, 60000);
}

// Twelve saves in one visit, past the program's nine names: each is
// downloaded and then leaves the page's folder, so the next finds a name.
async function manySaves(page, label) {
  const before = await page.evaluate(() => window.zxPage.saves.length);
  await typeKey(page, 'x');
  await typeKey(page, 'x');
  const names = [];
  for (let k = 0; k < 12; k++) {
    for (const key of ['a', 'a', ...Array(7).fill('Enter'), 'a', 'a']) await typeKey(page, key);
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 30000 }), typeKey(page, 'Tab')]);
    names.push(download.suggestedFilename());
    await typeKey(page, 'x');
    await typeKey(page, 'x');
  }
  const saves = await page.evaluate(() => window.zxPage.saves.length);
  check(names.every((n) => n === 'zorpin01.gif') && saves - before === 12,
    `${label}: twelve saves in a visit are twelve downloads (${names.join(' ')}; ${saves - before} listed)`);
}

async function scenario(path, threaded) {
  const label = threaded ? 'threads' : 'one thread';
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
  await page.addInitScript(audioSpy);
  const t0 = Date.now();
  await page.goto(base.replace(/\/$/, '') + path);
  await waitFor(page, () => window.zxPage && window.zxPage.waiting);
  const loadMs = Date.now() - t0;
  check(await page.evaluate(() => window.zxPage.threaded) === threaded, `${label}: the page chose its build`);
  let pictureSnapChecked = false;
  let tab = null;
  for (const t of tokens) {
    if (t.snap) {
      await waitFor(page, () => window.zxPage.waiting && window.zxPage.pictureDone, null, 60000);
      const diff = samePixels(await canvasPixels(page), await pngPixels(page, snapPng));
      check(diff === '', `${label}: the picture equals the headless snap ${diff}`);
      pictureSnapChecked = true;
      // F12 is the page's: a PNG of the screen, and the program sees no key.
      const seq = await page.evaluate(() => window.zxPage.waitSeq);
      const [shot] = await Promise.all([page.waitForEvent('download', { timeout: 20000 }), page.keyboard.press('F12')]);
      const png = readFileSync(await shot.path());
      const sdiff = samePixels(await pngPixels(page, png), await pngPixels(page, snapPng));
      check(/\.png$/.test(shot.suggestedFilename()) && sdiff === '',
        `${label}: F12 downloads the screen as PNG (${shot.suggestedFilename()}) ${sdiff}`);
      check(await page.evaluate((q) => window.zxPage.waiting && window.zxPage.waitSeq === q, seq),
        `${label}: the program did not see F12`);
      continue;
    }
    await waitFor(page, () => window.zxPage.waiting);
    const seq = await page.evaluate(() => window.zxPage.waitSeq);
    if (t.key === 'Tab') {
      const pressed = await page.evaluate(() => performance.now());
      const [download] = await Promise.all([page.waitForEvent('download', { timeout: 20000 }),
        page.keyboard.press('Tab')]);
      tab = { pressed, name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
    } else {
      await page.keyboard.press(t.key);
    }
    if (t.key !== 'Escape')
      await waitFor(page, (s) => window.zxPage.waitSeq > s || window.zxPage.ended, seq);
  }
  check(pictureSnapChecked, `${label}: the script has a snap of the picture`);
  check(tab && tab.name === 'zorpin01.gif', `${label}: Tab offers zorpin01.gif (${tab && tab.name})`);
  check(tab && Buffer.compare(tab.bytes, savedGif) === 0,
    `${label}: the download is byte for byte the headless run's GIF (${tab && tab.bytes.length} bytes)`);
  const starts = await page.evaluate(() => window.__toneStarts);
  check(tab && starts.some((s) => s > tab.pressed), `${label}: a tone starts on the save`);
  const list = await page.evaluate(() => window.zxPage.saves);
  check(list.length === 1 && list[0] === 'zorpin01.gif', `${label}: the page lists the save`);

  await waitFor(page, () => window.zxPage.ended);
  const end = await page.evaluate(() => ({ status: window.zxPage.status, printed: window.zxPage.printed,
    again: !document.getElementById('again').hidden,
    w: document.getElementById('screen').width, h: document.getElementById('screen').height }));
  check(end.status === 0, `${label}: Esc ends the program with status 0`);
  check(end.printed === farewell, `${label}: the farewell text equals the headless run's`);
  check(end.again && end.w === 720 && end.h === 400, `${label}: the farewell stays on the text screen with "run again"`);

  // The picture's link opens the explorer at that picture; so does a link
  // of the earlier form, #view?...
  const link = await page.evaluate(() => document.getElementById('link').value);
  const query = link.split('#explore?')[1] || '';
  const picture = Object.fromEntries(query.split('&').map((i) => i.split('=').map(decodeURIComponent)));
  const explored = async (address) => {
    const p = await context.newPage();
    await p.goto(address);
    await waitFor(p, () => window.zxExplore && window.zxExplore.ready, null, 30000);
    const r = await p.evaluate(() => ({ state: window.zxExplore.state, url: location.href,
      text: document.getElementById('status').textContent }));
    await p.close();
    return r;
  };
  for (const [what, address] of [['the link', link], ['a #view link', base + 'plain/#view?' + query]]) {
    const r = await explored(address);
    const differ = Object.entries(picture).filter(([n, v]) => n !== 'size' && r.state.phase[n] !== v).map(([n]) => n);
    check(/\/explore\.html#explore\?/.test(r.url) && Object.keys(picture).length > 10 && differ.length === 0,
      `${label}: ${what} (${address.split('#')[1].slice(0, 40)}...) opens the explorer at the picture ${differ.join(' ')}`);
  }
  const bad = await explored(base + 'plain/#view?hh=1');
  check(bad.text.includes("unknown name 'hh'"), `${label}: a bad link says why in one line (${bad.text})`);

  // Whatever a link carries, the explorer says it in one short line.
  const long = (await explored(base + 'plain/#view?h=' + 'a'.repeat(100000))).text;
  check(long.length < 200 && long.includes('(100000 bytes)'), `${label}: a 100 KB value is cut (${long.length} characters)`);
  const capped = (await explored(base + 'plain/#view?xcorner=-99&xside=-1&ycorner=-99&yside=-1&h=2&p=2&iterations=0')).text;
  check(capped.includes('and 2 more values corrected') && !capped.includes('iterations 0'),
    `${label}: seven corrections are five and a count: ${capped}`);

  // Run again: a fresh start at the title.
  const seq = await page.evaluate(() => window.zxPage.waitSeq);
  await page.click('#again');
  await waitFor(page, (s) => window.zxPage.waiting && window.zxPage.waitSeq > s && !window.zxPage.ended, seq);
  check(true, `${label}: "run again" starts the program again`);
  if (!threaded) await manySaves(page, label);
  await context.close();
  return loadMs;
}

let timings = [];
try {
  timings.push(['threads', await scenario('/', true)]);
  timings.push(['one thread', await scenario('/plain/', false)]);
} catch (e) {
  console.log(`FAIL ${e.message.split('\n')[0]}`);
  failures++;
} finally {
  await browser.close();
  server.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
for (const [l, ms] of timings) console.log(`load to the title's key wait (${l}): ${ms} ms`);
console.log(failures ? `${failures} checks failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
