// SPDX-License-Identifier: MIT
#include "cli/atlasoverlay.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "cli/atlascolours.h"

namespace zx::cli {

namespace {

constexpr int kFirstTipPeriod = 7;
constexpr long kArm = 2;  // cells of a cross's arm

// The nearest of the centres about a first guess, by the picture's own
// centres (so the cell found is the one the atlas computed at that value).
template <class Centre>
long nearest(double v, double guess, const Centre& centre) {
  const double g = std::floor(guess);
  // Far outside the picture every value is as good as any other there. Far
  // is well past the longest side yet leaves room for differences of two
  // such cells in a long of 32 bits (WebAssembly's).
  constexpr long kFar = 1L << 29;
  if (!(std::fabs(g) < double(kFar))) return g < 0 ? -kFar : kFar;
  long best = long(g);
  double bestd = std::fabs(centre(best) - v);
  for (long c : {long(g) - 1, long(g) + 1}) {
    const double d = std::fabs(centre(c) - v);
    if (d < bestd || (d == bestd && c < best)) {
      best = c;
      bestd = d;
    }
  }
  return best;
}

// cellh and cellp at any column or row, in the picture or beside it.
double centreh(const atlas::AtlasDescription& s, long i) {
  return i >= 0 && i < s.width ? atlas::cellh(s, int(i))
                               : s.hmin + (double(i) + 0.5) * ((s.hmax - s.hmin) / s.width);
}
double centrep(const atlas::AtlasDescription& s, long j) {
  return j >= 0 && j < s.height ? atlas::cellp(s, int(j))
                                : s.pmin + (double(s.height - 1 - j) + 0.5) * ((s.pmax - s.pmin) / s.height);
}

void mark(uint8_t* row, long width, long c, uint8_t index) {
  if (c >= 0 && c < width) row[c] = index;
}

}  // namespace

long columnof(const atlas::AtlasDescription& s, double h) {
  const double dh = (s.hmax - s.hmin) / s.width;
  return nearest(h, (h - s.hmin) / dh, [&](long i) { return centreh(s, i); });
}

long rowof(const atlas::AtlasDescription& s, double p) {
  const double dp = (s.pmax - s.pmin) / s.height;
  return nearest(p, (s.pmax - p) / dp, [&](long j) { return centrep(s, j); });
}

std::vector<TipCell> tipsof(const atlas::AtlasDescription& s) {
  std::vector<TipCell> tips;
  for (int q = kFirstTipPeriod; q <= s.maxperiod; ++q)
    for (int k = 1; k < q; ++k) {
      if (std::gcd(k, q) != 1) continue;
      const atlas::Tip t = atlas::tongue(k, q);
      if (!(t.h >= s.hmin && t.h <= s.hmax && t.p >= s.pmin && t.p <= s.pmax)) continue;
      const long c = std::clamp(columnof(s, t.h), 0L, long(s.width) - 1);
      const long r = std::clamp(rowof(s, t.p), 0L, long(s.height) - 1);
      tips.push_back({k, q, t.h, t.p, c, r});
    }
  return tips;
}

Overlay::Overlay(const atlas::AtlasDescription& desc) : desc_(desc), tips_(tipsof(desc)) {
  std::stable_sort(tips_.begin(), tips_.end(), [](const TipCell& a, const TipCell& b) { return a.row < b.row; });
}

double diagonal(double p) { return p; }

LineRun linerun(const atlas::AtlasDescription& desc, double (*f)(double), long row) {
  const long here = columnof(desc, f(centrep(desc, row)));
  long lo = here, hi = here;
  for (long next : {row - 1, row + 1}) {
    const long there = columnof(desc, f(centrep(desc, next)));
    // Of the columns between the two centres this row takes the half
    // nearer its own; the row above takes the middle one of an odd number.
    const long between = std::labs(there - here) - 1;
    if (between <= 0) continue;
    const long mine = next < row ? between / 2 : (between + 1) / 2;
    if (there > here) hi = std::max(hi, here + mine);
    else lo = std::min(lo, here - mine);
  }
  return {lo, hi};
}

void Overlay::draw(long row, uint8_t* indices) const {
  const long width = desc_.width;
  for (const auto& [f, index] : {std::pair{&atlas::curveh, kCurveIndex}, std::pair{&diagonal, kDiagonalIndex}}) {
    const LineRun run = linerun(desc_, f, row);
    for (long c = std::max(run.lo, 0L); c <= std::min(run.hi, width - 1); ++c) indices[c] = index;
  }
  auto first = std::lower_bound(tips_.begin(), tips_.end(), row - kArm,
                                [](const TipCell& t, long r) { return t.row < r; });
  for (auto t = first; t != tips_.end() && t->row <= row + kArm; ++t) {
    if (t->row == row)
      for (long c = t->column - kArm; c <= t->column + kArm; ++c) mark(indices, width, c, kTipIndex);
    else
      mark(indices, width, t->column, kTipIndex);
  }
}

}  // namespace zx::cli
