// SPDX-License-Identifier: MIT
// The parameters and the flags the program keeps from one screen to the
// next, in one place, so that one call sets them back to how the program
// starts. The screens use the members by their own names (xcorner, mode,
// ...), which params/params.h binds to the members below. The display and
// the save keep their own (display/state.h, export/state.h).
#pragma once

namespace zx {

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
  int altgetpixel = 0;
  int ansiforeground = 0;
};

extern ProgramState state;

// Every member back to its start value, as at program start.
void resetparameterstate();

}  // namespace zx
