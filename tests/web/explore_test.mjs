// SPDX-License-Identifier: MIT
// The explorer page in a real browser (Debian's chromium, headless, driven
// by playwright-core): it loads with its tiles, a wheel and a drag move a
// pane and its address, a changed address is followed without a reload,
// tiles of either pane equal the native commands' pictures of their
// rectangles pixel for pixel, a click on the atlas chooses (h, p) for the
// phase pane, the command lines make posters, and the page's own thread
// never blocks for a long task while the panes render, at 4096 x 4096 too.
// With the circle colouring the circle's and the target set's points are
// dragged into the address and its tiles; the scale bars are round lengths
// of the panes' pixels; the orbit told under the pointer is the command's
// pixel there.
// Beside a native server (zorpinex serve, or a stand-in where it does not
// yet answer /serve.json) the tiles are the server's and the same pixels;
// "Save PNG" gives the render command's file from either; a phone's pinch
// and drag move the panes, stacked. It prints the speeds it measured.
//
//   node explore_test.mjs --binary build/zorpinex --page build-web/page
// Exit status 0 passed, 1 failed, 77 skipped (the reason in one line).
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const args = Object.fromEntries(
  process.argv.slice(2).reduce((a, v, i, all) => (v.startsWith('--') ? [...a, [v.slice(2), all[i + 1]]] : a), []));
const binary = resolve(args.binary || join(root, 'build/zorpinex'));
const pageDir = resolve(args.page || join(root, 'build-web/page'));

function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(77);
}
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

function findChromium() {
  if (process.env.CHROMIUM) return existsSync(process.env.CHROMIUM) ? process.env.CHROMIUM : null;
  for (const d of (process.env.PATH || '').split(delimiter))
    for (const n of ['chromium', 'chromium-browser'])
      if (d && existsSync(join(d, n))) return join(d, n);
  return null;
}
const chromiumPath = findChromium();
if (!chromiumPath) skip('no chromium on PATH (Debian package chromium; or set CHROMIUM)');
if (!existsSync(join(pageDir, 'explore.html'))) skip(`no explorer in ${pageDir} (scripts/web.sh --build-only)`);
if (!existsSync(binary)) skip(`no native program at ${binary}`);
let chromium;
try {
  ({ chromium } = await import(join(here, 'node_modules/playwright-core/index.mjs')));
} catch {
  skip('playwright-core is not installed (npm ci in tests/web)');
}

const work = mkdtempSync(join(tmpdir(), 'zx-explore-'));
// A server and its address, once it prints it; each stopped by its own id.
const servers = [];
const started = (command, args) => new Promise((ok, fail) => {
  const proc = spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(proc);
  let out = '';
  proc.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/(http:\/\/\S+)/);
    if (m) ok({ proc, base: m[1].replace(/\/$/, '') });
  });
  proc.on('exit', (c) => fail(new Error(`${command} ended with status ${c}`)));
});
const base = (await started(process.execPath, [join(root, 'host/web/serve.mjs'), pageDir, '--port', '0'])).base;
// The native server: the program's own when it answers /serve.json.
let nativeBase;
{
  const real = await started(binary, ['serve', '--port', '0', '--root', pageDir]).catch(() => null);
  const answers = real && (await fetch(real.base + '/serve.json').catch(() => null));
  if (answers && answers.ok) {
    nativeBase = { base: real.base, what: 'zorpinex serve' };
  } else {
    if (real) real.proc.kill('SIGTERM');
    const standin = await started(process.execPath,
      [join(here, 'native_standin.mjs'), '--binary', binary, '--page', pageDir]);
    nativeBase = { base: standin.base, what: 'a stand-in running the commands' };
  }
}
let browser;
try {
  browser = await chromium.launch({ executablePath: chromiumPath,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update'] });
} catch (e) {
  server.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
  skip(`chromium does not start: ${e.message.split('\n')[0]}`);
}

// Every long task of the page's own thread, from its first script on.
const longTasks = () => {
  window.__longTasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__longTasks.push({ start: e.startTime, ms: e.duration });
  }).observe({ type: 'longtask', buffered: true });
};

const waitFor = (page, fn, arg, ms = 60000) => page.waitForFunction(fn, arg, { timeout: ms });
// Every tile in view of both panes sharp (or beyond the plane's ranges).
const settled = (page) => waitFor(page, () => {
  const x = window.zxExplore;
  if (!x || !x.ready || x.pending) return false;
  const tiles = [...document.querySelectorAll('canvas.zx-tile')];
  return tiles.length > 0 && tiles.every((c) => c.dataset.side === '256' || c.dataset.side === 'outside');
}, null, 120000);
// The spans from an action to its tiles being sharp, in the page's clock:
// no long task may start in one (reading pixels for the checks, between
// them, is the test's own work).
const renders = [];
const now = (page) => page.evaluate(() => performance.now());
async function rendering(page, what, action) {
  const t0 = await now(page);
  await action();
  await settled(page);
  renders.push({ what, from: t0, to: await now(page) });
}
const state = (page) => page.evaluate(() => ({ hash: location.hash, ...window.zxExplore.state }));

