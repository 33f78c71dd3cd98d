// SPDX-License-Identifier: MIT
// A stand-in for the native tile server, for a test machine whose
// `zorpinex serve` does not yet answer /serve.json: the page's files, and
// /serve.json, /tile/PLANE/Z/X/Y.png?QUERY and /png/PLANE.png?QUERY&size=WxH
// answered by running `zorpinex render` and `zorpinex atlas` on the
// rectangle asked for. The explorer's reader (zxtiles, under node) tells
// the two planes' names apart.
//
//   node native_standin.mjs --binary build/zorpinex --page build-web/page
// Prints "serving http://127.0.0.1:PORT/" once it listens.
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((a, v, i, all) => (v.startsWith('--') ? [...a, [v.slice(2), all[i + 1]]] : a), []));
const root = resolve(args.page);
const reader = await createRequire(import.meta.url)(join(root, 'zxtiles.js'))(
  { wasmBinary: readFileSync(join(root, 'zxtiles.wasm')) });
const read = (q) => JSON.parse(reader.ccall('zx_explore_read', 'string', ['string'], [q]));
const work = mkdtempSync(join(tmpdir(), 'zx-standin-'));
let made = 0;

const options = (set, skip) => Object.entries(set).filter(([n]) => !skip.includes(n))
  .flatMap(([n, v]) => (n === 'overlay' ? (v === 'yes' ? ['--overlay'] : []) : [`--${n}`, v]));
function run(command, opts) {
  const out = join(work, `${++made}.png`);
  return new Promise((ok, fail) => execFile(args.binary, [command, ...opts, '-o', out], (e, _o, err) => {
    if (e) return fail(new Error(err.split('\n')[0]));
    const bytes = readFileSync(out);
    rmSync(out);
    ok(bytes);
  }));
}

// As the page and the server cut a root into tiles.
function tileOptions(plane, set, z, x, y) {
  const n = 2 ** z;
  const v = Object.fromEntries(Object.entries(set).map(([k, s]) => [k, Number(s)]));
  if (plane === 'phase') {
    const xside = v.xside / n, yside = v.yside / n;
    return ['--xcorner', String(v.xcorner + x * xside), '--xside', String(xside),
      '--ycorner', String(v.ycorner + (n - 1 - y) * yside), '--yside', String(yside)];
  }
  const w = (v.hmax - v.hmin) / n, h = (v.pmax - v.pmin) / n;
  return ['--hmin', String(v.hmin + x * w), '--hmax', String(v.hmin + (x + 1) * w),
    '--pmin', String(v.pmin + (n - 1 - y) * h), '--pmax', String(v.pmin + (n - y) * h)];
}
const rect = { phase: ['xcorner', 'xside', 'ycorner', 'yside'], atlas: ['hmin', 'hmax', 'pmin', 'pmax'] };
const command = { phase: 'render', atlas: 'atlas' };

async function answer(url) {
  const query = url.search.slice(1);
  let m;
  if (url.pathname === '/serve.json') return [200, 'application/json', '{"engine":"native","threads":1,"tile":256}'];
  if ((m = url.pathname.match(/^\/tile\/(phase|atlas)\/(\d+)\/(\d+)\/(\d+)\.png$/))) {
    const s = read(query);
    if (s.error) return [400, 'text/plain', s.error];
    const [plane, z, x, y] = [m[1], +m[2], +m[3], +m[4]];
    const opts = [...options(s[plane], [...rect[plane], 'size']), ...tileOptions(plane, s[plane], z, x, y)];
    // A tile the render command would correct is none the server draws.
    if (plane === 'phase') {
      const items = [];
      for (let i = 0; i < opts.length; i += 2) items.push(`${opts[i].slice(2)}=${encodeURIComponent(opts[i + 1])}`);
      if (read(items.join('&')).notes.length) return [400, 'text/plain', 'outside the plane'];
    }
    return [200, 'image/png', await run(command[plane], [...opts, '--size', '256x256'])];
  }
  if ((m = url.pathname.match(/^\/png\/(phase|atlas)\.png$/))) {
    const size = url.searchParams.get('size');
    const s = read(query.replace(/&size=[^&]*$/, ''));
    if (s.error) return [400, 'text/plain', s.error];
    return [200, 'image/png', await run(command[m[1]], [...options(s[m[1]], ['size']), '--size', size])];
  }
  const path = url.pathname.replace(/^\/plain\//, '/');
  const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  if (!file.startsWith(root + sep)) return [403, 'text/plain', 'no'];
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css' };
  try {
    return [200, types[extname(file)] || 'application/octet-stream', readFileSync(file)];
  } catch {
    return [404, 'text/plain', 'not found'];
  }
}

const server = createServer(async (req, res) => {
  try {
    const [status, type, body] = await answer(new URL(req.url, 'http://x'));
    res.writeHead(status, { 'Content-Type': type }).end(body);
  } catch (e) {
    res.writeHead(500, { 'Content-Type': 'text/plain' }).end(e.message);
  }
});
server.listen(0, '127.0.0.1', () => console.log(`serving http://127.0.0.1:${server.address().port}/`));
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => {
  rmSync(work, { recursive: true, force: true });
  process.exit(0);
});
