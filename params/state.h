// Everything the program keeps from one screen to the next, in one place,
// so that one call sets it all back to how the program starts. The screens
// use the members by their own names (xcorner, mode, gifname, ...), which
// the headers that own them bind to the members below.
#pragma once
#include <cstdint>

#include "pc/regs.h"

namespace zx {

constexpr int kModeTableSize = 12;  // 11 mode numbers and the terminator
constexpr int kScreenRows = 1024;

struct ProgramState {
  // The parameter set (params/params.h).
  double xcorner = 0, xside = 0, ycorner = 0, yside = 0;
  double h = 0, p = 0;
  double iter = 0;
  int iterations = 0;
  int coloring = 0;
  double icx = 0, icy = 0, icr = 0;
  double tsx = 0, tsy = 0, tsr = 0;
  int targetflag = 0;
  double xtemp = 0, ytemp = 0;
  double x = 0, y = 0;
  int drawflag = 0;
  int helpflag = 0;
  int mode = 0;
  int xres = 0, yres = 0;
  int palflag = 0;
  pc::FarPtr font{};
  int altgetpixel = 0;
  int ansiforeground = 0;

  // The adapter and the current mode (display/modes.h).
  uint16_t modetable[kModeTableSize] = {};
  int memoryblocks = 0;
  pc::FarPtr winfuncptr{};
  long banksize = 0;
  int locationshift = 0;
  int bankshift = 0;
  int activebank = 0;
  long screentable[kScreenRows] = {};
  pc::Regs reg{};
  pc::SegRegs inreg{};

  // Saving (export/).
  int saveflag = 0;
  char gifname[13] = "zorpin01.gif";
};

extern ProgramState state;

// Every member back to its start value, as at program start.
void resetprogramstate();

}  // namespace zx
