// SPDX-License-Identifier: MIT
// A PNG file of a picture as the commands write theirs: 8-bit indexed with
// its 256 colours, its parameters in tEXt chunks, the rows deflated by the
// browser's own zlib (CompressionStream).
'use strict';

const zxPng = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  function crc(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = table[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  const latin1 = (s) => Uint8Array.from(s, (ch) => ch.charCodeAt(0) & 0xff);
  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const v = new DataView(out.buffer);
    v.setUint32(0, data.length);
    out.set(latin1(type), 4);
    out.set(data, 8);
    v.setUint32(8 + data.length, crc(out.subarray(4, 8 + data.length)));
    return out;
  }

  // indices: width * height bytes, the top row first; rgb: 768 bytes;
  // text: [[name, value], ...]. Resolves to the file's bytes.
  async function write(width, height, indices, rgb, text) {
    const header = new Uint8Array(13);
    const hv = new DataView(header.buffer);
    hv.setUint32(0, width);
    hv.setUint32(4, height);
    header.set([8, 3, 0, 0, 0], 8);  // 8 bits, indexed, deflate, no filter, no interlace
    const rows = new Uint8Array(height * (width + 1));
    for (let y = 0; y < height; y++) rows.set(indices.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
    const deflated = new Uint8Array(await new Response(new Blob([rows]).stream()
      .pipeThrough(new CompressionStream('deflate'))).arrayBuffer());
    const parts = [Uint8Array.of(137, 80, 78, 71, 13, 10, 26, 10), chunk('IHDR', header), chunk('PLTE', rgb)];
    for (const [name, value] of text) parts.push(chunk('tEXt', latin1(`${name}\0${value}`)));
    parts.push(chunk('IDAT', deflated), chunk('IEND', new Uint8Array(0)));
    const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  return { write };
})();
