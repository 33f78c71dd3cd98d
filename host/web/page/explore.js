// SPDX-License-Identifier: MIT
// The explorer: the atlas of the (h, p) plane beside the phase plane of the
// chosen (h, p), both zoomed and panned by Leaflet, their tiles computed by
// the native server when the page comes from one (zorpinex serve: every
// core), else by the page's pool of workers (tiles.js); the same pixels
// either way. The whole state is the address,
// #explore?NAME=VALUE&...: the render command's names for the phase pane
// (its rectangle the part in view), the atlas command's for the atlas pane
// (its region the part in view), read by the commands' own reader.
'use strict';

(async () => {
  const $ = (id) => document.getElementById(id);
  const status = $('status');
  // What the status line says, and whether it is a fault, which the next
  // good change clears, or a note, which stays until something else is said.
  const say = (text, kind = '') => {
    status.textContent = text;
    status.dataset.kind = kind;
  };

  // What tests read.
  const explore = (window.zxExplore = { ready: false, error: null, pending: 0, moves: 0, follows: 0 });

  const fail = (text) => {
    explore.error = text;
    say(text, 'error');
  };

  // ?engine=page computes in the page beside a server too, ?workers=N
  // sizes its pool: for comparing the two. The server is asked while the
  // engine compiles.
  const search = new URLSearchParams(location.search);
  const server = search.get('engine') === 'page' ? Promise.resolve(null)
    : fetch('serve.json', { cache: 'no-store' }).then((r) => (r.ok ? r.json() : null))
      .then((j) => (j && j.engine === 'native' && j.tile === zxTiles.kSide ? j : null))
      .catch(() => null);  // a static host has no server: the page computes

  let module;
  let reader;
  try {
    module = await WebAssembly.compileStreaming(fetch('zxtiles.wasm'));
    reader = await zxTilesModule({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(module, imports).then((instance) => done(instance, module));
        return {};
      },
    });
  } catch (e) {
    fail(`The explorer cannot start: ${e.message || e}`);
    return;
  }
  const read = (query) => JSON.parse(reader.ccall('zx_explore_read', 'string', ['string'], [query]));
  const defaults = read('');

  const native = await server;
  explore.engine = native ? 'native' : 'page';
  const wanted = Math.floor(Number(search.get('workers')));
  const workers = wanted >= 1 && wanted <= 64 ? wanted
    : Math.max(2, Math.min(8, (navigator.hardwareConcurrency || 4) - 1));
  const pool = new zxTiles.Pool(module, workers);
  explore.workers = workers;
  let fetching = 0;  // tiles asked of the server, not yet in
  let waiting = 0;   // tiles made, not yet started
  const pending = () => pool.pending + fetching + waiting;

  // The address: every name written, so that a link does not depend on
  // defaults; the poster's size is the command line's, not the address's.
  const escaped = (s) => s.replace(/[%&+#= ]/g, (c) => '%' + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0'));
  const items = (set, skip = []) => Object.entries(set).filter(([n]) => !skip.includes(n))
    .map(([n, v]) => `${n}=${escaped(v)}`);
  const queryOf = (s) => [...items(s.phase, ['size']), ...items(s.atlas)].join('&');
  const kRect = { phase: ['xcorner', 'xside', 'ycorner', 'yside'], atlas: ['hmin', 'hmax', 'pmin', 'pmax'] };
  // What a tile of each pane is computed from besides its rectangle.
  const tileQuery = (plane, s) => items(s[plane], [...kRect[plane], 'size']).join('&');
  // The rectangles the server cuts into tiles. The phase pane's is its home
  // (0, 6, 0, 4.5) grown to twice the side, reaching one side left of and
  // below it (as far as a picture may start there), so that the server's
  // grid, which has no tiles left of or below its root, covers most of
  // what the plane shows: tile (z, x, y) of home is its (z + 1, x + 2^z,
  // y), with the same edges to the bit. Tiles beyond it are the page's.
  const serverRoots = {
    phase: { xcorner: -6, xside: 12, ycorner: -4.5, yside: 9 },
    atlas: { hmin: 0, hmax: 1, pmin: 0, pmax: 1 },
  };
  // What the server is asked for a pane's tiles: the whole address with
  // those rectangles; null when the page draws the pane itself (the server
  // draws no overlay).
  const serverQuery = (plane, s) => {
    if (!native || (plane === 'atlas' && s.atlas.overlay === 'yes')) return null;
    const home = (p) => Object.fromEntries(Object.entries(serverRoots[p]).map(([n, v]) => [n, String(v)]));
    return [...items({ ...s.phase, ...home('phase') }, ['size']),
      ...items({ ...s.atlas, ...home('atlas') }, ['overlay'])].join('&');
  };
  // The server's Z/X/Y of a pane's tile, or null beyond its grid.
  const serverTile = (plane, { z, x, y }) => {
    if (plane === 'atlas') return `${z}/${x}/${y}`;
    const sx = x + 2 ** z;
    return sx >= 0 && y >= 0 && sx < 2 ** (z + 1) && y < 2 ** (z + 1) ? `${z + 1}/${sx}/${y}` : null;
  };

  let state = defaults;
  let written = '';  // the address as the page last wrote it

  // A pane's plane coordinates and Leaflet's: at zoom 0 the root is one
  // tile of kSide across, tall in proportion, y down from its top edge.
  function geometry(plane, root) {
    const across = plane === 'atlas' ? root.hmax - root.hmin : root.xside;
    const up = plane === 'atlas' ? root.pmax - root.pmin : root.yside;
    const left = plane === 'atlas' ? root.hmin : root.xcorner;
    const bottom = plane === 'atlas' ? root.pmin : root.ycorner;
    const tw = zxTiles.kSide;
    const th = Math.min(4 * tw, Math.max(16, Math.round(tw * up / across)));
    // The zoom stops while a pixel is still 64 steps of a double at the
    // largest coordinate of the root: beyond it neighbours would share
    // their numbers.
    const big = Math.max(1, Math.abs(left), Math.abs(left + across), Math.abs(bottom), Math.abs(bottom + up));
    const deepest = Math.min(40, Math.floor(Math.log2(Math.min(across / tw, up / th) / (64 * big * 2 ** -52))));
    return {
      tw, th, deepest,
      toPlane: (ll) => [left + (ll.lng / tw) * across, bottom + (1 + ll.lat / th) * up],
      toLatLng: (x, y) => L.latLng(((y - bottom) / up - 1) * th, ((x - left) / across) * tw),
      pixel: (zoom) => [across / tw / 2 ** zoom, up / th / 2 ** zoom],
    };
  }

  // Home: the default picture's rectangle and the atlas's whole square.
  const roots = {
    phase: { xcorner: 0, xside: 6, ycorner: 0, yside: 4.5 },
    atlas: { hmin: 0, hmax: 1, pmin: 0, pmax: 1 },
  };
  const num = (set, names) => Object.fromEntries(names.map((n) => [n, Number(set[n])]));
  const rectOf = (plane, set) => {
    const r = num(set, kRect[plane]);
    return plane === 'atlas' ? [r.hmin, r.pmin, r.hmax, r.pmax]
      : [r.xcorner, r.ycorner, r.xcorner + r.xside, r.ycorner + r.yside];
  };

  // A number as precise as a tenth of the pane's pixel: links stay short
  // and still say what is in view.
  const rounded = (v, pixel) => {
    const digits = Math.min(20, Math.max(0, Math.ceil(-Math.log10(pixel)) + 1));
    return String(Number(v.toFixed(digits)));
  };

  // The phase tile under a point of the pane at the zoom its tiles are
  // drawn at, and the pixel of it there: the one the pane shows, computed
  // from the same numbers as its tile. A tile is kSide pixels square,
  // stretched to the tile's place, which is less tall.
  const kPointArgs = ['string', 'number', 'number', 'number', 'number', 'number', 'number', 'number'];
  function pointAt(pane, ll) {
    const { g, map } = pane;
    const z = Math.max(0, Math.min(g.deepest, Math.round(map.getZoom())));
    const pt = map.project(ll, z);
    const tx = Math.floor(pt.x / g.tw), ty = Math.floor(pt.y / g.th);
    const side = zxTiles.kSide;
    const column = Math.floor(((pt.x - tx * g.tw) * side) / g.tw), row = Math.floor(((pt.y - ty * g.th) * side) / g.th);
    if (column < 0 || row < 0 || column >= side || row >= side) return null;
    const rect = zxTiles.phaseRect(roots.phase, z, tx, ty);
    const r = JSON.parse(reader.ccall('zx_phase_point', 'string', kPointArgs, [pane.query,
      rect.xcorner, rect.xside, rect.ycorner, rect.yside, side, column, row]));
    return { ...r, tile: { z, x: tx, y: ty, rect, query: pane.query }, column, row };
  }
  const storyOf = (at) => ({
    escapes: `escapes after ${at.n}`,
    circle: `caught by the circle after ${at.n}`,
    target: `caught by the target set after ${at.n}`,
    stays: `stays ${at.n}`,
  })[at.kind];

  // A bar of a round length in the plane's own units (1, 2 or 5 times a
  // power of ten), at most kScaleMost pixels long, drawn again on every
  // zoom. Leaflet's own scale measures metres on the earth. Both panes'
  // pixels are square in their planes, so one bar tells both axes.
  const kScaleMost = 120;
  const roundLength = (most) => {
    const ten = 10 ** Math.floor(Math.log10(most));
    const m = [5, 2, 1].find((k) => k * ten <= most);
    return { length: m * ten, text: String(Number((m * ten).toPrecision(1))) };
  };
  const Scale = L.Control.extend({
    onAdd(map) {
      const box = L.DomUtil.create('div', 'zx-scale');
      this.bar = L.DomUtil.create('div', 'zx-scale-bar', box);
      this.map = map;
      map.on('zoomend resize', this.update, this);
      map.whenReady(this.update, this);
      return box;
    },
    onRemove(map) {
      map.off('zoomend resize', this.update, this);
    },
    update() {
      const unit = this.options.g.pixel(this.map.getZoom())[0];  // plane units per pixel
      const { length, text } = roundLength(kScaleMost * unit);
      this.bar.style.width = `${Math.round(length / unit)}px`;
      this.bar.textContent = text;
      this.bar.title = `${text} in ${this.options.names}`;
    },
  });

  const panes = {};
  function makePane(plane) {
    const g = geometry(plane, roots[plane]);
    const el = $(plane);
    const map = L.map(el, {
      crs: L.CRS.Simple, zoomSnap: 0.25, zoomDelta: 1, minZoom: -2, maxZoom: g.deepest,
      attributionControl: false, inertia: false, fadeAnimation: false,
    });
    const pane = { plane, g, map, el, following: false, query: '', remote: null };

    const Layer = L.GridLayer.extend({
      createTile(coords, done) {
        const c = document.createElement('canvas');
        c.className = 'zx-tile';
        c.width = c.height = 1;
        startSoon(pane, c, coords, done);
        return c;
      },
    });
    // The atlas's tiles cover the (h, p) that can be chosen, 0 to 1 each.
    const r = rectOf(plane, roots[plane]);
    const bounds = plane === 'atlas' ? L.latLngBounds(g.toLatLng(r[0], r[1]), g.toLatLng(r[2], r[3])) : undefined;
    pane.layer = new Layer({ tileSize: L.point(g.tw, g.th), noWrap: true, minNativeZoom: 0, bounds,
      maxNativeZoom: g.deepest, keepBuffer: 1, updateWhenZooming: false });
    pane.layer.on('tileunload', (e) => stopTile(e.tile));
    pane.layer.addTo(map);

    const Home = L.Control.extend({
      onAdd() {
        const b = L.DomUtil.create('a', 'leaflet-bar zx-home');
        b.href = '#';
        b.title = 'Home: the whole ' + (plane === 'atlas' ? 'atlas' : 'default picture');
        b.setAttribute('role', 'button');
        b.textContent = '\u2302';
        L.DomEvent.on(b, 'click', (e) => {
          L.DomEvent.preventDefault(e);
          L.DomEvent.stopPropagation(e);
          const r = rectOf(plane, { ...roots[plane] });
          map.fitBounds(L.latLngBounds(g.toLatLng(r[0], r[1]), g.toLatLng(r[2], r[3])), { animate: false });
        });
        return b;
      },
    });
    new Home({ position: 'topleft' }).addTo(map);
    pane.scale = new Scale({ position: 'bottomright', names: plane === 'atlas' ? 'h and p' : 'x and y', g });
    pane.scale.addTo(map);

    const note = $(plane + '-note');
    map.on('zoomend', () => {
      note.hidden = map.getZoom() < g.deepest;
    });
    // The pointer's coordinates; over the phase plane, what its pixel's
    // orbit does too, a few times a second at most.
    let last = null, timer = null;
    const tellAt = () => {
      timer = null;
      if (!last) return;
      const [x, y] = g.toPlane(last);
      const [px, py] = g.pixel(map.getZoom());
      const names = plane === 'atlas' ? ['h', 'p'] : ['x', 'y'];
      let text = `${names[0]} = ${rounded(x, px)}, ${names[1]} = ${rounded(y, py)}`;
      if (plane === 'phase') {
        const at = pointAt(pane, last);
        explore.at = at;
        if (at && !at.error) text += `: ${storyOf(at)}`;
      }
      $(plane + '-at').textContent = text;
    };
    // New parameters under a resting pointer are told at once.
    pane.tellAgain = () => { if (last && !timer) tellAt(); };
    map.on('mousemove', (e) => {
      last = e.latlng;
      if (!timer) timer = setTimeout(tellAt, 50);
    });
    map.on('mouseout', () => {
      last = null;
      clearTimeout(timer);
      timer = null;
      $(plane + '-at').textContent = '';
    });
    map.on('moveend', () => {
      if (pane.following) {
        pane.following = false;
        return;
      }
      explore.moves++;
      const b = map.getBounds();
      const [x0, y0] = g.toPlane(b.getSouthWest());
      const [x1, y1] = g.toPlane(b.getNorthEast());
      const [px, py] = g.pixel(map.getZoom());
      const next = { ...state[plane] };
      const xs = [rounded(x0, px), rounded(x1, px)], ys = [rounded(y0, py), rounded(y1, py)];
      if (plane === 'atlas') Object.assign(next, { hmin: xs[0], hmax: xs[1], pmin: ys[0], pmax: ys[1] });
      else Object.assign(next, { xcorner: xs[0], xside: rounded(Number(xs[1]) - Number(xs[0]), px),
        ycorner: ys[0], yside: rounded(Number(ys[1]) - Number(ys[0]), py) });
      commit({ ...state, [plane]: next }, false);
    });
    panes[plane] = pane;
    return pane;
  }

  function paint(c, r) {
    if (c.width !== r.side) c.width = c.height = r.side;
    c.getContext('2d').putImageData(new ImageData(r.pixels, r.side, r.side), 0, 0);
    c.dataset.side = r.side;
  }
  // The tiles a view brings are started a few at a time, each few a task of
  // its own: on a large screen (192 tiles at 4096 x 4096) starting them all
  // in the task that made them held the page for up to a tenth of a second.
  const starting = [];
  let startTimer = null;
  function startSoon(pane, c, coords, done) {
    if (!c.zxStart) waiting++;
    c.zxStart = { pane, coords, done };
    starting.push(c);
    if (!startTimer) startTimer = setTimeout(startSome, 0);
    explore.pending = pending();
  }
  function startSome() {
    startTimer = null;
    for (let n = 0; n < 16 && starting.length; ) {
      const c = starting.shift();
      const s = c.zxStart;
      if (!s) continue;  // unloaded, or started, meanwhile
      c.zxStart = null;
      waiting--;
      startTile(s.pane, c, s.coords, s.done);
      n++;
    }
    if (starting.length) startTimer = setTimeout(startSome, 0);
  }
  function stopTile(c) {
    if (c.zxStart) {
      c.zxStart = null;
      waiting--;
    }
    if (c.zx) {
      for (const job of c.zx.jobs) job.cancel();
      if (c.zx.abort) c.zx.abort.abort();
    }
    c.zx = null;
    explore.pending = pending();
  }
  // From the server when there is one: its tile, or on any failure the
  // page's. From the page: a coarse picture first (a quarter of the side,
  // blown up), then the sharp one over it.
  function startTile(pane, c, coords, done) {
    stopTile(c);
    const rect = pane.plane === 'atlas' ? zxTiles.atlasRect(roots.atlas, coords.z, coords.x, coords.y)
      : zxTiles.phaseRect(roots.phase, coords.z, coords.x, coords.y);
    const query = pane.query;
    const own = (c.zx = { jobs: [], abort: null });
    Object.assign(c.dataset, { plane: pane.plane, z: coords.z, x: coords.x, y: coords.y, query,
      rect: JSON.stringify(rect), side: 0, source: '' });
    // Leaflet is told once, when the tile first shows a picture.
    if (done) c.zxTell = done;
    const tell = (err) => {
      const t = c.zxTell;
      c.zxTell = null;
      if (t) t(err, c);
    };
    const settle = (p, sharp) => p.then((r) => {
      if (!r || c.zx !== own) return;
      if (r.outside) {
        c.width = c.height = 1;
        c.dataset.side = 'outside';
      } else if (sharp || c.dataset.side !== String(zxTiles.kSide)) {
        paint(c, r);
      }
      tell(null);
    }, (e) => {
      if (c.zx !== own) return;
      say(e.message, 'error');
      tell(e);
    }).finally(() => { explore.pending = pending(); });
    const here = () => {
      c.dataset.source = 'page';
      own.jobs = [
        pool.request({ plane: pane.plane, query, rect, side: zxTiles.kSide / 4, coarse: true }),
        pool.request({ plane: pane.plane, query, rect, side: zxTiles.kSide }),
      ];
      settle(own.jobs[0].promise, false);
      settle(own.jobs[1].promise, true);
      explore.pending = pending();
    };
    const at = pane.remote === null ? null : serverTile(pane.plane, coords);
    c.dataset.server = at || '';
    if (at === null) {
      here();
      return;
    }
    own.abort = new AbortController();
    fetching++;
    explore.pending = pending();
    fetch(`tile/${pane.plane}/${at}.png?${pane.remote}`, { signal: own.abort.signal })
      .then((r) => {
        if (!r.ok) throw new Error(`the server answered ${r.status}`);
        return r.blob();
      })
      .then((b) => createImageBitmap(b, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' }))
      .then(async (bmp) => {
        // The server's phase tile has a picture's black left column; the
        // page draws it as the picture one column wider would.
        const edge = pane.plane === 'phase' && c.zx === own
          ? pool.request({ plane: 'phase', query, rect, side: zxTiles.kSide, edge: true }) : null;
        if (edge) own.jobs.push(edge);
        const column = edge ? await edge.promise.catch(() => null) : null;
        if (c.zx !== own) return;
        if (c.width !== bmp.width) c.width = c.height = bmp.width;
        const g = c.getContext('2d');
        g.drawImage(bmp, 0, 0);
        bmp.close();
        if (column && column.pixels) g.putImageData(new ImageData(column.pixels, 1, column.side), 0, 0);
        Object.assign(c.dataset, { side: c.width, source: 'native' });
        tell(null);
      })
      .catch((e) => {
        if (c.zx === own && e.name !== 'AbortError') here();
      })
      .finally(() => {
        fetching--;
        explore.pending = pending();
      });
  }
  // New parameters for the tiles in view: each is computed again over its
  // old picture, which stays until the new one comes.
  function refresh(pane) {
    for (const t of Object.values(pane.layer._tiles || {})) {
      if (!t.el.zx) continue;
      startTile(pane, t.el, t.coords, null);
    }
  }

  const phase = makePane('phase');
  const atlas = makePane('atlas');

  // The chosen (h, p): a cross on the atlas, dragged or put where the atlas
  // is clicked.
  const marker = L.marker([0, 0], {
    draggable: true, keyboard: false, title: 'the chosen (h, p): drag it, or click the atlas',
    icon: L.divIcon({ className: 'zx-marker', iconSize: [21, 21], iconAnchor: [10, 10] }),
  }).addTo(atlas.map);
  const choose = (ll) => {
    const [h, p] = atlas.g.toPlane(ll);
    const px = atlas.g.pixel(atlas.map.getZoom());
    const at = (v, d) => rounded(Math.min(1, Math.max(0, v)), d);
    commit({ ...state, phase: { ...state.phase, h: at(h, px[0]), p: at(p, px[1]) } }, false);
  };
  let dragTimer = null;
  marker.on('drag', (e) => {
    if (dragTimer) return;
    dragTimer = setTimeout(() => {
      dragTimer = null;
      choose(marker.getLatLng());
    }, 150);
  });
  marker.on('dragend', () => {
    clearTimeout(dragTimer);
    dragTimer = null;
    choose(marker.getLatLng());
  });
  atlas.map.on('click', (e) => choose(e.latlng));

  // The invariant circle's point and the target set's, with the circles
  // that catch an orbit, on the phase pane while the colouring is circle
  // (the target set only when all three of its numbers are above 0, as
  // the render command draws it). A point dragged is the address's when
  // the drag ends, corrected as the render command corrects it.
  const phasePoint = (name, title, color) => {
    const m = L.marker([0, 0], {
      draggable: true, keyboard: false, title,
      icon: L.divIcon({ className: `zx-point zx-point-${name}`, iconSize: [13, 13], iconAnchor: [6, 6] }),
    });
    const ring = L.circle([0, 0], { radius: 1, interactive: false, weight: 1, fill: false, color });
    const lng = phase.g.tw / roots.phase.xside;  // Leaflet's units per x
    const place = (x, y, r) => {
      m.setLatLng(phase.g.toLatLng(x, y));
      ring.setLatLng(m.getLatLng());
      ring.setRadius(r * lng);
    };
    m.on('drag', () => ring.setLatLng(m.getLatLng()));
    m.on('dragend', () => {
      const [x, y] = phase.g.toPlane(m.getLatLng());
      const px = phase.g.pixel(phase.map.getZoom());
      // A value the reader corrects puts the point where it is used.
      commit({ ...state, phase: { ...state.phase, [name + 'x']: rounded(x, px[0]), [name + 'y']: rounded(y, px[1]) } },
        false);
    });
    const shown = (on) => {
      for (const l of [ring, m]) {
        if (on && !phase.map.hasLayer(l)) l.addTo(phase.map);
        if (!on && phase.map.hasLayer(l)) l.remove();
      }
    };
    const show = () => {
      const v = num(state.phase, [name + 'x', name + 'y', name + 'r']);
      const x = v[name + 'x'], y = v[name + 'y'], r = v[name + 'r'];
      const on = state.phase.coloring === 'circle' && (name === 'ic' || (x > 0 && y > 0 && r > 0));
      shown(on);
      if (on) place(x, y, r);
    };
    return { marker: m, show };
  };
  const points = [phasePoint('ic', 'the invariant circle\'s point: drag it', '#6cf'),
    phasePoint('ts', 'the target set\'s point: drag it', '#fc6')];

  // The controls, each a name of the address.
  const controls = { coloring: ['phase', 'coloring'], palette: ['phase', 'palette'],
    iterations: ['phase', 'iterations'], show: ['atlas', 'show'], overlay: ['atlas', 'overlay'] };
  const valueOf = (el) => (el.type === 'checkbox' ? (el.checked ? 'yes' : 'no') : el.value);
  const setValue = (el, v) => {
    if (el.type === 'checkbox') el.checked = v === 'yes';
    else el.value = v;
  };
  for (const [id, [plane, name]] of Object.entries(controls)) {
    $(id).addEventListener('change', () => {
      const next = { ...state, [plane]: { ...state[plane], [name]: valueOf($(id)) } };
      const r = read(queryOf(next));
      if (r.error) {
        say(r.error, 'error');
        setValue($(id), state[plane][name]);
        return;
      }
      commit(next, false);
    });
  }

  // The two posters of what is in view, at the panes' own sizes.
  function posterSize(pane, set) {
    const r = rectOf(pane.plane, set);
    const [px, py] = pane.g.pixel(pane.map.getZoom());
    const side = (v) => Math.max(1, Math.min(100000, Math.round(v)));
    return `${side((r[2] - r[0]) / px)}x${side((r[3] - r[1]) / py)}`;
  }
  function commandLines(s) {
    const shell = (v) => (/^[\w.,:+-]+$/.test(v) ? v : `'${v.replace(/'/g, "'\\''")}'`);
    // --overlay takes no value: it is there or not.
    const opts = (set, dflt, always) => Object.entries(set)
      .filter(([n, v]) => n !== 'size' && (always.includes(n) || v !== dflt[n]))
      .map(([n, v]) => (n === 'overlay' ? '--overlay' : `--${n} ${shell(v)}`)).join(' ');
    const render = `zorpinex render ${opts(s.phase, defaults.phase, [...kRect.phase, 'h', 'p'])}` +
      ` --size ${posterSize(phase, s.phase)} -o phase.png`;
    const atl = `zorpinex atlas ${opts(s.atlas, defaults.atlas, kRect.atlas)}` +
      ` --size ${posterSize(atlas, s.atlas)} -o atlas.png`;
    return [render, atl];
  }

  // Takes a new state through the reader, writes the address, and brings
  // what follows from it up to date; fit: the panes show its regions.
  function commit(next, fit) {
    const r = read(queryOf(next));
    if (r.error) {
      say(r.error, 'error');
      return false;
    }
    state = r;
    written = '#explore?' + queryOf(state);
    if (location.hash !== written) history.replaceState(null, '', written);
    for (const [id, [plane, name]] of Object.entries(controls)) setValue($(id), state[plane][name]);
    marker.setLatLng(atlas.g.toLatLng(Number(state.phase.h), Number(state.phase.p)));
    $('hp').textContent = `h = ${state.phase.h}, p = ${state.phase.p}`;
    for (const pt of points) pt.show();
    for (const pane of [phase, atlas]) {
      const q = tileQuery(pane.plane, state);
      const remote = serverQuery(pane.plane, state);
      if (q !== pane.query || (remote === null) !== (pane.remote === null)) {
        pane.query = q;
        pane.remote = remote;
        refresh(pane);
      }
      pane.remote = remote;
      if (fit) {
        const b = rectOf(pane.plane, state[pane.plane]);
        const bounds = L.latLngBounds(pane.g.toLatLng(b[0], b[1]), pane.g.toLatLng(b[2], b[3]));
        pane.following = true;
        pane.map.fitBounds(bounds, { animate: false });
        // A view already there moves nowhere and says nothing.
        setTimeout(() => { pane.following = false; }, 0);
      }
    }
    phase.tellAgain();
    const lines = commandLines(state);
    $('commands').value = lines.join('\n');
    explore.state = state;
    explore.commands = lines;
    if (r.notes.length) say(r.notes.join('; '), 'note');
    else if (explore.ready && status.dataset.kind === 'error') say('Ready.');
    return true;
  }

  // The address at load and whenever it is changed by hand.
  function follow() {
    const hash = location.hash;
    if (hash === written) return;
    let query = '';
    if (hash.startsWith('#explore?')) query = hash.slice('#explore?'.length);
    else if (hash && hash !== '#' && hash !== '#explore') {
      say('This page opens #explore?NAME=VALUE&... addresses: showing the defaults.');
    }
    const r = read(query);
    if (r.error) {
      say(`${r.error} (in the address): nothing changed`, 'error');
      explore.error = r.error;
      return;
    }
    explore.error = null;
    explore.follows++;
    commit(r, true);
    // What the address had corrected: the state written back has no more.
    if (r.notes.length) say(r.notes.join('; '), 'note');
  }
  window.addEventListener('hashchange', follow);
  follow();
  if (!explore.state) commit(defaults, true);

  $('copy').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(location.href);
      say('The link is copied.');
    } catch {
      const link = $('commands');
      link.hidden = false;
      link.value = location.href;
      link.select();
      say('Copy the link from the box (the browser would not let the page copy it).');
    }
  });
  $('show-commands').addEventListener('click', () => {
    $('commands').value = commandLines(state).join('\n');
    $('commands').hidden = !$('commands').hidden;
  });

  // Save PNG: the command's file of what the pane shows, at the pane's
  // size: from the server when there is one, else made in the page (the
  // same pixels and parameter text).
  function download(name, bytes) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }
  async function savePng(plane) {
    const pane = panes[plane];
    const size = posterSize(pane, state[plane]);
    const [width, height] = size.split('x').map(Number);
    const name = `${plane}.png`;
    let bytes = null;
    let from = 'page';
    const remote = serverQuery(plane, state) !== null;
    say(`Making ${name} (${width} x ${height})…`);
    if (remote) {
      try {
        // The server draws no overlay (an atlas with one is made in the
        // page), so the name is left out.
        const query = [...items(state.phase, ['size']), ...items(state.atlas, ['overlay'])].join('&');
        const r = await fetch(`png/${plane}.png?${query}&size=${size}`);
        if (r.ok) {
          bytes = new Uint8Array(await r.arrayBuffer());
          from = 'native';
        }
      } catch {
        // The page makes it instead.
      }
    }
    if (!bytes) {
      const query = plane === 'atlas' ? items(state.atlas).join('&') : items(state.phase, ['size']).join('&');
      try {
        bytes = (await pool.request({ plane, query, width, height }).promise).png;
      } catch (e) {
        say(`${name} could not be made: ${e.message}`, 'error');
        return;
      }
    }
    download(name, bytes);
    explore.saved = { plane, size, from, bytes: bytes.length };
    say(`Saved ${name}, ${width} x ${height}, ${from === 'native' ? 'from the server' : 'made in the page'}.`);
  }
  $('save').addEventListener('click', () => savePng('phase'));
  $('save-atlas').addEventListener('click', () => savePng('atlas'));

  // Speeds, for the tests' figures: phase tiles per second of zoom z's
  // tiles, from the server or from a pool of the page of that many workers.
  explore.speed = async (from, z, palette, size) => {
    const q = { ...state, phase: { ...state.phase, palette } };
    const n = 2 ** z;
    const t0 = performance.now();
    if (from === 'native') {
      const query = serverQuery('phase', q);
      let next = 0;
      const one = async () => {
        for (let k; (k = next++) < n * n;) {
          const r = await fetch(`tile/phase/${serverTile('phase', { z, x: k % n, y: Math.floor(k / n) })}.png?${query}`);
          await r.arrayBuffer();
        }
      };
      await Promise.all(Array.from({ length: 8 }, one));
    } else {
      const own = new zxTiles.Pool(module, size);
      const jobs = [];
      for (let k = 0; k < n * n; k++) {
        jobs.push(own.request({ plane: 'phase', query: tileQuery('phase', q),
          rect: zxTiles.phaseRect(roots.phase, z, k % n, Math.floor(k / n)), side: zxTiles.kSide }).promise);
      }
      await Promise.all(jobs);
      own.close();
    }
    return (n * n) / ((performance.now() - t0) / 1000);
  };

  explore.ready = true;
  if (!explore.error && status.textContent === 'Loading…') say(native ? `Ready: tiles from the server (${native.threads} threads).` : 'Ready.');
})();