const pngPixels = (page, bytes) => page.evaluate(async (b64) => {
  const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
  const bmp = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  const c = new OffscreenCanvas(bmp.width, bmp.height);
  const x = c.getContext('2d');
  x.drawImage(bmp, 0, 0);
  return { w: bmp.width, h: bmp.height, data: Array.from(x.getImageData(0, 0, bmp.width, bmp.height).data) };
}, bytes.toString('base64'));
// Pixels of a and b differ; from column `left` on.
function samePixels(a, b, left = 0) {
  if (a.w !== b.w || a.h !== b.h) return `size ${a.w}x${a.h}, want ${b.w}x${b.h}`;
  let bad = 0, first = '';
  for (let i = 0; i < a.data.length; i += 4)
    if ((i / 4) % a.w >= left &&
        (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]))
      if (++bad === 1) first = ` first at (${(i / 4) % a.w}, ${Math.floor(i / 4 / a.w)})`;
  return bad ? `${bad} pixels differ,${first}` : '';
}

// A sharp tile of the pane (the first one whose tile coordinates pass
// pick) with its pixels, rectangle and parameters.
const tileOf = (page, plane, pick) => page.evaluate(([plane, pick]) => {
  const ok = new Function('z', 'x', 'y', `return ${pick};`);
  const c = [...document.querySelectorAll(`#${plane} canvas.zx-tile[data-side="256"]`)]
    .find((t) => ok(+t.dataset.z, +t.dataset.x, +t.dataset.y));
  if (!c) return null;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
  return { z: +c.dataset.z, x: +c.dataset.x, y: +c.dataset.y, rect: JSON.parse(c.dataset.rect), source: c.dataset.source,
    query: c.dataset.query, pixels: { w: c.width, h: c.height, data: Array.from(d.data) } };
}, [plane, pick]);

// The native command's picture of the tile's rectangle, at 256 x 256;
// wider: of the rectangle one pixel wider to the left, at 257 x 256.
let made = 0;
function nativeTile(plane, tile, wider = false) {
  const out = join(work, `${plane}-${++made}.png`);
  const opts = [];
  for (const item of tile.query.split('&').filter(Boolean)) {
    const [n, v] = item.split('=').map(decodeURIComponent);
    if (n === 'overlay') opts.push(...(v === 'yes' ? ['--overlay'] : []));
    else opts.push(`--${n}`, v);
  }
  const rect = { ...tile.rect };
  if (wider) Object.assign(rect, { xcorner: rect.xcorner - rect.xside / 256, xside: rect.xside + rect.xside / 256 });
  for (const [n, v] of Object.entries(rect)) opts.push(`--${n}`, String(v));
  const run = spawnSync(binary, [plane === 'atlas' ? 'atlas' : 'render', ...opts,
    '--size', wider ? '257x256' : '256x256', '-o', out]);
  if (run.status !== 0) throw new Error(`${plane} command failed: ${run.stderr}`);
  return readFileSync(out);
}
async function tileEqualsNative(page, plane, pick, what) {
  const tile = await tileOf(page, plane, pick);
  if (!tile) {
    check(false, `${what}: a sharp ${plane} tile in view`);
    return null;
  }
  const own = await pngPixels(page, nativeTile(plane, tile));
  if (plane === 'atlas') {
    const diff = samePixels(tile.pixels, own);
    check(diff === '', `${what}: atlas tile ${tile.z}/${tile.x}/${tile.y} from the ${tile.source} equals ` +
      `the command's picture ${diff}`);
    return tile;
  }
  // A phase tile is the picture of its rectangle but for the left column,
  // which is not black: the picture one column wider to the left, cropped.
  const wide = await pngPixels(page, nativeTile(plane, tile, true));
  const cropped = { w: 256, h: wide.h, data: wide.data.filter((_, i) => Math.floor(i / 4) % wide.w !== 0) };
  const diff = samePixels(tile.pixels, cropped), ownDiff = samePixels(tile.pixels, own, 1);
  // At home the left columns show colours, where a picture's is black.
  const seam = !what.endsWith('home') ||
    tile.pixels.data.some((v, i) => i % 4 !== 3 && Math.floor(i / 4) % 256 === 0 && v !== 0);
  check(diff === '' && ownDiff === '' && seam, `${what}: phase tile ${tile.z}/${tile.x}/${tile.y} from the ` +
    `${tile.source} equals the command's picture one column wider, cropped ${diff}, and of its own rectangle ` +
    `but for its left column ${ownDiff}${seam ? '' : ', which is all black'}`);
  return tile;
}

