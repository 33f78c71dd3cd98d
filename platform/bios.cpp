// SPDX-License-Identifier: MIT
#include "platform/bios.h"

#include "pc/machine.h"

namespace zx {

// Forwards to the machine that pc::current() returns, with ports, segments and offsets cut to 16
// bits, and keeps no state of its own. int86 is int86x with a zeroed segment block that is dropped
// afterwards, so a service that answers in ES needs int86x.
void int86(int n, Regs* in, Regs* out) {
  SegRegs s{};
  int86x(n, in, out, &s);
}

void int86x(int n, Regs* in, Regs* out, SegRegs* seg) {
  pc::Machine& m = pc::current();
  // The copy lets in and out be the same block, as callers do pass it; an interrupt without a case
  // returns the input registers unchanged.
  Regs r = *in;
  switch (n) {
    case 0x10:
      m.int10(r, *seg);
      break;
    case 0x11:
      r.x.ax = m.int11();
      break;
    default:
      break;
  }
  *out = r;
}

unsigned char inportb(unsigned port) { return pc::current().in(uint16_t(port)); }

unsigned peekw(unsigned seg, unsigned off) {
  return pc::current().peekw(uint16_t(seg), uint16_t(off));
}
void fillb(unsigned seg, unsigned off, unsigned char value, unsigned count) {
  pc::current().fill(uint16_t(seg), uint16_t(off), value, count);
}
void pokebs(unsigned seg, unsigned off, int step, const unsigned char* src, unsigned count) {
  pc::current().pokeRun(uint16_t(seg), uint16_t(off), step, src, count);
}

void peekbs(unsigned seg, unsigned off, unsigned char* dst, unsigned count) {
  pc::current().peekRun(uint16_t(seg), uint16_t(off), dst, count);
}

void farcall(FarPtr routine, Regs* regs) { pc::current().farCall(routine, *regs); }

// The same address on each call, so a new request overwrites the previous one's data.
FarPtr transferbuffer() { return FarPtr{0, pc::kTransferSegment}; }
void copytofar(FarPtr dst, const void* src, size_t n) {
  pc::current().copyIn(dst.linear(), src, n);
}
void copyfromfar(void* dst, FarPtr src, size_t n) { pc::current().copyOut(dst, src.linear(), n); }

}  // namespace zx
