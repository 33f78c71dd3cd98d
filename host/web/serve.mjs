// SPDX-License-Identifier: MIT
// Serves the built page on localhost. Pages under / are cross-origin
// isolated (the two headers that let a page share memory with worker
// threads); the same files under /plain/ are not, for the one-thread build.
//
//   node host/web/serve.mjs DIR [--port N]   (port 0: any free port)
// Prints "serving http://127.0.0.1:PORT/" once it listens. A request whose
// path cannot be decoded is answered 400, and the server goes on.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const args = process.argv.slice(2);
const dir = args[0];
let port = 8016;
for (let i = 1; i < args.length; i++) if (args[i] === '--port') port = Number(args[++i]);
if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
  console.error('usage: serve.mjs DIR [--port N]');
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
};
const root = normalize(dir);

// The path of a request, decoded; null when it is no path (a lone %, a
// % before something that is no hexadecimal pair, bytes that are no UTF-8).
function requestPath(url) {
  try {
    return decodeURIComponent(new URL(url, 'http://x').pathname);
  } catch {
    return null;
  }
}

const server = createServer(async (req, res) => {
  let path = requestPath(req.url);
  if (path === null || path.includes('\0')) {
    res.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request\n');
    return;
  }
  let isolated = true;
  if (path === '/plain' || path.startsWith('/plain/')) {
    isolated = false;
    path = path.slice(6) || '/';
  }
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) {
    res.writeHead(403).end();
    return;
  }
  let body;
  try {
    body = await readFile(file);
  } catch {
    res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    return;
  }
  const headers = {
    'Content-Type': types[extname(file)] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
  };
  if (isolated) {
    headers['Cross-Origin-Opener-Policy'] = 'same-origin';
    headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
  }
  if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
    body = gzipSync(body, { level: 9 });
    headers['Content-Encoding'] = 'gzip';
  }
  headers['Content-Length'] = body.length;
  res.writeHead(200, headers);
  res.end(req.method === 'HEAD' ? undefined : body);
});
server.on('error', (e) => {
  if (e.code === 'EADDRINUSE')
    console.error(`serve.mjs: port ${port} is taken (something else listens on 127.0.0.1:${port}); ` +
                  'choose another with --port N');
  else
    console.error(`serve.mjs: ${e.message}`);
  process.exit(1);
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
});
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => server.close(() => process.exit(0)));