// Size, text chunks and pixels of PNG files, by Python's zlib.
function pngSummary(file) {
  const run = spawnSync('/usr/bin/python3', [join(here, 'pngsummary.py'), file]);
  if (run.status !== 0) throw new Error(`pngsummary.py: ${run.stderr}`);
  return JSON.parse(run.stdout);
}
// "Save PNG" of the phase pane, and of the atlas pane, equal the commands'
// files of the command lines the page shows: pixels and parameter text.
async function savesEqualCommands(page, what, from) {
  for (const [button, i] of [['#save', 0], ['#save-atlas', 1]]) {
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 120000 }), page.click(button)]);
    const saved = pngSummary(await download.path());
    const line = (await page.evaluate(() => window.zxExplore.commands))[i];
    const words = line.match(/'[^']*'|\S+/g).map((w) => w.replace(/^'|'$/g, ''));
    const out = join(work, `saved-${++made}.png`);
    const run = spawnSync(binary, [...words.slice(1, -1), out]);
    const ours = run.status === 0 ? pngSummary(out) : null;
    const how = await page.evaluate(() => window.zxExplore.saved);
    check(ours && how.from === from && download.suggestedFilename() === `${how.plane}.png` &&
      JSON.stringify(saved) === JSON.stringify(ours),
    `${what}: ${button.slice(1)} (${how.from}, ${saved.width}x${saved.height}, ${saved.text.length} text chunks) ` +
      `is the file of "${line.slice(0, 50)}..."${ours ? '' : ` (${run.stderr})`}`);
  }
}

