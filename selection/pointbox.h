// SPDX-License-Identifier: MIT
// The box beside the plot square in which a point is typed: the point to
// iterate, the invariant-circle point, the target-set point.
#pragma once

namespace zx {

// Text in the box's colours, at a text cell of the 16-colour screen.
void boxtext(const char* s, int col, int row);

struct EnteredPoint {
  double x = 0, y = 0, r = 0;
};

// Hides the function keys, opens the box under its title and reads x and y
// (0 to 3) and, with a radius, r (0 to 0.5), each offered its default and
// corrected into its range; then shows the F6/Esc lines.
EnteredPoint enterpoint(const char* title, double defx, double defy, bool withradius = false,
                        double defr = 0);

// Waits for F6 (true) or Esc (false); every other key is ignored.
bool acceptentries();

// Blanks the box.
void closepointbox();

}  // namespace zx
