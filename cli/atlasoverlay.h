// SPDX-License-Identifier: MIT
// What --overlay draws into an atlas: the curve where the fixed point's
// multipliers reach the unit circle, h = 4p / (4 + p^2), the diagonal
// h = p, and a small cross on each tongue tip k:q from q = 7 up to the
// longest period looked for. Lines are one cell wide, found in the
// picture's own cell coordinates; a row at a time, so that the picture is
// never held whole.
#pragma once
#include <cstdint>
#include <vector>

#include "zorpinex/atlas.h"

namespace zx::cli {

// The cell whose centre is nearest: column of h, row (from the top) of p.
// Outside the picture too (then below 0 or at the width or height and past).
long columnof(const atlas::AtlasDescription& desc, double h);
long rowof(const atlas::AtlasDescription& desc, double p);

struct TipCell {
  int k, q;
  double h, p;
  long column, row;
};
// The tips k:q (k and q without a common factor) that lie in the picture,
// with q from 7 to desc.maxperiod.
std::vector<TipCell> tipsof(const atlas::AtlasDescription& desc);

// The columns a line h = f(p) covers in a row (from the top): a run from
// its own centre halfway to its neighbours' centres, so that rows join
// corner to corner. Outside the picture too; drawn, it is clipped.
struct LineRun {
  long lo, hi;
};
LineRun linerun(const atlas::AtlasDescription& desc, double (*f)(double), long row);
double diagonal(double p);  // h = p

class Overlay {
 public:
  explicit Overlay(const atlas::AtlasDescription& desc);
  // Draws into row (counted from the top of the whole picture) of width
  // indices.
  void draw(long row, uint8_t* indices) const;

 private:
  atlas::AtlasDescription desc_;
  std::vector<TipCell> tips_;  // by row
};

}  // namespace zx::cli