// Colour indices of a PNG at [column, row] pairs, read by Python's zlib
// (rows unfiltered, as the program writes indexed pictures; any other
// filter is refused rather than misread).
const kIndicesAt = `
import json, struct, sys, zlib
data, at, idat = open(sys.argv[1], 'rb').read(), 8, b''
while at < len(data):
    (n,) = struct.unpack('>I', data[at:at + 4])
    kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        assert (depth, colour) == (8, 3), 'not 8-bit indexed'
    if kind == b'IDAT':
        idat += body
    at += 12 + n
raw = zlib.decompress(idat)
out = []
for c, r in json.loads(sys.argv[2]):
    row = raw[r * (width + 1):(r + 1) * (width + 1)]
    assert row[0] == 0, f'row {r} has filter {row[0]}'
    out.append(row[1 + c])
print(json.dumps(out))
`;
function indicesAt(png, pairs) {
  const file = join(work, `indices-${++made}.png`);
  writeFileSync(file, png);
  const run = spawnSync('/usr/bin/python3', ['-c', kIndicesAt, file, JSON.stringify(pairs)]);
  if (run.status !== 0) throw new Error(`reading indices: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

const mapCentre = (page, id) => page.evaluate((id) => {
  const r = document.getElementById(id).getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
}, id);

const figures = [];
async function scenario(path) {
  renders.length = 0;
  const context = await browser.newContext({ viewport: { width: 1200, height: 700 }, acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.addInitScript(longTasks);
  await rendering(page, `${path}: loading`, async () => {
    await page.goto(base + path);
    await waitFor(page, () => window.zxExplore && window.zxExplore.ready);
  });
  renders[renders.length - 1].from = 0;
  figures.push(`first sharp screen of the default view (${path}, tiles from the page): ` +
    `${Math.round(renders[renders.length - 1].to)} ms`);
  let s = await state(page);
  check(s.hash.startsWith('#explore?xcorner=0&xside=6&ycorner=0&yside=4.5&h=0.739&p=0.739&') &&
    s.hash.includes('&hmin=0&hmax=1&pmin=0&pmax=1&') && s.hash.endsWith('&show=zones&overlay=no'),
  `${path}: loads at home with the whole state in the address`);
  await tileEqualsNative(page, 'phase', 'x >= 0 && y >= 0 && x < 2 ** z && y < 2 ** z', `${path} home`);
  if (path.startsWith('/plain/')) {
    check(errors.length === 0, `${path}: no page errors ${errors.join('; ')}`);
    await context.close();
    return;
  }

  // A wheel over the phase pane zooms it in; a drag pans it.
  const pc = await mapCentre(page, 'phase');
  await page.mouse.move(pc.x, pc.y);
  let moves = await page.evaluate(() => window.zxExplore.moves);
  await rendering(page, 'the wheel', async () => {
    await page.mouse.wheel(0, -240);
    await waitFor(page, (m) => window.zxExplore.moves > m, moves);
  });
  const zoomed = await state(page);
  check(Number(zoomed.phase.xside) < 6 && zoomed.hash !== s.hash && zoomed.hash.includes(`xside=${zoomed.phase.xside}&`),
    `a wheel zooms the phase pane in (xside ${zoomed.phase.xside}) and the address follows`);
  moves = await page.evaluate(() => window.zxExplore.moves);
  await rendering(page, 'the drag', async () => {
    await page.mouse.move(pc.x, pc.y);
    await page.mouse.down();
    await page.mouse.move(pc.x - 60, pc.y + 40, { steps: 6 });
    await page.mouse.up();
    await waitFor(page, (m) => window.zxExplore.moves > m, moves);
  });
  const dragged = await state(page);
  const dx = Number(dragged.phase.xcorner) - Number(zoomed.phase.xcorner);
  const dy = Number(dragged.phase.ycorner) - Number(zoomed.phase.ycorner);
  check(dx > 0 && dy > 0 && Math.abs(Number(dragged.phase.xside) - Number(zoomed.phase.xside)) < 1e-9 &&
    dragged.hash.includes(`xcorner=${dragged.phase.xcorner}&`),
  `a drag pans the phase pane (by ${dx.toFixed(4)}, ${dy.toFixed(4)}) and the address follows`);
  check(dragged.atlas.hmin === '0' && dragged.atlas.hmax === '1', 'the atlas pane stays where it was');
  await tileEqualsNative(page, 'phase', 'true', 'zoomed in');

  // An address changed by hand is followed, without a reload.
  await page.evaluate(() => { window.__sameDocument = true; });
  const follows = await page.evaluate(() => window.zxExplore.follows);
  await rendering(page, 'the changed address', async () => {
    await page.evaluate(() => {
      location.hash = '#explore?xcorner=1&xside=2&ycorner=1&yside=1.5&h=0.5&p=0.3&palette=c&show=period&hmin=0.25&hmax=0.75';
    });
    await waitFor(page, (f) => window.zxExplore.follows > f, follows);
  });
  s = await state(page);
  const view = await page.evaluate(() => ({ same: window.__sameDocument === true,
    palette: document.getElementById('palette').value, show: document.getElementById('show').value }));
  check(view.same && s.phase.h === '0.5' && s.phase.p === '0.3' && s.phase.xcorner === '1' &&
    s.atlas.hmin === '0.25' && view.palette === 'c' && view.show === 'period',
  'a changed address is followed without a reload: (h, p), the rectangles and the controls');
  const followed = await tileEqualsNative(page, 'phase', 'true', 'followed');
  check(followed && /(^|&)h=0\.5&p=0\.3(&|$)/.test(followed.query) && /palette=c/.test(followed.query),
    'the phase tiles are those of the address\'s (h, p) and palette');
  await tileEqualsNative(page, 'atlas', 'true', 'followed');
  await page.evaluate(() => { location.hash = '#explore?hh=1'; });
  await waitFor(page, () => window.zxExplore.error !== null);
  const bad = await page.evaluate(() => document.getElementById('status').textContent);
  check(bad.includes("unknown name 'hh'") && (await state(page)).phase.h === '0.5',
    `a bad address says why in one line and changes nothing ("${bad}")`);

  // Where doubles run out of digits the zoom stops, says so, and its tiles
  // are still the command's pictures.
  const deep = await page.evaluate(() => window.zxExplore.follows);
  await rendering(page, 'the deepest zoom', async () => {
    await page.evaluate(() => {
      location.hash = '#explore?xcorner=1.25&xside=1e-13&ycorner=0.75&yside=1e-13&h=0.5&p=0.3';
    });
    await waitFor(page, (f) => window.zxExplore.follows > f, deep);
  });
  const noted = await page.evaluate(() => !document.getElementById('phase-note').hidden &&
    document.querySelector('#phase .leaflet-control-zoom-in').classList.contains('leaflet-disabled'));
  const deepTile = await tileEqualsNative(page, 'phase', 'true', 'deepest zoom');
  check(noted && deepTile && deepTile.z >= 30, `the zoom stops at ${deepTile && deepTile.z} and says why`);

  // A click on the atlas chooses (h, p): the cross goes there, the address
  // says it, and the phase pane's tiles are computed for it.
  const ac = await mapCentre(page, 'atlas');
  const at = { x: ac.x - ac.w / 8, y: ac.y + ac.h / 8 };
  await rendering(page, 'the click', async () => {
    await page.mouse.click(at.x, at.y);
    await waitFor(page, () => window.zxExplore.state.phase.h !== '0.5');
  });
  s = await state(page);
  const cross = await page.evaluate(() => {
    const r = document.querySelector('.zx-marker').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  const h = Number(s.phase.h), p = Number(s.phase.p);
  check(Math.abs(cross.x - at.x) < 2 && Math.abs(cross.y - at.y) < 2 && h > 0.25 && h < 0.5 && p > 0 && p < 1 &&
    s.hash.includes(`&h=${s.phase.h}&p=${s.phase.p}&`),
  `a click on the atlas chooses (h, p) = (${s.phase.h}, ${s.phase.p}) and the address says it` +
    ` (cross at ${cross.x}, ${cross.y}; clicked at ${at.x}, ${at.y})`);
  const chosen = await tileEqualsNative(page, 'phase', 'true', 'chosen');
  check(chosen && chosen.query.includes(`h=${s.phase.h}&p=${s.phase.p}&`), 'the phase tiles are those of the chosen (h, p)');

  // The command lines make the two panes as posters.
  const lines = await page.evaluate(() => window.zxExplore.commands);
  for (const [i, name] of [[0, 'render'], [1, 'atlas']]) {
    const words = lines[i].match(/'[^']*'|\S+/g).map((w) => w.replace(/^'|'$/g, ''));
    const out = join(work, `poster-${name}.png`);
    const ok = words[0] === 'zorpinex' && words[1] === name;
    const run = spawnSync(binary, [...words.slice(1, -1), out]);
    const size = words[words.indexOf('--size') + 1];
    const png = run.status === 0 ? await pngPixels(page, readFileSync(out)) : null;
    check(ok && png && `${png.w}x${png.h}` === size, `the ${name} command line makes a ${size} poster (${lines[i].slice(0, 60)}...)`);
  }

  await savesEqualCommands(page, 'made in the page', 'page');

  // The overlay on the atlas pane is the atlas command's --overlay.
  await rendering(page, 'the overlay', async () => {
    await page.click('#overlay');
    await waitFor(page, () => window.zxExplore.state.atlas.overlay === 'yes');
  });
  const over = await tileEqualsNative(page, 'atlas', 'true', 'with the overlay');
  check(over && /overlay=yes/.test(over.query) && (await state(page)).hash.endsWith('&overlay=yes'),
    'the overlay is in the atlas tiles\' query and the address');

  await phaseTools(page);

  const long = (await page.evaluate(() => window.__longTasks))
    .map((t) => ({ ...t, during: renders.find((r) => t.start >= r.from && t.start <= r.to) }))
    .filter((t) => t.during);
  check(long.length === 0, `no long task on the page's thread while the panes rendered (${renders.length} spans, ` +
    `${Math.round(renders.reduce((a, r) => a + r.to - r.from, 0))} ms)` +
    long.map((t) => ` ${Math.round(t.ms)} ms in ${t.during.what}`).join(','));
  check(errors.length === 0, `no page errors ${errors.join('; ')}`);
  await context.close();
}

