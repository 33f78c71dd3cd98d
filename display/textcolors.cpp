// SPDX-License-Identifier: MIT
#include "display/textcolors.h"

#include "platform/conio.h"
#include "params/params.h"
#include "platform/bios.h"

namespace zx {

void getansiforeground() {
  // Standard output draws in a colour of its own; write something and ask
  // the video BIOS what the first cell came out in.
  clrscr();
  gotoxy(1, 1);
  printout("Loading...");
  gotoxy(1, 1);
  Regs r{};
  r.h.ah = 0x08;
  r.h.bh = 0;
  int86(0x10, &r, &r);
  ansiforeground = r.h.ah & 0x0F;
}

int brightcolor() {
  if (mode == 0x13) {
    // Messages in mode 13h go through standard output, which draws in entry
    // ansiforeground: make that entry a bright azure. The colour passed to
    // the text routine does not matter there.
    outportb(kDacWriteIndex, static_cast<unsigned char>(ansiforeground));
    outportb(kDacData, 0);
    outportb(kDacData, 32);
    outportb(kDacData, 63);
    return 0;
  }
  int best = 0, bestsum = 0;
  for (int i = 0; i < 256; ++i) {
    outportb(kDacReadIndex, static_cast<unsigned char>(i));
    COLORATTRIBUTE c;
    c.r = inportb(kDacData);
    c.g = inportb(kDacData);
    c.b = inportb(kDacData);
    const int sum = c.r + c.g + c.b;
    if (sum > bestsum) {  // strictly brighter only: the lowest index keeps a tie
      bestsum = sum;
      best = i;
    }
  }
  return best;
}

}  // namespace zx
