// SPDX-License-Identifier: MIT
#include "host/web/tiles/tileset.h"

#include <string>

#include "params/codec.h"
#include "params/query.h"

namespace zx::web {

// Layers a tile's parameters, defaults first, then the query, then the caller's rectangle and
// side, which override the query's; widening expects that corrected result.
bool phaseset(const char* query, double xcorner, double xside, double ycorner, double yside, int side,
              Parameters& fixed, bool& outside) {
  Parameters p = defaultparameters();
  ParameterReader reader(p, ParameterReader::Repeats::lastcounts);
  if (!eachqueryitem(query, [&](const std::string& n, const std::string& v) { return reader.read(n, v); }).empty())
    return false;
  p.xcorner = xcorner;
  p.xside = xside;
  p.ycorner = ycorner;
  p.yside = yside;
  p.width = p.height = side;
  fixed = corrected(p, nullptr);
  // Exact comparison, so even a last-bit correction or a NaN counts; a corrected side does not.
  outside = fixed.xcorner != xcorner || fixed.xside != xside || fixed.ycorner != ycorner || fixed.yside != yside;
  return true;
}

Parameters widened(Parameters p, int more) {
  // Taken before either operand changes: xside 4 over width 256 gives 1/64, so one more column
  // makes 4.015625 over 257.
  const double pixel = p.xside / p.width;
  p.xcorner -= more * pixel;
  p.xside += more * pixel;
  p.width += more;
  return p;
}

}  // namespace zx::web
