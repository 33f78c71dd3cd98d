// SPDX-License-Identifier: MIT
// A phase tile's set, shared by its picture and by the one point the page
// asks about under the pointer, so that both are computed from the same
// numbers to the bit.
#pragma once

#include "params/set.h"

namespace zx::web {

// The tile's set as the render command would take it, or false for a query
// it would not take; outside: the command would correct the rectangle.
bool phaseset(const char* query, double xcorner, double xside, double ycorner, double yside, int side,
              Parameters& fixed, bool& outside);

// The set widened by `more` pixels to the left, as many columns more. A
// home's tile, cut by powers of two, has edges and pixel sides of few
// digits: the wider picture's pixel is the tile's to the bit, and so is
// every column's coordinate.
Parameters widened(Parameters p, int more);

}  // namespace zx::web
