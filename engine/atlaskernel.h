// SPDX-License-Identifier: MIT
// The atlas's arithmetic, inside the library: a band of cells fixed once,
// each orbit's state when its run ends, and the rules that turn a cell's
// orbits into its fates and measures. Every vector path hands the same
// orbit records to the same rules, so every path gives the same cells.
#pragma once
#include <cstdint>

#include "zorpinex/atlas.h"

namespace zx::atlas {

using render::Path;

struct Plan {
  int xres = 0, yres = 0;  // columns, and rows computed per column
  int row0 = 0;            // the first computed row, counted from the bottom
  double hmin = 0, dh = 0, pmin = 0, dp = 0;
  int starts = 0;
  Start start[kMaxStarts];
  int transient = 0, measure = 0, maxperiod = 0;
};

// Rows firstrow to firstrow + rows - 1, from the bottom (rows 0: to the top).
Plan prepare(const AtlasDescription& desc, int firstrow = 0, int rows = 0);

// A cell's h and p at column c and row r of the whole atlas, from the bottom.
inline double planh(const Plan& plan, int c) { return plan.hmin + (double(c) + 0.5) * plan.dh; }
inline double planp(const Plan& plan, int r) { return plan.pmin + (double(r) + 0.5) * plan.dp; }

// An orbit as its run left it: escaped, or after transient + measure steps.
struct Orbit {
  double x = 0, y = 0;    // the last point
  double v1 = 0, v2 = 0;  // the tangent vector, without the powers of two taken out
  double scale = 0;       // log2 of what was taken out since the transient ended
  double turns = 0;       // counter-clockwise crossings of (1, 1)'s left ray, less the clockwise ones
  double xt = 0, yt = 0;  // the point when the transient ended
  double v1t = 0, v2t = 0;
  bool escaped = false;
  // The return search's answer when the lanes have looked already (see
  // periodsof in atlas.cpp): the period, -1 for an escape on the way, or 0.
  bool searched = false;
  int period = 0;
};

// The plain run of one orbit.
Orbit plainorbit(const Plan& plan, double h, double p, const Start& s);

// A cell from its orbits, one per start in order.
Cell decide(const Plan& plan, double h, double p, const Orbit* orbits);

// The orbits of the cells of columns c0 to c1 - 1 (column c0 first, each
// from row row0 up, the plan's starts in order for each cell).
void orbitsscalar(const Plan& plan, int c0, int c1, Orbit* out);
void orbitssse2(const Plan& plan, int c0, int c1, Orbit* out);
void orbitsavx2(const Plan& plan, int c0, int c1, Orbit* out);
void orbitsavx512(const Plan& plan, int c0, int c1, Orbit* out);
void orbitssimd128(const Plan& plan, int c0, int c1, Orbit* out);

// The cells of columns c0 to c1 - 1 on path, laid out as computecolumns'.
void computecells(const Plan& plan, int c0, int c1, Cell* out, Path path);

// The columns a thread of threads computes in one go (renderatlas's runs).
int runcolumns(const Plan& plan, int threads);

}  // namespace zx::atlas
