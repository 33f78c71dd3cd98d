// SPDX-License-Identifier: MIT
// One worker of the explorer's pool: computes one tile at a time with the
// engine's WebAssembly build (zxtiles), compiled once by the page and
// handed over, and sends back its RGBA pixels (or those of its left column
// alone); or a whole picture, sent back as its PNG file.
'use strict';

importScripts('zxtiles.js', 'pngwrite.js');

let ready = null;  // the module, once instantiated
let out = 0;       // room for the largest tile

async function picture(M, m) {
  const fn = m.plane === 'atlas' ? 'zx_atlas_picture' : 'zx_phase_picture';
  const text = JSON.parse(M.ccall('zx_picture_text', 'string', ['number', 'string', 'number', 'number'],
    [m.plane === 'atlas' ? 1 : 0, m.query, m.width, m.height]));
  if (!text) return { status: 1 };
  const indices = M._malloc(m.width * m.height);
  const rgb = M._malloc(768);
  try {
    if (!indices || !rgb) return { status: 3 };
    const status = M.ccall(fn, 'number', ['string', 'number', 'number', 'number', 'number'],
      [m.query, m.width, m.height, indices, rgb]);
    if (status !== 0) return { status };
    const png = await zxPng.write(m.width, m.height, M.HEAPU8.slice(indices, indices + m.width * m.height),
      M.HEAPU8.slice(rgb, rgb + 768), text);
    return { status, png };
  } finally {
    M._free(indices);
    M._free(rgb);
  }
}

self.onmessage = async (e) => {
  const m = e.data;
  if (m.module) {
    ready = zxTilesModule({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(m.module, imports).then((instance) => done(instance, m.module));
        return {};
      },
    }).then((M) => {
      out = M._malloc(256 * 256 * 4);
      return M;
    });
    return;
  }
  const M = await ready;
  const t0 = performance.now();
  if (m.width) {
    const r = await picture(M, m);
    self.postMessage({ id: m.id, status: r.status, ms: performance.now() - t0, png: r.png },
      r.png ? [r.png.buffer] : []);
    return;
  }
  const fn = m.plane === 'atlas' ? 'zx_atlas_tile' : m.edge ? 'zx_phase_edge' : 'zx_phase_tile';
  const status = M.ccall(fn, 'number', ['string', 'number', 'number', 'number', 'number', 'number', 'number'],
    [m.query, ...m.rect, m.side, out]);
  const ms = performance.now() - t0;
  if (status !== 0) {
    self.postMessage({ id: m.id, status, ms });
    return;
  }
  const pixels = M.HEAPU8.slice(out, out + (m.edge ? 1 : m.side) * m.side * 4);
  self.postMessage({ id: m.id, status, ms, pixels }, [pixels.buffer]);
};
