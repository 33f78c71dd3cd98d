// SPDX-License-Identifier: MIT
// The parameter set: the one set of variables through which the screens
// hand their results to one another. Its defaults, ranges and corrections
// are the plain set's (params/set.h).
#pragma once
#include "params/set.h"
#include "params/state.h"

namespace zx {

// Picture rectangle and map parameters (the parameter form).
inline double &xcorner = state.xcorner, &xside = state.xside, &ycorner = state.ycorner,
              &yside = state.yside;
inline double &h = state.h, &p = state.p;
inline double& iter = state.iter;           // the iteration limit as typed
inline int& iterations = state.iterations;  // the limit used everywhere

// Colouring and attractor points.
inline int& coloring = state.coloring;  // 1 Z-mag, 2 invariant circle, 0 before the first form
inline double &icx = state.icx, &icy = state.icy, &icr = state.icr;
inline double &tsx = state.tsx, &tsy = state.tsy, &tsr = state.tsr;
inline int& targetflag = state.targetflag;

// Orbit explorer.
inline double &xtemp = state.xtemp, &ytemp = state.ytemp;
inline double &x = state.x, &y = state.y;

// Flow flags.
inline int& drawflag = state.drawflag;
inline int& helpflag = state.helpflag;

// Display and start-up choices.
inline int& mode = state.mode;
inline int &xres = state.xres, &yres = state.yres;
inline int& palflag = state.palflag;
inline int& altgetpixel = state.altgetpixel;
inline int& ansiforeground = state.ansiforeground;

// The picture the parameter set describes as the program left it: the
// limit in use, the colouring, the target set only when the dialog turned
// it on, the palette chosen and the mode's size.
Parameters stateparameters();

}  // namespace zx
