// SPDX-License-Identifier: MIT
#include "pc/screen.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

void renderScreen(Machine& m, const ScreenOptions& opt, RgbImage& out) {
  const Vga& vga = m.vga();
  uint32_t dacRgb[256];
  for (int i = 0; i < 256; ++i) {
    auto c = vga.dac().get(i);
    dacRgb[i] = uint32_t(dacTo8(c[0])) << 16 | uint32_t(dacTo8(c[1])) << 8 | dacTo8(c[2]);
  }
  if (vga.kind() == VideoKind::Text) {
    const int cw = opt.nineDotText ? 9 : 8;
    out.width = 80 * cw;
    out.height = 400;
    out.pixels.assign(size_t(out.width) * out.height, 0);
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        const uint8_t ch = m.textChar(col, row), attr = m.textAttr(col, row);
        int fg = attr & 15;
        const int bg = (attr >> 4) & 7;  // bit 7 blinks instead of brightening
        if ((attr & 0x80) && !opt.blinkVisible) fg = bg;
        const uint32_t fgc = dacRgb[vga.attributeToDac(fg)], bgc = dacRgb[vga.attributeToDac(bg)];
        const bool cursorHere = opt.cursorVisible && m.cursorVisible() && m.cursorCol() == col &&
                                m.cursorRow() == row;
        // The shape counts the lines of an 8-line cell; the BIOS stretches it
        // onto the 16-line cell as a VGA does (06h-07h becomes 0Dh-0Eh).
        const int cs = ((m.cursorShape() >> 8) & 0x1F) * 2 + 1;
        const int ce = std::max(cs, (m.cursorShape() & 0x1F) * 2);
        for (int r = 0; r < 16; ++r) {
          uint8_t bits = m.peek(rom::kSegment, uint16_t(rom::kFont16 + ch * 16 + r));
          const bool cursorLine = cursorHere && r >= cs && r <= ce;
          uint32_t* line = &out.pixels[size_t(row * 16 + r) * out.width + col * cw];
          for (int b = 0; b < cw; ++b) {
            bool on;
            if (b < 8)
              on = bits & (0x80 >> b);
            else  // the ninth column repeats the eighth for the line characters
              on = ch >= 0xC0 && ch <= 0xDF && (bits & 1);
            line[b] = (on || cursorLine) ? fgc : bgc;
          }
        }
      }
    return;
  }
  // Graphics modes straight from video memory: a window repaints this some
  // 60 times a second, so no per-pixel BIOS-style read.
  const int w = vga.width(), h = vga.height();
  out.width = w;
  out.height = h;
  out.pixels.assign(size_t(w) * h, dacRgb[0]);  // memory past the end reads as 0
  uint32_t* px = out.pixels.data();
  const VideoKind kind = vga.kind();
  if (kind == VideoKind::Linear256 || kind == VideoKind::Banked256) {
    const auto& mem = kind == VideoKind::Linear256 ? vga.linear() : vga.framebuffer();
    // Mode 13h sees 64 KiB at most.
    const size_t limit =
        kind == VideoKind::Linear256 ? std::min<size_t>(mem.size(), 0x10000) : mem.size();
    const size_t n = std::min(limit, out.pixels.size());
    for (size_t i = 0; i < n; ++i) px[i] = dacRgb[mem[i]];
    return;
  }
  uint32_t attr[16];
  for (int c = 0; c < 16; ++c) attr[c] = dacRgb[vga.attributeToDac(c)];
  const auto &p0 = vga.plane(0), &p1 = vga.plane(1), &p2 = vga.plane(2), &p3 = vga.plane(3);
  const size_t planeSize = std::min({p0.size(), p1.size(), p2.size(), p3.size(), size_t(0x10000)});
  const int bytesPerRow = w / 8;
  for (int y = 0; y < h; ++y) {
    uint32_t* line = px + size_t(y) * w;
    for (int b = 0; b < bytesPerRow; ++b) {
      const size_t o = size_t(y) * bytesPerRow + b;
      if (o >= planeSize) break;
      for (int bit = 0; bit < 8; ++bit) {
        const int sh = 7 - bit;
        const int colour = ((p0[o] >> sh) & 1) | ((p1[o] >> sh) & 1) << 1 | ((p2[o] >> sh) & 1) << 2 |
                           ((p3[o] >> sh) & 1) << 3;
        line[b * 8 + bit] = attr[colour];
      }
    }
    // A width that is no multiple of 8 has its last pixels in a byte of
    // their own.
    for (int x = bytesPerRow * 8; x < w; ++x) line[x] = dacRgb[vga.dacIndexAt(x, y)];
  }
}

}  // namespace pc
