// SPDX-License-Identifier: MIT
// What the display keeps from one screen to the next: the adapter's mode
// list, the VESA window and its current bank, the row address table, the
// register blocks of its BIOS requests and the character set the graphics
// screens write with. display/modes.h and display/planar.h bind the names
// the screens use to these members.
#pragma once
#include <cstdint>

#include "platform/bios.h"

namespace zx {

constexpr int kModeTableSize = 12;  // 11 mode numbers and the terminator
constexpr int kScreenRows = 1024;

struct DisplayState {
  uint16_t modetable[kModeTableSize] = {};
  int memoryblocks = 0;
  FarPtr winfuncptr{};
  long banksize = 0;
  int locationshift = 0;
  int bankshift = 0;
  int activebank = 0;
  long screentable[kScreenRows] = {};
  Regs reg{};
  SegRegs inreg{};
  FarPtr font{};  // the ROM's 8 x 16 character bitmaps
};

extern DisplayState displaystate;

// Every member back to its start value, as at program start.
void resetdisplaystate();

}  // namespace zx
