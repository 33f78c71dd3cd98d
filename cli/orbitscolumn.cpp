// SPDX-License-Identifier: MIT
#include "cli/orbitscolumn.h"

#include <cmath>
#include <limits>

#include "zorpinex/mapstep.h"

namespace zx::cli {

namespace {

// Follows one orbit and turns its kept points into a column of pixels. followorbit steps the map,
// drops the transient and counts each kept value in the bin binof gives; columnpixels then turns
// the counts into colour indices through densityindex. An escape ends the orbit at once, and its
// column is blanked whatever was counted before.
double shown(Show show, double x, double y) {
  switch (show) {
    case Show::x: return x;
    case Show::y: return y;
    case Show::r: break;
  }
  const double dx = x - 1, dy = y - 1;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

int binof(const OrbitSetup& s, double v) {
  // Negated so that a NaN, which fails both comparisons, gives -1 too.
  if (!(v >= s.lo && v <= s.hi)) return -1;
  const double t = (v - s.lo) / (s.hi - s.lo) * s.bins;
  const int b = int(t);
  return b < s.bins ? b : s.bins - 1;
}

bool followorbit(const OrbitSetup& s, double h, double p, double* values, std::vector<std::uint32_t>& counts) {
  counts.assign(std::size_t(s.bins), 0);
  const double half = h / 2;
  double x = s.startx, y = s.starty;
  for (long long n = 0; n < s.transient; ++n)
    if (mapstep(x, y, p, half) > kEscape) {
      if (values)
        for (long long k = 0; k < s.measure; ++k) values[k] = std::numeric_limits<double>::quiet_NaN();
      return false;
    }
  for (long long k = 0; k < s.measure; ++k) {
    if (mapstep(x, y, p, half) > kEscape) {
      if (values)
        for (; k < s.measure; ++k) values[k] = std::numeric_limits<double>::quiet_NaN();
      return false;
    }
    const double v = shown(s.show, x, y);
    if (values) values[k] = v;
    if (const int b = binof(s, v); b >= 0) ++counts[std::size_t(b)];
  }
  return true;
}

std::uint8_t densityindex(std::uint32_t count, long long measure) {
  if (count == 0) return 0;
  // The logarithm of 1 is 0, which the next line would divide by.
  if (measure <= 1) return 255;
  // 10 points of 1000 give f = 1/3, 254 * f rounds to 85 and the index is 86.
  const double f = std::log(double(count)) / std::log(double(measure));
  const long i = std::lround(254 * f);
  return std::uint8_t(1 + (i < 0 ? 0 : i > 254 ? 254 : i));
}

void columnpixels(const std::vector<std::uint32_t>& counts, bool escaped, long long measure, std::uint8_t* out,
                  std::size_t stride) {
  const std::size_t bins = counts.size();
  for (std::size_t r = 0; r < bins; ++r)
    out[r * stride] = escaped ? 0 : densityindex(counts[bins - 1 - r], measure);
}

}  // namespace zx::cli
