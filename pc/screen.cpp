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
  out.width = vga.width();
  out.height = vga.height();
  out.pixels.resize(size_t(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.pixels[size_t(y) * out.width + x] = dacRgb[vga.dacIndexAt(x, y)];
}

}  // namespace pc
