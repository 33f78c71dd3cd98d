// SPDX-License-Identifier: MIT
// The firmware and display hardware as the program calls on them: software
// interrupts with register blocks, I/O ports, bytes of real-mode memory and
// far calls. Everything here lands on the machine the program runs on.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"
#include "pc/regs.h"

namespace zx {

using pc::FarPtr;
using pc::Regs;
using pc::SegRegs;

// Software interrupt n (10h video BIOS, 11h equipment list).
void int86(int n, Regs* in, Regs* out);
void int86x(int n, Regs* in, Regs* out, SegRegs* seg);

// The DAC's ports: the register to read next, the register to write next,
// and the data port (red, green, blue in turn, the index advancing).
constexpr unsigned kDacReadIndex = 0x3C7, kDacWriteIndex = 0x3C8, kDacData = 0x3C9;

// Inline: the 16-colour screens set ports and touch video memory around
// every pixel.
inline void outportb(unsigned port, unsigned char value) { pc::current().out(uint16_t(port), value); }
unsigned char inportb(unsigned port);

inline unsigned char peekb(unsigned seg, unsigned off) { return pc::current().peek(uint16_t(seg), uint16_t(off)); }
inline void pokeb(unsigned seg, unsigned off, unsigned char value) {
  pc::current().poke(uint16_t(seg), uint16_t(off), value);
}
unsigned peekw(unsigned seg, unsigned off);
// Block fill of count bytes from seg:off (a string store).
void fillb(unsigned seg, unsigned off, unsigned char value, unsigned count);
// count bytes from src stored at seg:off, off + step, off + 2 step, ...
// (offsets wrap inside the segment): the same as that many pokeb calls.
void pokebs(unsigned seg, unsigned off, int step, const unsigned char* src, unsigned count);
// count bytes from seg:off onwards into dst (offsets wrap inside the
// segment): the same as that many peekb calls.
void peekbs(unsigned seg, unsigned off, unsigned char* dst, unsigned count);

// Far call of a routine in the PC's memory with the given registers.
void farcall(FarPtr routine, Regs* regs);

// A buffer in conventional memory for requests that pass an address (ES:DI,
// ES:DX); at most 32 KiB. Contents are copied in and out around a request.
FarPtr transferbuffer();
void copytofar(FarPtr dst, const void* src, size_t n);
void copyfromfar(void* dst, FarPtr src, size_t n);

}  // namespace zx
