// SPDX-License-Identifier: MIT
// The page around the program: loads the build this page can run (worker
// threads when it is cross-origin isolated, else one thread), presents the
// virtual screen, passes keys, plays the speaker, offers saves, screenshots
// and links to its pictures in the explorer.
'use strict';

(() => {
  // A picture shared as a link (#view?NAME=VALUE&...) opens in the
  // explorer, which reads the same names: links shared before it keep
  // working, and the picture can be zoomed from there.
  if (location.hash.startsWith('#view?') || location.hash === '#view') {
    location.replace('explore.html#explore?' + location.hash.slice(6).replace(/^\?/, ''));
    return;
  }

  const $ = (id) => document.getElementById(id);
  const screen = $('screen');   // the virtual screen at its own resolution
  const view = $('view');       // what the page shows of it
  const stage = $('stage');
  const status = $('status');
  const screenCtx = screen.getContext('2d');
  const viewCtx = view.getContext('2d');
  const sharp = document.createElement('canvas');
  const sharpCtx = sharp.getContext('2d');

  // What tests and the benchmark read.
  const page = (window.zxPage = {
    threaded: self.crossOriginIsolated === true && typeof SharedArrayBuffer !== 'undefined',
    waiting: false, waitSeq: 0, pictures: 0, pictureDone: false,
    ended: false, status: null, printed: '', saves: [], errors: [],
    firstFrameMs: null, module: null, draws: 0,
  });

  let M = null;

  // Calls into the program with C strings. Not through ccall: while the
  // program waits, ccall takes every call for an asynchronous one and
  // hands back a promise.
  function withStrings(strings, call) {
    const ptrs = strings.map((s) => {
      const n = M.lengthBytesUTF8(s) + 1;
      const p = M._malloc(n);
      M.stringToUTF8(s, p, n);
      return p;
    });
    try {
      return call(...ptrs);
    } finally {
      ptrs.forEach((p) => M._free(p));
    }
  }
  let mode = 'none';   // 'program', 'ended'
  let link = '';       // query of the latest picture
  let ended = null;    // resolves the running program's end

  // The window's rule (its own code, from the program's build): the screen
  // fills the largest 4:3 rectangle, blown up without smoothing to the
  // smallest whole multiples at or above it, then one smooth step down.
  let drawPending = false;
  function draw() {
    drawPending = false;
    const dpr = window.devicePixelRatio || 1;
    const ow = Math.max(1, Math.floor(stage.clientWidth * dpr));
    const oh = Math.max(1, Math.floor(stage.clientHeight * dpr));
    if (view.width !== ow || view.height !== oh) { view.width = ow; view.height = oh; }
    view.style.width = ow / dpr + 'px';
    view.style.height = oh / dpr + 'px';
    const sw = screen.width, sh = screen.height;
    let x, y, w, h, stageW = sw, stageH = sh, smooth = false;
    const p = M._zx_scale_plan(sw, sh, ow, oh) >> 2;
    [x, y, w, h, stageW, stageH] = M.HEAP32.subarray(p, p + 6);
    smooth = M.HEAP32[p + 6] === 1;
    let source = screen;
    if (stageW !== sw || stageH !== sh) {
      if (sharp.width !== stageW || sharp.height !== stageH) { sharp.width = stageW; sharp.height = stageH; }
      sharpCtx.imageSmoothingEnabled = false;
      sharpCtx.drawImage(screen, 0, 0, stageW, stageH);
      source = sharp;
    }
    viewCtx.fillStyle = '#000';
    viewCtx.fillRect(0, 0, ow, oh);
    viewCtx.imageSmoothingEnabled = smooth;
    viewCtx.imageSmoothingQuality = 'low';  // linear, as the window's
    viewCtx.drawImage(source, x, y, w, h);
    page.draws++;
  }
  function scheduleDraw() {
    if (!drawPending) { drawPending = true; requestAnimationFrame(draw); }
  }
  window.addEventListener('resize', scheduleDraw);
  document.addEventListener('fullscreenchange', scheduleDraw);

  // RGBA bytes for a rectangle of a screen of that size.
  function putImage(ptr, x, y, w, h, screenW, screenH) {
    if (screen.width !== screenW || screen.height !== screenH) { screen.width = screenW; screen.height = screenH; }
    // A copy: image data cannot live in shared memory.
    const bytes = new Uint8ClampedArray(M.HEAPU8.subarray(ptr, ptr + w * h * 4));
    screenCtx.putImageData(new ImageData(bytes, w, h), x, y);
    scheduleDraw();
  }

  // The speaker: the program's square wave, rendered by the same
  // synthesizer as in the window, played through WebAudio.
  let audio = null;
  function startAudio() {
    if (audio) { if (audio.state === 'suspended') audio.resume(); return; }
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx || !M) return;
    audio = new Ctx();
    M._zx_audio_rate(audio.sampleRate);
    const node = audio.createScriptProcessor(1024, 0, 1);
    node.onaudioprocess = (e) => {
      const out = e.outputBuffer.getChannelData(0);
      const ptr = M._zx_audio(out.length);
      if (ptr) out.set(M.HEAPF32.subarray(ptr >> 2, (ptr >> 2) + out.length));
      else out.fill(0);
    };
    node.connect(audio.destination);
    if (audio.state === 'suspended') audio.resume();
  }

  function download(name, blob) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }

  function screenshot() {
    const d = new Date(), p = (n) => String(n).padStart(2, '0');
    const name = `zorpinex-${d.getFullYear()}${p(d.getMonth() + 1)}${p(d.getDate())}-` +
      `${p(d.getHours())}${p(d.getMinutes())}${p(d.getSeconds())}.png`;
    screen.toBlob((b) => b && download(name, b), 'image/png');
  }

  // Saves land in the program's directory of the in-memory file system; a
  // file is complete by the time the program waits for a key again. Once
  // downloaded (and kept in the list) it leaves that directory, so the
  // program's nine names serve any number of saves in a visit: the page
  // has no way to rename files, and the browser numbers a repeated name.
  const SAVE_DIR = '/saves';
  function scanSaves() {
    let names;
    try { names = M.FS.readdir(SAVE_DIR); } catch (e) { return; }
    for (const name of names.sort()) {
      if (!/^zorpin\d\d\.gif$/.test(name)) continue;
      const bytes = M.FS.readFile(SAVE_DIR + '/' + name);
      M.FS.unlink(SAVE_DIR + '/' + name);
      const blob = new Blob([bytes], { type: 'image/gif' });
      const li = document.createElement('li');
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      a.textContent = name;
      li.append(a, ` (${bytes.length} bytes, ${new Date().toLocaleTimeString()})`);
      const list = $('saves');
      list.querySelector('.none')?.remove();
      list.append(li);
      page.saves.push(name);
      download(name, blob);
    }
  }

  // The latest picture in the explorer.
  const fullLink = () => new URL('explore.html', location.href.split('#')[0]).href + '#explore?' + link;

  function onPicture(query) {
    link = query;
    page.pictures++;
    page.pictureDone = false;
    $('copy').disabled = false;
    $('link').value = fullLink();
  }

  function onWait(begins) {
    page.waiting = begins;
    if (begins) {
      page.waitSeq++;
      if (page.pictures) page.pictureDone = true;
      scanSaves();
    }
  }

  document.addEventListener('keydown', (e) => {
    if (e.target === $('link')) return;
    startAudio();
    if (mode !== 'program' || !M) return;
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
      (e.getModifierState?.('NumLock') ? 8 : 0) | (e.getModifierState?.('CapsLock') ? 16 : 0);
    const action = withStrings([e.code, e.key], (code, key) => M._zx_key(code, key, mods));
    if (action === 0) return;  // the browser's own
    e.preventDefault();
    e.stopPropagation();
    if (action === 3) screenshot();
    if (action === 4) {
      if (document.fullscreenElement) document.exitFullscreen();
      else stage.requestFullscreen?.();
    }
  });
  stage.addEventListener('pointerdown', startAudio);

  async function runProgram() {
    mode = 'program';
    page.ended = false;
    $('start').hidden = true;
    $('again').hidden = true;
    status.textContent = page.threaded ?
      `Running, pictures on ${M._zx_threads()} threads.` : 'Running, pictures on one thread.';
    stage.focus();
    if (audio) M._zx_audio_rate(audio.sampleRate);
    const code = await new Promise((resolve) => {
      ended = resolve;
      M.ccall('zx_run', 'number', [], [], { async: true });
    });
    mode = 'ended';
    page.ended = true;
    page.status = code;
    status.textContent = code === 0 ? 'The program has ended.' : `The program ended with status ${code}.`;
    $('again').hidden = false;
  }

  $('start').addEventListener('click', () => { startAudio(); runProgram(); });
  $('again').addEventListener('click', () => { startAudio(); runProgram(); });
  $('shot').addEventListener('click', screenshot);
  $('copy').addEventListener('click', async () => {
    $('link').value = fullLink();
    try {
      await navigator.clipboard.writeText(fullLink());
      status.textContent = 'Link copied.';
    } catch (e) {
      $('link').select();
      status.textContent = 'Copy the link from the field below.';
    }
  });

  const script = document.createElement('script');
  script.src = page.threaded ? 'zorpinex-mt.js' : 'zorpinex.js';
  script.onload = () => {
    window.zorpinexModule({
      print: (s) => { page.printed += s + '\n'; },
      printErr: (s) => { page.errors.push(s); console.warn(s); },
      zxShow: (...rect) => {
        putImage(...rect);
        if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
      },
      zxPicture: onPicture,
      zxWait: onWait,
      zxEnded: (code) => { if (ended) ended(code); ended = null; },
    }).then((mod) => {
      M = page.module = mod;
      try { M.FS.mkdir(SAVE_DIR); } catch (e) { /* there already */ }
      M.FS.chdir(SAVE_DIR);
      if (location.hash !== '#idle') runProgram();
      else status.textContent = 'Ready.';
    }, (e) => { status.textContent = 'The program could not start: ' + e; });
  };
  script.onerror = () => { status.textContent = 'The program could not be loaded.'; };
  document.body.appendChild(script);
})();
