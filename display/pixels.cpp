// SPDX-License-Identifier: MIT
#include "display/pixels.h"

#include <algorithm>

#include "params/params.h"
#include "platform/bios.h"
#include "display/modes.h"

namespace zx {

namespace {
constexpr unsigned kVideoSegment = 0xA000;

// Rows outside the row table have no address: a pixel there is dropped (and
// reads as 0) rather than taken from beyond the table.
bool rowok(int j) { return j >= 0 && j < kScreenRows; }

void positionwindow(int window, long bank) {
  Regs r{};
  r.h.bh = 0;
  r.h.bl = uint8_t(window);
  r.x.dx = uint16_t(bank << bankshift);
  farcall(winfuncptr, &r);
}

// Where a byte of the VESA screen is: its bank, and its offset in the
// window when that bank is shown.
struct Place {
  long bank;
  unsigned offset;
};
Place placeof(long location) {
  const long bank = location >> locationshift;
  return {bank, unsigned(location - (bank << locationshift))};
}

// Moves the window to bank unless it is there already.
void showbank(int window, long bank) {
  if (bank == activebank) return;
  activebank = int(bank);
  positionwindow(window, bank);
}
}  // namespace

void plot(int i, int j, int color) {
  if (!rowok(j)) return;
  if (mode == 0x13) {
    pokeb(kVideoSegment, unsigned(screentable[j] + i), uint8_t(color));
    return;
  }
  vesaplot(i, j, color);
}

void vesaplot(int i, int j, int color) {
  if (!rowok(j)) return;
  const Place at = placeof(screentable[j] + i);
  showbank(0, at.bank);
  pokeb(kVideoSegment, at.offset, uint8_t(color));
}

void plotcolumn(int i, int bottom, const unsigned char* colours, int n) {
  // A run: pixels k0 to k - 1, stored at offset o0 onwards by step.
  int k0 = 0, count = 0, step = 0;
  unsigned o0 = 0, last = 0;
  auto flush = [&] {
    if (count) pokebs(kVideoSegment, o0, step, colours + k0, unsigned(count));
    count = 0;
  };
  for (int k = 0; k < n; ++k) {
    const int j = bottom - k;
    if (!rowok(j)) continue;
    unsigned offset;
    if (mode == 0x13) {
      offset = unsigned(screentable[j] + i) & 0xFFFF;
    } else {
      const Place at = placeof(screentable[j] + i);
      offset = at.offset;
      if (at.bank != activebank) flush();  // the run so far is in the old bank
      showbank(0, at.bank);
    }
    // A row left out, or rows not evenly spaced, end the run.
    const bool follows = count > 0 && k == k0 + count && (count == 1 || int(offset) - int(last) == step);
    if (!follows) {
      flush();
      k0 = k;
      o0 = offset;
    } else if (count == 1) {
      step = int(offset) - int(last);
    }
    last = offset;
    ++count;
  }
  flush();
}

int getpixel(int i, int j) {
  if (!rowok(j)) return 0;
  if (mode == 0x13) return peekb(kVideoSegment, unsigned(screentable[j] + i));
  const Place at = placeof(screentable[j] + i);
  showbank(1, at.bank);
  return peekb(kVideoSegment, at.offset);
}

void getpixelrow(int j, int width, unsigned char* row) {
  if (!rowok(j)) {
    for (int i = 0; i < width; ++i) row[i] = 0;
    return;
  }
  if (mode == 0x13) {
    peekbs(kVideoSegment, unsigned(screentable[j]), row, unsigned(std::max(width, 0)));
    return;
  }
  for (int i = 0; i < width;) {
    const Place at = placeof(screentable[j] + i);
    // Up to where the next bank begins: the window moves only there.
    const long run = std::min<long>(width - i, (1L << locationshift) - long(at.offset));
    showbank(1, at.bank);
    peekbs(kVideoSegment, at.offset, row + i, unsigned(run));
    i += int(run);
  }
}

int getpixelb(int i, int j) {
  Regs r{};
  r.h.ah = 0x0D;
  r.h.bh = 0;
  r.x.cx = uint16_t(i);
  r.x.dx = uint16_t(j);
  int86(0x10, &r, &r);
  return r.h.al;
}

void cls(int color) {
  if (mode == 0x13) {
    for (int j = 0; j < yres; ++j) fillb(kVideoSegment, unsigned(screentable[j]), uint8_t(color), unsigned(xres));
    return;
  }
  for (int j = 0; j < yres; ++j) {
    const long location = screentable[j];
    const long bank = location >> locationshift;
    const long offset = location - (bank << locationshift);
    if (offset == 0) {
      // The row starts a bank: map it and fill the row in one piece.
      positionwindow(0, bank);
      fillb(kVideoSegment, 0, uint8_t(color), unsigned(xres));
    } else if (offset + xres > banksize) {
      // The row crosses into the next bank.
      for (int i = 0; i < xres; ++i) vesaplot(i, j, color);
    } else {
      fillb(kVideoSegment, unsigned(offset), uint8_t(color), unsigned(xres));
    }
  }
  activebank = -1;
}

void clsb(int color) {
  Regs r{};
  r.h.ah = 0x06;
  r.h.al = 0;
  r.h.bh = uint8_t(color);
  r.h.ch = 0;
  r.h.cl = 0;
  r.h.dh = 48;
  r.h.dl = 128;
  int86(0x10, &r, &r);
}

}  // namespace zx
