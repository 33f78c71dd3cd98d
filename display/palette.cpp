// SPDX-License-Identifier: MIT
#include "display/palette.h"

#include "display/cycling.h"
#include "platform/conio.h"
#include "params/params.h"
#include "platform/bios.h"

namespace zx {

void setpalette(const signed char* buffer) {
  // The BIOS takes the whole table in one request from conventional memory.
  const FarPtr block = transferbuffer();
  copytofar(block, buffer, 256 * 3);
  Regs r{};
  SegRegs s{};
  r.x.ax = 0x1012;
  r.x.bx = 0;
  r.x.cx = 256;
  r.x.dx = block.off;
  s.es = block.seg;
  int86x(0x10, &r, &r, &s);
}

void cycle() {
  const signed char(&pal)[256][3] = palette[palflag];
  int shift = 0;
  while (!kbhit()) {
    // Register 0 is the background and stays black; 1..255 rotate as a ring.
    for (int z = 1; z <= 255; ++z) {
      const int from = cycledentry(z, shift);
      outportb(kDacWriteIndex, static_cast<unsigned char>(z));
      outportb(kDacData, static_cast<unsigned char>(pal[from][0]));
      outportb(kDacData, static_cast<unsigned char>(pal[from][1]));
      outportb(kDacData, static_cast<unsigned char>(pal[from][2]));
    }
    delay(100);
    if (++shift == kCycleFrames) shift = 0;
  }
  getch();
}

}  // namespace zx
