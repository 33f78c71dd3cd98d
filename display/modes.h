// SPDX-License-Identifier: MIT
// The display adapter and the current video mode: the VESA probe, the mode
// switch, the row address table and the bank variables of the VESA window.
#pragma once
#include <cstdint>

#include "display/state.h"
#include "platform/bios.h"

namespace zx {

#pragma pack(push, 1)
// The leading part of the VBE controller information block (4F00h).
struct VESABLOCK {
  uint8_t vesasig[4];
  uint16_t version;
  FarPtr oemstring;
  uint8_t capabilities[4];
  FarPtr videomode;  // mode numbers, ended by FFFFh
  uint16_t memory;   // 64 KB blocks
  uint8_t reserved[242];
};
// The leading part of the VBE mode information block (4F01h).
struct VESAMODE {
  uint16_t attrib;
  uint8_t wina_attrib;
  uint8_t winb_attrib;
  uint16_t wingran;  // KB
  uint16_t winsize;  // KB
  uint16_t wina_seg;
  uint16_t winb_seg;
  FarPtr winfuncptr;
  int16_t moreints[3];
  uint8_t morechars[8];
};
#pragma pack(pop)
static_assert(sizeof(VESABLOCK) == 262);
static_assert(sizeof(VESAMODE) == 30);

inline auto& modetable = displaystate.modetable;
inline int& memoryblocks = displaystate.memoryblocks;
inline FarPtr& winfuncptr = displaystate.winfuncptr;
inline long& banksize = displaystate.banksize;
inline int& locationshift = displaystate.locationshift;
inline int& bankshift = displaystate.bankshift;
inline int& activebank = displaystate.activebank;
inline auto& screentable = displaystate.screentable;

// The register blocks of every video BIOS request of the display layer.
inline Regs& reg = displaystate.reg;
inline SegRegs& inreg = displaystate.inreg;

// 1 when the VESA BIOS Extension answered and its window is usable.
int initvesa();
// Enters mode 3, 12h, 13h or one of the VESA 256-colour modes.
void setmode(int mode);

}  // namespace zx
