// SPDX-License-Identifier: MIT
// The explorer's tiles: where a tile lies in its plane, and the pool of
// workers that compute them, so that the page's own thread never computes.
//
// A pane's root rectangle is cut at zoom z into 2^z x 2^z tiles, y counted
// from the top. The phase plane's root is xcorner, xside, ycorner, yside
// (ycorner its bottom edge); the atlas's is hmin..hmax by pmin..pmax.
'use strict';

const zxTiles = (() => {
  const kSide = 256;

  // The tile's rectangle, as the numbers its picture is computed from.
  function phaseRect(root, z, x, y) {
    const n = 2 ** z;
    const xside = root.xside / n, yside = root.yside / n;
    return { xcorner: root.xcorner + x * xside, xside, ycorner: root.ycorner + (n - 1 - y) * yside, yside };
  }
  function atlasRect(root, z, x, y) {
    const n = 2 ** z;
    const w = (root.hmax - root.hmin) / n, hgt = (root.pmax - root.pmin) / n;
    return { hmin: root.hmin + x * w, hmax: root.hmin + (x + 1) * w,
      pmin: root.pmin + (n - 1 - y) * hgt, pmax: root.pmin + (n - y) * hgt };
  }
  const first = (job) => job.coarse || job.width || job.edge;
  const rectArgs = (plane, r) => (plane === 'atlas' ? [r.hmin, r.hmax, r.pmin, r.pmax]
    : [r.xcorner, r.xside, r.ycorner, r.yside]);

  // Workers computing one job each; a job waits in the queue (coarse ones
  // and whole pictures first) until one is free. cancel() drops a waiting job; a running atlas
  // job (seconds) ends its worker, which is replaced, while a running phase
  // job (milliseconds) finishes and is thrown away.
  class Pool {
    constructor(module, size) {
      this.module = module;
      this.size = size;
      this.queue = [];
      this.workers = [];
      this.nextId = 1;
      this.computed = 0;
      for (let i = 0; i < size; i++) this.workers.push(this.spawn());
    }
    spawn() {
      const w = { worker: new Worker('tiles-worker.js'), job: null };
      w.worker.postMessage({ module: this.module });
      w.worker.onmessage = (e) => this.finished(w, e.data);
      w.worker.onerror = (e) => {
        e.preventDefault();
        const job = w.job;
        this.replace(w);
        if (job && !job.cancelled) job.reject(new Error(e.message || 'a tile worker failed'));
      };
      return w;
    }
    replace(w) {
      w.worker.terminate();
      const i = this.workers.indexOf(w);
      this.workers[i] = this.spawn();
      this.pump();
    }
    close() {
      for (const w of this.workers) w.worker.terminate();
      this.workers = [];
    }
    get pending() {
      return this.queue.length + this.workers.filter((w) => w.job).length;
    }
    // {plane, query, rect, side, coarse, edge}: resolves to {pixels, side,
    // ms} (edge: a phase tile's left column alone, side pixels),
    // {outside: true}, or null once cancelled. {plane, query, width,
    // height}: a whole picture, resolves to {png} (its file's bytes).
    request(job) {
      const p = new Promise((resolve, reject) => Object.assign(job, { resolve, reject }));
      job.id = this.nextId++;
      job.cancel = () => this.cancel(job);
      this.queue.push(job);
      this.pump();
      job.promise = p;
      return job;
    }
    cancel(job) {
      if (job.done || job.cancelled) return;
      job.cancelled = true;
      job.resolve(null);
      const q = this.queue.indexOf(job);
      if (q >= 0) {
        this.queue.splice(q, 1);
        return;
      }
      const w = this.workers.find((x) => x.job === job);
      if (w && job.plane === 'atlas') this.replace(w);
    }
    pump() {
      for (const w of this.workers) {
        if (w.job || !this.queue.length) continue;
        let best = 0;
        for (let i = 1; i < this.queue.length; i++)
          if (first(this.queue[i]) && !first(this.queue[best])) best = i;
        const job = this.queue.splice(best, 1)[0];
        w.job = job;
        if (job.width) {
          w.worker.postMessage({ id: job.id, plane: job.plane, query: job.query, width: job.width, height: job.height });
          continue;
        }
        w.worker.postMessage({ id: job.id, plane: job.plane, query: job.query,
          rect: rectArgs(job.plane, job.rect), side: job.side, edge: !!job.edge });
      }
    }
    finished(w, m) {
      const job = w.job;
      w.job = null;
      this.pump();
      if (!job || job.id !== m.id) return;
      job.done = true;
      this.computed++;
      if (job.cancelled) return;
      if (m.status === 0 && m.png) job.resolve({ png: m.png, ms: m.ms });
      else if (m.status === 0) job.resolve({ pixels: new Uint8ClampedArray(m.pixels.buffer), side: job.side, ms: m.ms });
      else if (m.status === 2 && !job.width) job.resolve({ outside: true });
      else if (job.width) job.reject(new Error(m.status === 2 ? 'a picture the page makes is at most 4096 x 4096'
        : `the ${job.plane} picture could not be made (status ${m.status})`));
      else job.reject(new Error(`the ${job.plane} tile could not be computed (status ${m.status})`));
    }
  }

  return { kSide, phaseRect, atlasRect, Pool };
})();
