// SPDX-License-Identifier: MIT
#include "display/planar.h"

#include <algorithm>
#include <cstring>

#include "platform/conio.h"
#include "params/params.h"
#include "platform/bios.h"
#include "display/modes.h"
#include "display/pixels.h"

namespace zx {

// Draws pixels, runs, rectangles and text on the planar screen through the graphics controller,
// and text in other modes through the console or vesaplot. The planar routines find a row's start
// in screentable, pick pixels within a byte with masktable (leftmost pixel in the highest bit),
// read the byte to fill the latches, then write the colour. They share the controller's registers,
// so after drawing they put back write mode 0 and a full bit mask.
const unsigned char masktable[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

namespace {
constexpr unsigned kVideoSegment = 0xA000;
constexpr unsigned kGraphicsIndex = 0x3CE, kGraphicsData = 0x3CF;
constexpr unsigned char kModeRegister = 5, kBitMask = 8;

// The index port selects the register that the data port then reaches, so the two writes must keep
// this order.
void graphicsregister(unsigned char index, unsigned char value) {
  outportb(kGraphicsIndex, index);
  outportb(kGraphicsData, value);
}

// Rows outside the row table have no address: drawing there is dropped
// rather than read from beyond the table.
bool rowok(int j) { return j >= 0 && j < kScreenRows; }

// A character takes 16 bytes, one per row: code 65, row 3 is byte 1043 of the font.
unsigned char glyphrow(unsigned char c, int r) {
  return peekb(font.seg, font.off + unsigned(c) * 16 + unsigned(r));
}
}  // namespace

void plot16(int i, int j, int color) {
  if (!rowok(j)) return;
  const unsigned address = unsigned(screentable[j] + (i >> 3));
  graphicsregister(kBitMask, masktable[i & 7]);
  // In write mode 2 the low four bits of the written byte are the colour of the pixels the bit
  // mask selects; the others are refilled from the latches, hence the read before the write.
  graphicsregister(kModeRegister, 2);
  (void)peekb(kVideoSegment, address);  // loads the latches
  pokeb(kVideoSegment, address, uint8_t(color));
  graphicsregister(kModeRegister, 0);
  graphicsregister(kBitMask, 0xFF);
}

void plotspan16(int left, int j, const unsigned char* colours, int n) {
  if (!rowok(j) || n <= 0) return;
  graphicsregister(kModeRegister, 2);
  for (int k = 0; k < n;) {
    const int i = left + k;
    // With left 5 the first pass takes up to 3 pixels, 5 to 7, and the next starts on the byte
    // boundary at 8.
    const int end = std::min(n, k + 8 - (i & 7));  // the pixels that share i's byte
    unsigned char bits[16] = {};
    for (int q = k; q < end; ++q) bits[colours[q] & 15] |= masktable[(left + q) & 7];
    const unsigned address = unsigned(screentable[j] + (i >> 3));
    for (int c = 0; c < 16; ++c) {
      if (!bits[c]) continue;
      graphicsregister(kBitMask, bits[c]);
      (void)peekb(kVideoSegment, address);  // loads the latches
      pokeb(kVideoSegment, address, uint8_t(c));
    }
    k = end;
  }
  graphicsregister(kModeRegister, 0);
  graphicsregister(kBitMask, 0xFF);
}

void fillrect16(int left, int top, int right, int bottom, int color) {
  // The edges themselves are not painted: left 10 and right 20 fill columns 11 to 19.
  left += 1;
  top += 1;
  right -= 1;
  bottom -= 1;
  const int xleft = left & ~7;
  const int xright = (right & 7) == 0 ? right : (right | 7) + 1;
  const int width = xright - xleft;
  const int depth = bottom - top;
  const int bleft = xleft / 8;
  const int pleft = left - xleft;
  const int pright = pleft + (right - left);
  unsigned char bf[100];
  // The row mask holds 800 pixels; a wider rectangle is cut at its right.
  const int bytes = std::min((width + 7) / 8 + 1, int(sizeof bf));
  std::memset(bf, 0, sizeof bf);
  // For columns 11 to 19, pleft is 3 and pright 11, giving masks 0x1F and 0xF0; the spare third
  // byte stays 0, so its write changes no pixel.
  for (int q = pleft; q <= pright && q < 8 * int(sizeof bf); ++q) bf[q / 8] |= masktable[q % 8];
  graphicsregister(kModeRegister, 2);
  for (int r = 0; r <= depth; ++r) {
    if (!rowok(top + r)) continue;
    for (int k = 0; k < bytes; ++k) {
      const unsigned address = unsigned(screentable[top + r] + bleft + k);
      graphicsregister(kBitMask, bf[k]);
      (void)peekb(kVideoSegment, address);
      pokeb(kVideoSegment, address, uint8_t(color));
    }
  }
  graphicsregister(kBitMask, 0xFF);
  graphicsregister(kModeRegister, 0);
}

void drawtext16(const char* string, int col, int row, int fore, int back) {
  const int x0 = (col - 1) * 8, y0 = (row - 1) * 16;
  const int n = int(std::strlen(string));
  for (int r = 0; r < 16; ++r) {
    if (!rowok(y0 + r)) continue;
    unsigned address = unsigned(screentable[y0 + r] + x0 / 8);
    for (int k = 0; k < n; ++k) {
      const unsigned char g = glyphrow(uint8_t(string[k]), r);
      graphicsregister(kModeRegister, 2);
      graphicsregister(kBitMask, g);
      (void)peekb(kVideoSegment, address);
      pokeb(kVideoSegment, address, uint8_t(fore));
      graphicsregister(kModeRegister, 2);
      // The inverted glyph paints the rest of the cell. The latches must be read again first, or
      // this write would put back the pixels from before the foreground was drawn.
      graphicsregister(kBitMask, uint8_t(~g));
      (void)peekb(kVideoSegment, address);
      pokeb(kVideoSegment, address, uint8_t(back));
      ++address;
    }
  }
  graphicsregister(kBitMask, 0xFF);
  graphicsregister(kModeRegister, 0);
}

void drawtext(const char* string, int col, int row, int fore, int back) {
  if (mode == 0x13) {
    // The console's own 8 x 8 characters, in the colour of standard output.
    gotoxy(col, row);
    printout("%s", string);
    return;
  }
  const int x0 = (col - 1) * 8, y0 = (row - 1) * 16;
  const int n = int(std::strlen(string));
  for (int r = 0; r < 16; ++r)
    for (int k = 0; k < n; ++k) {
      const unsigned char g = glyphrow(uint8_t(string[k]), r);
      for (int b = 0; b < 8; ++b) vesaplot(x0 + 8 * k + b, y0 + r, (g & masktable[b]) ? fore : back);
    }
}

}  // namespace zx
