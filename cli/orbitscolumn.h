// SPDX-License-Identifier: MIT
// One column of the orbit diagram: the orbit of one parameter value, the
// points kept after its transient, and how many of them fall in each bin
// of the value axis.
#pragma once
#include <cstdint>
#include <vector>

namespace zx::cli {

enum class Show { x, y, r };  // r: the distance from the fixed point (1, 1)

struct OrbitSetup {
  double startx = 1.1, starty = 1.0;
  long long transient = 1000;  // steps before the first point kept
  long long measure = 1000;    // points kept
  Show show = Show::r;
  double lo = 0, hi = 2;  // the value axis
  int bins = 768;
};

// The bin of value v, 0 for the lowest; -1 outside lo to hi (hi itself is
// in the top bin).
int binof(const OrbitSetup& s, double v);

// Follows the orbit at (h, p) from the start. values, when not null, gets
// the measure kept values, NaN from an escape on; counts (bins entries,
// zeroed here) the kept points in each bin. Returns false when the orbit
// escaped, in the transient or among the kept points.
bool followorbit(const OrbitSetup& s, double h, double p, double* values, std::vector<std::uint32_t>& counts);

// The colour index of a pixel with count of measure points: 0 for none,
// 1 for one, up to 255 for all of them, logarithmic in between.
std::uint8_t densityindex(std::uint32_t count, long long measure);

// The column's pixels from the top (the highest bin) down: empty when the
// orbit escaped.
void columnpixels(const std::vector<std::uint32_t>& counts, bool escaped, long long measure, std::uint8_t* out,
                  std::size_t stride);

}  // namespace zx::cli
