// SPDX-License-Identifier: MIT
#include "host/common/layout.h"

#include <algorithm>
#include <cmath>

namespace host {

Rect screenRect(Size out) {
  if (out.w <= 0 || out.h <= 0) return {};
  Rect r;
  if (long(out.w) * 3 >= long(out.h) * 4) {  // wider than 4:3: bars left and right
    r.h = out.h;
    r.w = std::min(out.w, int((long(out.h) * 8 + 3) / 6));  // h * 4 / 3, rounded
  } else {
    r.w = out.w;
    r.h = std::min(out.h, int((long(out.w) * 6 + 4) / 8));  // w * 3 / 4, rounded
  }
  r.x = (out.w - r.w) / 2;
  r.y = (out.h - r.h) / 2;
  return r;
}

namespace {

Rect centred(Size inner, Size out) {
  return {(out.w - inner.w) / 2, (out.h - inner.h) / 2, inner.w, inner.h};
}

ScalePlan sharpPlan(Size src, Size out) {
  ScalePlan plan;
  plan.dest = screenRect(out);
  // The smallest whole multiple at or above the size on each axis (at
  // least 1: a larger source is only shrunk).
  const int kx = std::max(1, (plan.dest.w + src.w - 1) / src.w);
  const int ky = std::max(1, (plan.dest.h + src.h - 1) / src.h);
  plan.stage = {src.w * kx, src.h * ky};
  plan.smooth = !(plan.stage == Size{plan.dest.w, plan.dest.h});
  return plan;
}

// The whole multiples (kx, ky) that fit the output, as near 4:3 as allowed.
bool integerMultiples(Size src, Size out, int& bestX, int& bestY) {
  const int maxX = out.w / src.w, maxY = out.h / src.h;
  if (maxX < 1 || maxY < 1) return false;
  const double want = std::log(4.0 / 3.0);
  double bestError = 0;
  long bestArea = -1;
  bool bestWithin = false;
  for (int kx = 1; kx <= maxX; ++kx)
    for (int ky = 1; ky <= maxY; ++ky) {
      const double error = std::fabs(std::log(double(src.w) * kx / (double(src.h) * ky)) - want);
      const bool within = error <= kIntegerAspectSlack;
      const long area = long(kx) * ky;
      bool better;
      if (within != bestWithin) better = within;
      else if (within) better = area > bestArea || (area == bestArea && error < bestError);
      else better = bestArea < 0 || error < bestError - 1e-12 ||
                    (std::fabs(error - bestError) <= 1e-12 && area > bestArea);
      if (better) {
        bestX = kx;
        bestY = ky;
        bestError = error;
        bestArea = area;
        bestWithin = within;
      }
    }
  return true;
}

}  // namespace

ScalePlan scalePlan(ScaleMode mode, Size src, Size out) {
  if (src.w <= 0 || src.h <= 0 || out.w <= 0 || out.h <= 0) return {};
  switch (mode) {
    case ScaleMode::Smooth: {
      ScalePlan plan;
      plan.dest = screenRect(out);
      plan.stage = src;
      plan.smooth = !(src == Size{plan.dest.w, plan.dest.h});
      return plan;
    }
    case ScaleMode::Integer: {
      int kx = 0, ky = 0;
      // A source larger than the window cannot be shown whole at one to
      // one: it is shrunk as the sharp scaling does.
      if (!integerMultiples(src, out, kx, ky)) return sharpPlan(src, out);
      const Size size{src.w * kx, src.h * ky};
      return {centred(size, out), size, false};
    }
    case ScaleMode::Sharp:
      break;
  }
  return sharpPlan(src, out);
}

Size fourThreeSize(Size mode) { return {mode.w, (mode.w * 3 + 2) / 4}; }

Size initialWindowSize(Size desktop, Size mode) {
  const int aw = desktop.w * 3 / 4, ah = desktop.h * 3 / 4;
  const Size unit = fourThreeSize(mode);
  if (unit.w > 0 && unit.h > 0) {
    const int k = std::min(aw / unit.w, ah / unit.h);
    if (k >= 2) return {unit.w * k, unit.h * k};
  }
  // In steps of 4 x 3, so the size is exactly 4:3.
  const int steps = std::max(160, std::min(aw / 4, ah / 3));
  return {steps * 4, steps * 3};
}

}  // namespace host
