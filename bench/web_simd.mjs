// SPDX-License-Identifier: MIT
// The page's WebAssembly SIMD path against the native SSE2 path, one thread
// each, in one run: both hold two doubles a register, so the fraction is
// what WebAssembly (and node's compiler of it) costs over native code.
//
// The page's tile module (zxtiles, built by scripts/web.sh) computes one
// phase tile under node, as the explorer's workers do; bench_tile computes
// the same tile natively with ZORPINEX_RENDER_PATH=sse2. The pixels must be
// the same (their hashes are compared). The two alternate --rounds times,
// --reps runs each; the fraction is the native best time over the
// WebAssembly best time (the best being the least disturbed on a busy
// machine), printed with the range of the rounds' own fractions.
//
//   node bench/web_simd.mjs [--tiles build-web/page/zxtiles.js] [--native build/bench/bench_tile]
//                           [--side N] [--reps N] [--rounds N] [--query NAME=VALUE&...]
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { performance } from 'node:perf_hooks';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const argv = process.argv.slice(2);
const known = ['--tiles', '--native', '--side', '--reps', '--rounds', '--query'];
for (let i = 0; i < argv.length; i += 2)
  if (!known.includes(argv[i]) || i + 1 >= argv.length) {
    console.error(`web_simd: unknown argument ${argv[i]} (see the top of bench/web_simd.mjs)`);
    process.exit(2);
  }
const opt = (name, dflt) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : dflt);
const tilesJs = resolve(opt('--tiles', join(root, 'build-web/page/zxtiles.js')));
const nativeBin = resolve(opt('--native', join(root, 'build/bench/bench_tile')));
const side = Number(opt('--side', '512'));
const reps = Number(opt('--reps', '3'));
const rounds = Number(opt('--rounds', '5'));
const query = opt('--query', 'iterations=2048&coloring=circle');
for (const [what, path] of [['tile module (scripts/web.sh --build-only)', tilesJs], ['bench_tile', nativeBin]])
  if (!existsSync(path)) { console.error(`web_simd: no ${what} at ${path}`); process.exit(2); }
if (!(side >= 1 && side <= 4096 && reps >= 1 && rounds >= 1)) {
  console.error('web_simd: --side is 1 to 4096, --reps and --rounds at least 1');
  process.exit(2);
}
// The form's rectangle, as bench_tile takes it by default.
const rect = [0, 6, 0, 4.5];

const fnv = (bytes) => {
  let h = 2166136261;
  for (const b of bytes) h = Math.imul(h ^ b, 16777619) >>> 0;
  return h.toString(16).padStart(8, '0');
};

// The WebAssembly handed over as bytes: the module would fetch() it, which
// node's fetch does not do for a file.
const M = await createRequire(import.meta.url)(tilesJs)({ wasmBinary: readFileSync(tilesJs.replace(/\.js$/, '.wasm')) });
const out = M._malloc(side * side * 4);
const wasm = () => {
  let best = Infinity;
  for (let r = 0; r < reps; r++) {
    const t0 = performance.now();
    const status = M.ccall('zx_phase_tile', 'number',
      ['string', 'number', 'number', 'number', 'number', 'number', 'number'], [query, ...rect, side, out]);
    best = Math.min(best, (performance.now() - t0) / 1000);
    if (status !== 0) { console.error(`web_simd: the tile module said ${status} for ${query}`); process.exit(1); }
  }
  return { seconds: best, pixels: fnv(M.HEAPU8.subarray(out, out + side * side * 4)) };
};
const native = () => {
  const r = spawnSync(nativeBin, ['--side', String(side), '--reps', String(reps), '--query', query],
    { encoding: 'utf8', env: { ...process.env, ZORPINEX_RENDER_PATH: 'sse2' } });
  if (r.status !== 0) { console.error(r.stdout + r.stderr); process.exit(1); }
  const field = (name) => (r.stdout.match(new RegExp(`^${name} (\\S+)$`, 'm')) || [])[1];
  return { seconds: Number(field('seconds')), pixels: field('pixels'), path: field('path') };
};

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[s.length >> 1]; };
const fractions = [], nat = [], web = [];
for (let k = 0; k < rounds; k++) {
  const n = native(), w = wasm();
  if (n.pixels !== w.pixels) {
    console.error(`web_simd: the pixels differ (native ${n.pixels}, WebAssembly ${w.pixels})`);
    process.exit(1);
  }
  nat.push(n.seconds);
  web.push(w.seconds);
  fractions.push(n.seconds / w.seconds);
}
console.log(`phase tile ${side}x${side}, ${query}; one thread; ${rounds} rounds of ${reps} runs each; ` +
  `node ${process.version}`);
const bestNat = Math.min(...nat), bestWeb = Math.min(...web);
console.log(`  native sse2            ${bestNat.toFixed(4)} s (median ${median(nat).toFixed(4)} s)`);
console.log(`  WebAssembly simd128    ${bestWeb.toFixed(4)} s (median ${median(web).toFixed(4)} s)`);
const pct = (v) => (100 * v).toFixed(1);
console.log(`  WebAssembly SIMD against native SSE2: ${pct(bestNat / bestWeb)} % ` +
  `(rounds ${pct(Math.min(...fractions))}–${pct(Math.max(...fractions))} %; pixels identical)`);
