// SPDX-License-Identifier: MIT
// The page's server on node alone: paths that cannot be decoded, a port
// that is taken, for the server and for scripts/web.sh.
//   node tests/web/serve_test.mjs SOURCE_DIR
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const root = process.argv[2];
const serve = join(root, 'host/web/serve.mjs');
let failed = 0;
function check(ok, what) {
  if (!ok) {
    console.error(`FAIL: ${what}`);
    failed++;
  }
}

const page = mkdtempSync(join(tmpdir(), 'zx-serve-'));
writeFileSync(join(page, 'index.html'), '<p>page</p>\n');

// The server on a free port; resolves to its port once it listens.
function start(args) {
  const child = spawn(process.execPath, [serve, page, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '', err = '';
  child.stderr.on('data', (d) => (err += d));
  const listening = new Promise((ok, fail) => {
    child.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/serving http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) ok(Number(m[1]));
    });
    child.on('exit', (code) => fail(new Error(`the server ended (${code}): ${err}`)));
  });
  return { child, listening, stderr: () => err };
}

// A request with exactly this path, as curl sends it; its status and body.
function get(port, path) {
  return new Promise((ok, fail) => {
    const req = request({ host: '127.0.0.1', port, path, method: 'GET' }, (res) => {
      let body = '';
      res.on('data', (d) => (body += d));
      res.on('end', () => ok({ status: res.statusCode, body }));
    });
    req.on('error', fail);
    req.end();
  });
}

const server = start(['--port', '0']);
const port = await server.listening;
try {
  for (const path of ['/%', '/a%', '/%zz', '/%E0%A4%A', '/%C3', '/plain/%', '/%00', '/index.html%00'])
    check((await get(port, path)).status === 400, `${path} is not answered 400`);
  const home = await get(port, '/');
  check(home.status === 200 && home.body === '<p>page</p>\n', `after the bad paths / gives ${home.status}`);
  for (const path of ['/%2e%2e/%2e%2e/etc/passwd', '/..%2f..%2f..%2fetc%2fpasswd'])
    check([403, 404].includes((await get(port, path)).status), `${path} reaches out of the page`);
  check((await get(port, '/%69ndex.html')).status === 200, 'an escaped letter is not decoded');

  // A second server on the same port says so, in one line, with the way out.
  const second = spawnSync(process.execPath, [serve, page, '--port', String(port)], { encoding: 'utf8', timeout: 30000 });
  check(second.status === 1, `a second server on the port ends with ${second.status}`);
  check(/^serve\.mjs: port \d+ is taken .*--port N\n$/.test(second.stderr), `a second server says: ${second.stderr}`);

  // web.sh says it before it builds anything or prints an address.
  const web = spawnSync('sh', [join(root, 'scripts/web.sh'), '--port', String(port)],
    { encoding: 'utf8', timeout: 30000, cwd: tmpdir() });
  check(web.status === 1, `web.sh on a taken port ends with ${web.status}`);
  check(web.stdout === '', `web.sh on a taken port prints: ${web.stdout}`);
  check(/^web\.sh: port \d+ is taken .*scripts\/web\.sh --port N\n$/.test(web.stderr), `web.sh says: ${web.stderr}`);
} finally {
  server.child.kill('SIGTERM');
  rmSync(page, { recursive: true, force: true });
}
if (failed) process.exit(1);
console.log('server test passed');