// The phase pane's tools: the circle's and the target set's points, shown
// with the circle colouring and dragged into the address; the scale bars
// of both panes; the pointer's pixel's orbit, told as its tile shows it.
async function phaseTools(page) {
  const go = async (what, hash) => {
    const f = await page.evaluate(() => window.zxExplore.follows);
    await rendering(page, what, async () => {
      await page.evaluate((h) => { location.hash = h; }, hash);
      await waitFor(page, (n) => window.zxExplore.follows > n, f);
    });
  };
  const home = '#explore?xcorner=0&xside=6&ycorner=0&yside=4.5&h=0.739&p=0.739&hmin=0&hmax=1&pmin=0&pmax=1';
  const shown = () => page.evaluate(() => ['ic', 'ts'].filter((n) => document.querySelector(`.zx-point-${n}`)));
  await go('home, zmag', home);
  const none = await shown();
  await go('the circle colouring', `${home}&coloring=circle&icx=1.5&icy=0.5&tsr=0`);
  const circleOnly = await shown();
  check(none.length === 0 && circleOnly.join() === 'ic',
    `the points show with the circle colouring, the target set's only with a radius (${none}; ${circleOnly})`);
  await pointerAgrees(page, 'the circle', [[-0.3, 0.3], [-0.05, 0.05], [0.1, 0.25], [0.3, -0.2]]);

  // A point dragged: the address takes its place when the drag ends, and
  // the tiles are those of it. Leaflet's drag starts where the first move
  // ends, so the point is dropped a step short of the pointer.
  const pointAt = (n) => page.evaluate((n) => {
    const r = document.querySelector(`.zx-point-${n}`).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, n);
  const drag = async (name, by) => {
    const was = await state(page);
    const box = await pointAt(name);
    let dropped;
    await rendering(page, `the ${name} point dragged`, async () => {
      await page.mouse.move(box.x, box.y);
      await page.mouse.down();
      await page.mouse.move(box.x + by.x, box.y + by.y, { steps: 5 });
      dropped = await pointAt(name);
      await page.mouse.up();
      await waitFor(page, ([n, v]) => window.zxExplore.state.phase[n + 'x'] !== v, [name, was.phase[name + 'x']]);
    });
    return { was, now: await state(page), dropped, box };
  };
  let { was, now, dropped, box } = await drag('ic', { x: 40, y: -30 });
  const to = await pointAt('ic');
  const moved = [Number(now.phase.icx) - Number(was.phase.icx), Number(now.phase.icy) - Number(was.phase.icy)];
  check(Math.abs(to.x - dropped.x) < 1 && Math.abs(to.y - dropped.y) < 1 && to.x - box.x > 25 && box.y - to.y > 18 &&
    moved[0] > 0 && moved[1] > 0 && Math.abs(moved[0] / moved[1] - (to.x - box.x) / (box.y - to.y)) < 0.1 &&
    now.hash.includes(`&icx=${now.phase.icx}&icy=${now.phase.icy}&`),
  `the circle's point dragged by (${to.x - box.x}, ${to.y - box.y}) pixels moves icx, icy by ` +
    `(${moved.map((v) => v.toFixed(3))}) in the address, and stays where it was dropped`);
  const dragged = await tileEqualsNative(page, 'phase', 'true', 'the circle\'s point dragged');
  check(dragged && dragged.query.includes(`icx=${now.phase.icx}&icy=${now.phase.icy}&`),
    'the phase tiles are those of the dragged point');
  ({ now } = await drag('ic', { x: (await mapCentre(page, 'phase')).w / 2, y: 0 }));
  const where = await page.evaluate(() => {
    const r = document.querySelector('.zx-point-ic').getBoundingClientRect();
    return r.left + r.width / 2;
  });
  const three = (await mapCentre(page, 'phase')).x;  // x = 3 at home
  check(now.phase.icx === '3' && Math.abs(where - three) < 2 && now.hash.includes('&icx=3&'),
    `a point dragged past 3 is put at 3, as the render command corrects it (icx ${now.phase.icx}, at ${where} of ${three})`);
  await go('the target set', `${home}&coloring=circle&icx=1.5&icy=0.5&tsx=1.8&tsy=2.2&tsr=0.2`);
  ({ was, now } = await drag('ts', { x: -30, y: 20 }));
  const target = await tileEqualsNative(page, 'phase', 'true', 'the target set\'s point dragged');
  check((await shown()).join() === 'ic,ts' && Number(now.phase.tsx) < 1.8 && Number(now.phase.tsy) < 2.2 &&
    target && target.query.includes(`tsx=${now.phase.tsx}&tsy=${now.phase.tsy}&tsr=0.2&`),
  `the target set's point dragged moves tsx, tsy to ${now.phase.tsx}, ${now.phase.tsy} and its tiles`);

  // The scale bars: a round length in the plane's units, as long as that
  // many pixels of the pane, and another after a zoom.
  const bars = () => page.evaluate(() => ['phase', 'atlas'].map((id) => {
    const b = document.querySelector(`#${id} .zx-scale-bar`);
    return { text: b.textContent, width: b.getBoundingClientRect().width,
      pane: document.getElementById(id).getBoundingClientRect().width };
  }));
  const round = (t) => /^[125](0*|\.0*)$|^0\.0*[125]$|^[125]e-\d+$/.test(t);
  const consistent = (bar, across) => Math.abs(Number(bar.text) / bar.width - across / bar.pane) < 0.02 * across / bar.pane;
  // The view's own width comes with the address a zoom writes.
  const zoomIn = (id) => rendering(page, `a zoom of the ${id} for the scale`, async () => {
    const m = await page.evaluate(() => window.zxExplore.moves);
    await page.click(`#${id} .leaflet-control-zoom-in`);
    await waitFor(page, (n) => window.zxExplore.moves > n, m);
  });
  await zoomIn('phase');
  await zoomIn('atlas');
  const before = await bars();
  const first = await state(page);
  await zoomIn('phase');
  const after = await bars();
  const s = await state(page);
  check(before.concat(after).every((b) => round(b.text)) && before[0].text !== after[0].text &&
    consistent(before[0], Number(first.phase.xside)) && consistent(after[0], Number(s.phase.xside)) &&
    consistent(after[1], Number(s.atlas.hmax) - Number(s.atlas.hmin)),
  `the scale bars are round lengths of their pixels (phase ${before[0].text} in ${before[0].width} px, zoomed ` +
    `${after[0].text} in ${after[0].width} px; atlas ${after[1].text} in ${after[1].width} px)`);

  await pointerAgrees(page, 'the target set', [[-0.4, 0.35], [-0.1, 0.3], [0.15, -0.05], [0.33, 0.38], [0.42, -0.3]]);
}

// Under the pointer on the phase pane: its pixel's orbit, told, whose
// colour index is the render command's pixel there.
async function pointerAgrees(page, what, fractions) {
  const pc = await mapCentre(page, 'phase');
  const iterations = Number((await state(page)).phase.iterations);
  const seen = [];
  for (const [fx, fy] of fractions) {
    await page.evaluate(() => { window.zxExplore.at = undefined; });
    await page.mouse.move(pc.x + fx * pc.w, pc.y + fy * pc.h);
    await waitFor(page, () => window.zxExplore.at !== undefined, null, 5000);
    seen.push(await page.evaluate(() => ({ ...window.zxExplore.at, text: document.getElementById('phase-at').textContent })));
  }
  const bad = [];
  for (const at of seen) {
    const [index] = indicesAt(nativeTile('phase', at.tile, true), [[at.column + 1, at.row]]);
    const told = { escapes: `escapes after ${at.n}`, circle: `caught by the circle after ${at.n}`,
      target: `caught by the target set after ${at.n}`, stays: `stays ${at.n}` }[at.kind];
    if (at.error || index !== at.index || !at.text.endsWith(`: ${told}`) ||
        (at.kind === 'escapes' && (at.n >= iterations || at.n % 256 !== index)) || (at.kind === 'stays' && at.n !== iterations))
      bad.push(`${JSON.stringify(at)} where the command's pixel is ${index}`);
  }
  check(seen.length === fractions.length && bad.length === 0, `${what}: the pointer's pixel's orbit agrees with ` +
    `the render command's pixel (${seen.map((a) => `${a.kind} ${a.n}`).join(', ')}) ${bad.join('; ')}`);
}

// Beside the native server: its tiles, its posters, and the speeds of
// either way of computing tiles in one run.
async function withServer() {
  const context = await browser.newContext({ viewport: { width: 1200, height: 700 }, acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const t0 = Date.now();
  await page.goto(nativeBase.base + '/explore.html');
  await waitFor(page, () => window.zxExplore && window.zxExplore.ready);
  await settled(page);
  figures.push(`first sharp screen of the default view (tiles from ${nativeBase.what}): ${Date.now() - t0} ms`);
  // Tiles beyond the server's grid (above the default picture) are the page's.
  const sources = await page.evaluate(() => [...document.querySelectorAll('canvas.zx-tile')]
    .filter((c) => c.dataset.side === '256').map((c) => `${c.dataset.source}${c.dataset.server ? '' : ' beyond'}`));
  const count = (what) => sources.filter((s) => s === what).length;
  check(await page.evaluate(() => window.zxExplore.engine) === 'native' && count('native') > 0 &&
    count('native') + count('page beyond') === sources.length,
  `beside ${nativeBase.what} every tile in its grid is the server's (${count('native')} of ${sources.length})`);
  await tileEqualsNative(page, 'phase', 'true', 'beside the server, at home');
  await pointerAgrees(page, 'beside the server', [[-0.2, 0.1], [0.05, -0.1], [0.3, 0.3]]);
  await tileEqualsNative(page, 'atlas', 'true', 'beside the server');
  await savesEqualCommands(page, 'beside the server', 'native');

  // Frames while zooming: the wheel, in and out, for two seconds.
  const pc = await mapCentre(page, 'phase');
  await page.mouse.move(pc.x, pc.y);
  await page.evaluate(() => {
    window.__frames = 0;
    const count = () => { window.__frames++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
  const z0 = Date.now();
  for (let i = 0; i < 20; i++) {
    await page.mouse.wheel(0, i < 10 ? -120 : 120);
    await page.waitForTimeout(100);
  }
  const frames = await page.evaluate(() => window.__frames);
  figures.push(`frames per second while zooming (wheel, 2 s): ${(frames / ((Date.now() - z0) / 1000)).toFixed(0)}`);

  const workers = await page.evaluate(() => window.zxExplore.workers);
  const speed = (from, palette, size) => page.evaluate(([f, p, n]) => window.zxExplore.speed(f, 3, p, n),
    [from, palette, size]);
  const rates = [[`${nativeBase.what}`, await speed('native', 'b', 0)],
    [`the page, ${workers} workers`, await speed('page', 'c', workers)],
    ['the page, one worker', await speed('page', 'd', 1)]];
  for (const [what, r] of rates) figures.push(`phase tiles per second (zoom 3's 64 tiles) from ${what}: ${r.toFixed(1)}`);
  check(errors.length === 0, `beside the server: no page errors ${errors.join('; ')}`);
  await context.close();
}

// A phone: the panes stacked, a pinch zooms and a finger pans, and the
// address follows; the program's page puts its panel below the screen.
async function phone() {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(base + '/plain/explore.html');
  await waitFor(page, () => window.zxExplore && window.zxExplore.ready);
  await settled(page);
  const boxes = await page.evaluate(() => ['atlas', 'phase'].map((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, width: r.width };
  }));
  check(boxes[0].bottom <= boxes[1].top && boxes.every((b) => b.width > 300),
    `on a phone the panes stack (${boxes.map((b) => `${Math.round(b.width)} wide at ${Math.round(b.top)}`).join(', ')})`);
  await page.evaluate(() => document.getElementById('phase').scrollIntoView());
  const pc = await mapCentre(page, 'phase');
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const gesture = async (from, to) => {
    const moves = await page.evaluate(() => window.zxExplore.moves);
    await touch('touchStart', from);
    for (let k = 1; k <= 8; k++) {
      await touch('touchMove', from.map((p, i) => ({ x: p.x + ((to[i].x - p.x) * k) / 8, y: p.y + ((to[i].y - p.y) * k) / 8 })));
      await page.waitForTimeout(30);
    }
    await touch('touchEnd', []);
    await waitFor(page, (m) => window.zxExplore.moves > m, moves);
    return state(page);
  };
  const before = await state(page);
  const pinched = await gesture([{ x: pc.x - 20, y: pc.y }, { x: pc.x + 20, y: pc.y }],
    [{ x: pc.x - 90, y: pc.y }, { x: pc.x + 90, y: pc.y }]);
  check(Number(pinched.phase.xside) < Number(before.phase.xside) / 1.5 && pinched.hash !== before.hash,
    `a pinch zooms the phase pane in (xside ${before.phase.xside} to ${pinched.phase.xside}) and the address follows`);
  const dragged = await gesture([{ x: pc.x, y: pc.y }], [{ x: pc.x - 80, y: pc.y }]);
  check(Number(dragged.phase.xcorner) > Number(pinched.phase.xcorner) && dragged.phase.xside === pinched.phase.xside,
    `a finger pans it (xcorner ${pinched.phase.xcorner} to ${dragged.phase.xcorner})`);
  await settled(page);
  await tileEqualsNative(page, 'phase', 'true', 'on a phone');

  const program = await context.newPage();
  await program.goto(base + '/plain/#idle');
  await waitFor(program, () => window.zxPage && window.zxPage.module);
  const layout = await program.evaluate(() => {
    const s = document.getElementById('stage').getBoundingClientRect();
    const a = document.querySelector('aside').getBoundingClientRect();
    return { stage: s.width, below: a.top >= s.bottom - 1 };
  });
  check(layout.stage === 390 && layout.below,
    `on a phone the program's screen takes the width (${layout.stage} px) and its panel goes below`);
  await context.close();
}

// A window of 4096 x 4096: while its panes render, no long task.
async function big() {
  const context = await browser.newContext({ viewport: { width: 4096, height: 4096 } });
  const page = await context.newPage();
  await page.addInitScript(longTasks);
  await page.goto(base + '/explore.html');
  await waitFor(page, () => window.zxExplore && window.zxExplore.ready);
  await settled(page);
  const count = await page.evaluate(() => document.querySelectorAll('canvas.zx-tile').length);
  const long = (await page.evaluate(() => window.__longTasks)).filter((t) => t.ms > 50);
  check(long.length === 0, `a 4096 x 4096 window renders its ${count} tiles without a long task` +
    long.map((t) => ` ${Math.round(t.ms)} ms at ${Math.round(t.start)}`).join(','));
  await context.close();
}

try {
  await scenario('/explore.html');
  await scenario('/plain/explore.html');
  await withServer();
  await phone();
  await big();
} catch (e) {
  console.log(`FAIL ${e.message.split('\n')[0]}`);
  failures++;
} finally {
  await browser.close();
  for (const proc of servers) proc.kill('SIGTERM');
  rmSync(work, { recursive: true, force: true });
}
for (const f of figures) console.log(`figure: ${f}`);
console.log(failures ? `${failures} checks failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
