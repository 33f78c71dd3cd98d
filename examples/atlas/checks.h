// SPDX-License-Identifier: MIT
// The atlas held against the fixed point's closed forms: the measurements
// the tables program prints at large sizes and the tests make at small
// ones. Only the engine's public folder and the help page's chart.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "zorpinex/atlas.h"
#include "zorpinex/mapstep.h"

namespace zx::atlascheck {

using atlas::AtlasDescription;
using atlas::Cell;

// The cells of an atlas, rows from the top down, on every core.
inline std::vector<Cell> cellsof(const AtlasDescription& a, int threads = 0) {
  std::vector<Cell> out;
  out.reserve(size_t(a.width) * size_t(a.height));
  render::RenderSettings rs;
  rs.threads = threads;
  const auto o = atlas::renderatlas(a, rs, [&](const Cell* row) { out.insert(out.end(), row, row + a.width); });
  if (o.status != render::Status::done) out.clear();
  return out;
}

// An atlas of the default starts and run over a rectangle of (h, p).
inline AtlasDescription square(int w, int h, double hmin = 0, double hmax = 1, double pmin = 0, double pmax = 1) {
  AtlasDescription a;
  a.hmin = hmin, a.hmax = hmax, a.pmin = pmin, a.pmax = pmax;
  a.width = w, a.height = h;
  a.starts = atlas::defaultstarts();
  return a;
}

// A window of an n x n atlas of the unit square about a point (h, p):
// cells i0 to i1 - 1 across and rows j0 to j1 - 1 from the top, with the
// same centres as in the whole square.
struct Window {
  int i0 = 0, i1 = 0, j0 = 0, j1 = 0, n = 0;
  AtlasDescription atlas() const {
    return square(i1 - i0, j1 - j0, double(i0) / n, double(i1) / n, 1 - double(j1) / n, 1 - double(j0) / n);
  }
  double h(int i) const { return (i0 + i + 0.5) / n; }
  double p(int j) const { return 1 - (j0 + j + 0.5) / n; }
};

inline Window around(int n, double hlo, double hhi, double plo, double phi) {
  auto cell = [n](double v) { return std::clamp(int(std::floor(v * n)), 0, n); };
  Window w;
  w.n = n;
  w.i0 = cell(hlo), w.i1 = std::max(cell(hhi), w.i0 + 1);
  w.j0 = n - cell(phi), w.j1 = std::max(n - cell(plo), w.j0 + 1);
  w.i1 = std::min(w.i1, n), w.j1 = std::min(w.j1, n);
  return w;
}

// The Jacobian of one step at (x, y) by central differences of the step
// itself: J[r][c] is d(out r)/d(in c).
struct Matrix {
  double a[2][2] = {};
};
inline Matrix differenced(double h, double p, double x, double y, double e = 1e-6) {
  Matrix m;
  for (int c = 0; c < 2; ++c) {
    double x1 = x + (c == 0 ? e : 0), y1 = y + (c == 1 ? e : 0);
    double x0 = x - (c == 0 ? e : 0), y0 = y - (c == 1 ? e : 0);
    mapstep(x1, y1, p, h / 2);
    mapstep(x0, y0, p, h / 2);
    m.a[0][c] = (x1 - x0) / (2 * e);
    m.a[1][c] = (y1 - y0) / (2 * e);
  }
  return m;
}

// Where a start goes in a long plain run: escapes, comes within 1e-9 of
// (1, 1), or neither (another attractor, or still on its way).
enum class Long { escapes, point, neither };
inline Long longrun(double h, double p, double x, double y, long steps) {
  for (long n = 0; n < steps; ++n) {
    if (mapstep(x, y, p, h / 2) > kEscape) return Long::escapes;
    if ((n & 255) == 255 && std::fabs(x - 1) + std::fabs(y - 1) < 1e-9) return Long::point;
  }
  return std::fabs(x - 1) + std::fabs(y - 1) < 1e-9 ? Long::point : Long::neither;
}

// The chart's colour of each zone, and the zone of a chart colour (0: a
// yellow line or a label).
constexpr int kZoneColour[5] = {0, 12, 9, 2, 6};
inline int zoneofcolour(int c) {
  for (int z = 1; z <= 4; ++z)
    if (kZoneColour[z] == c) return z;
  return 0;
}

// A cell's tongue: the smallest period of its periodic starts and the
// rotation the first of them turns at, when that is exactly 1/q.
inline bool intongue(const Cell& c, int q) {
  return c.period == q && c.rotation == 1.0 / double(q);
}

}  // namespace zx::atlascheck
