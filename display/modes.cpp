// SPDX-License-Identifier: MIT
#include "display/modes.h"

#include <cstring>

#include "params/params.h"

namespace zx {

int initvesa() {
  VESABLOCK vb;
  FarPtr buf = transferbuffer();
  std::memset(&reg, 0, sizeof reg);
  reg.x.ax = 0x4F00;
  reg.x.di = buf.off;
  inreg.es = buf.seg;
  int86x(0x10, &reg, &reg, &inreg);
  if (reg.x.ax != 0x004F) return 0;
  copyfromfar(&vb, buf, sizeof vb);
  memoryblocks = vb.memory;

  // Only the modes the menu can offer are kept; the table has room for 11.
  int n = 0;
  for (unsigned k = 0; k < 0x8000 && n < kModeTableSize - 1; ++k) {
    const int m = int16_t(peekw(vb.videomode.seg, vb.videomode.off + 2 * k));
    if (m == -1) break;
    if (m > 0x99 && m < 0x10A) modetable[n++] = uint16_t(m);
  }
  modetable[n] = 0xFFFF;

  // The window geometry of mode 101h serves every VESA mode.
  VESAMODE vm{};
  reg.x.ax = 0x4F01;
  reg.x.cx = 0x101;
  reg.x.di = buf.off;
  inreg.es = buf.seg;
  int86x(0x10, &reg, &reg, &inreg);
  if (reg.x.ax == 0x004F) copyfromfar(&vm, buf, sizeof vm);
  winfuncptr = vm.winfuncptr;
  banksize = long(vm.winsize) * 1024;
  switch (banksize) {
    case 4096: locationshift = 12; break;
    case 16384: locationshift = 14; break;
    case 65536: locationshift = 16; break;
    default: break;
  }
  const unsigned ratio = vm.wingran ? unsigned(vm.winsize) / vm.wingran : 0;
  switch (ratio) {
    case 1: bankshift = 0; break;
    case 2: bankshift = 1; break;
    case 4: bankshift = 2; break;
    case 8: bankshift = 3; break;
    case 16: bankshift = 4; break;
    case 32: bankshift = 5; break;
    case 64: bankshift = 6; break;
    default: break;
  }
  // A window the pixel routines cannot address (no mode information, a
  // size or ratio outside the table) would scatter every pixel: such an
  // adapter is treated as having no usable extension, and pictures use
  // mode 13h.
  const bool sizeok = banksize == 4096 || banksize == 16384 || banksize == 65536;
  const bool ratiook = ratio == 1 || ratio == 2 || ratio == 4 || ratio == 8 || ratio == 16 ||
                       ratio == 32 || ratio == 64;
  if (!sizeok || !ratiook) return 0;
  return 1;
}

void setmode(int newmode) {
  if (newmode <= 0x13) {
    reg.h.ah = 0;
    reg.h.al = uint8_t(newmode);
    int86(0x10, &reg, &reg);
  } else {
    reg.x.ax = 0x4F02;
    reg.x.bx = uint16_t(newmode);
    int86(0x10, &reg, &reg);
    activebank = -1;
  }
  if (newmode == 0x12) {  // the 16-colour screens: title, help, selection
    xres = 640;
    yres = 480;
  } else if (const ModeSize* m = modenumbered(newmode)) {
    xres = m->width;
    yres = m->height;
  } else {
    return;  // text mode keeps the last graphics resolution
  }
  const long pitch = newmode == 0x12 ? xres / 8 : xres;
  for (int i = 0; i < yres; ++i) screentable[i] = long(i) * pitch;
}

}  // namespace zx
