// SPDX-License-Identifier: MIT
// The renderer in the browser against the native renderer, in one run.
//
// Case c of bench_render (1280 x 1024, 2048 iterations, invariant circle
// and target set): the native bench_render measures the plain loop and the
// native renderer, then the web page computes the same picture in Debian's
// chromium on one thread and on all threads (the cross-origin isolated
// page) and on one thread in the page without isolation. Rates are the
// native run's reference steps per second; each browser figure is the best
// of three. Also: how often the page presents while the program renders a
// 1280 x 1024 picture, and how soon the page shows its first screen.
//
//   node bench/web_bench.mjs [--bench build/bench/bench_render] [--page build-web/page]
import { spawn, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const argv = process.argv.slice(2);
const opt = (name, dflt) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : dflt);
const benchBin = resolve(opt('--bench', join(root, 'build/bench/bench_render')));
const pageDir = resolve(opt('--page', join(root, 'build-web/page')));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
for (const [what, path] of [['bench_render', benchBin], ['the web build', join(pageDir, 'index.html')],
  ['chromium', chromiumPath]])
  if (!existsSync(path)) { console.error(`web_bench: no ${what} at ${path}`); process.exit(2); }
const { chromium } = await import(join(root, 'tests/web/node_modules/playwright-core/index.mjs'));

// The native figures.
const nat = spawnSync(benchBin, ['--cases', 'c', '--reps', '3'], { encoding: 'utf8' });
if (nat.status !== 0) { console.error(nat.stdout + nat.stderr); process.exit(1); }
const num = (re) => Number((nat.stdout.match(re) || [])[1]);
const steps = num(/([\d.e+]+) reference steps/);
const plain = num(/plain loop, 1 thread\s+([\d.e+]+)/);
const native1 = num(/\n\s+\w+\s+1 thread\s+([\d.e+]+)/);
const nativeAll = num(/\n\s+\w+\s+(?:\d+) threads\s+([\d.e+]+) steps\/s\s+x/);
const threadsNative = num(/(\d+) threads for "all"/);

const server = spawn(process.execPath, [join(root, 'host/web/serve.mjs'), pageDir, '--port', '0'],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((ok) => {
  let out = '';
  server.stdout.on('data', (d) => { out += d; const m = out.match(/serving (\S+)/); if (m) ok(m[1]); });
});
const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--disable-gpu', '--disable-quic',
  '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'] });
const rows = [];
try {
  for (const [path, label] of [['', 'isolated'], ['plain/', 'not isolated']]) {
    const page = await browser.newPage();
    await page.goto(base + path + '#idle');
    await page.waitForFunction(() => window.zxPage && window.zxPage.module);
    const all = await page.evaluate(() => window.zxPage.module._zx_threads());
    for (const threads of label === 'isolated' ? [1, all] : [1]) {
      const s = await page.evaluate((n) => {
        let best = 1e9;
        for (let k = 0; k < 3; k++) best = Math.min(best, window.zxPage.module._zx_bench_case_c(n));
        return best;
      }, threads);
      rows.push({ label, threads, rate: steps / s, seconds: s });
    }
    await page.close();
  }

  // Presenting while the program renders: mode 107h, 2048 iterations, Z-mag.
  const page = await browser.newPage();
  const t0 = Date.now();
  await page.goto(base);
  await page.waitForFunction(() => window.zxPage && window.zxPage.firstFrameMs !== null);
  const firstFrame = Date.now() - t0;
  await page.evaluate(() => {
    window.__frames = [];
    const orig = window.zxPage.module.zxShow;
    window.__showMs = 0;
    window.zxPage.module.zxShow = (...a) => { const t = performance.now(); window.__frames.push(t); orig(...a); window.__showMs += performance.now() - t; };
  });
  const keys = ['x', 'x', 'e', 'a', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter',
    '2', '0', '4', '8', 'Enter', 'a', 'a'];
  for (const k of keys) {
    await page.waitForFunction(() => window.zxPage.waiting);
    const seq = await page.evaluate(() => window.zxPage.waitSeq);
    await page.keyboard.press(k);
    if (k !== 'a' || keys.indexOf(k) < 15) await page.waitForFunction((q) => window.zxPage.waitSeq > q || window.zxPage.pictures > 0, seq);
  }
  const start = await page.evaluate(() => { window.__draws0 = window.zxPage.draws; return performance.now(); });
  await page.waitForFunction(() => window.zxPage.pictureDone, null, { timeout: 120000 });
  const shown = await page.evaluate((t) => {
    // The updates while the columns come, not the chord after them.
    const f = window.__frames.filter((x) => x >= t);
    return { draws: window.zxPage.draws - window.__draws0, n: f.length,
      ms: f.length > 1 ? f[f.length - 1] - f[0] : 0, gap: f.reduce((g, x, i) => Math.max(g, i ? x - f[i - 1] : 0), 0) };
  }, start);
  await page.close();

  // A linked picture: load to the picture on the canvas.
  const viewer = await browser.newPage();
  const v0 = Date.now();
  await viewer.goto(base + '#view?size=640x480');
  await viewer.waitForFunction(() => window.zxPage && window.zxPage.viewMs !== null);
  const viewMs = Date.now() - v0;
  await viewer.close();

  console.log(`case c: ${steps.toExponential(3)} reference steps; native: plain loop ${plain.toExponential(3)} steps/s, ` +
    `renderer 1 thread ${native1.toExponential(3)}, ${threadsNative} threads ${nativeAll.toExponential(3)}`);
  console.log('browser                        steps/s     / plain loop  / native 1 thread  / native all threads');
  for (const r of rows)
    console.log(`  ${r.label.padEnd(13)} ${String(r.threads).padStart(2)} thread${r.threads > 1 ? 's' : ' '}  ` +
      `${r.rate.toExponential(3)}   x${(r.rate / plain).toFixed(2).padStart(6)}     ` +
      `x${(r.rate / native1).toFixed(2).padStart(6)}          x${(r.rate / nativeAll).toFixed(2).padStart(6)}`);
  console.log(`a 1280 x 1024 picture drawn by the program: ${shown.n} screen updates in ${Math.round(shown.ms)} ms ` +
    `(${shown.ms ? Math.round((shown.n - 1) / shown.ms * 1000) : 0} a second, longest gap ${Math.round(shown.gap)} ms)`);
  console.log(`page load to its first screen ${firstFrame} ms; to a linked 640 x 480 picture ${viewMs} ms`);
} finally {
  await browser.close();
  server.kill('SIGTERM');
}
