// SPDX-License-Identifier: MIT
// One worker of the explorer's pool: computes one tile at a time with the
// engine's WebAssembly build (zxtiles), compiled once by the page and
// handed over, and sends back its RGBA pixels.
'use strict';

importScripts('zxtiles.js');

let ready = null;  // the module, once instantiated
let out = 0;       // room for the largest tile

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
  const fn = m.plane === 'atlas' ? 'zx_atlas_tile' : 'zx_phase_tile';
  const t0 = performance.now();
  const status = M.ccall(fn, 'number', ['string', 'number', 'number', 'number', 'number', 'number', 'number'],
    [m.query, ...m.rect, m.side, out]);
  const ms = performance.now() - t0;
  if (status !== 0) {
    self.postMessage({ id: m.id, status, ms });
    return;
  }
  const pixels = M.HEAPU8.slice(out, out + m.side * m.side * 4);
  self.postMessage({ id: m.id, status, ms, pixels }, [pixels.buffer]);
};
