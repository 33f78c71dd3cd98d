// SPDX-License-Identifier: MIT
#include "export/listing.h"

#include <cstdio>

#include "platform/conio.h"
#include "params/params.h"
#include "display/planar.h"
#include "display/textcolors.h"

namespace zx {

namespace {

// A black band over the lower left of the picture: columns 5 to 36, rows
// 16 to 24, so the lines stay readable whatever lies beneath.
void band(int att) {
  for (int step = 16; step <= 24; ++step) drawtext("                                ", 5, step, att, 0);
}

void line(int row, int att, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  drawtext(text, 7, row, att, 0);
}

}  // namespace

void showparameters() {
  const int att = brightcolor();
  band(att);
  // The space flag leaves a blank where a minus would stand, so the values
  // line up whatever their signs.
  line(17, att, "xcorner: % f ", xcorner);
  line(18, att, "xside  : % f ", xside);
  line(19, att, "ycorner: % f ", ycorner);
  line(20, att, "yside  : % f ", yside);
  line(21, att, "h      : % f ", h);
  line(22, att, "p      : % f ", p);
  char text[64];
  std::snprintf(text, sizeof text, "iter.  : % d ", iterations);
  drawtext(text, 7, 23, att, 0);
  getch();

  if (coloring == 2) {
    band(att);
    line(17, att, "inv. circle x: %f ", icx);
    line(18, att, "inv. circle y: %f ", icy);
    line(19, att, "inv. circle r: %f ", icr);
    if (targetflag == 1) {
      line(20, att, "target  set x: %f ", tsx);
      line(21, att, "target  set y: %f ", tsy);
      line(22, att, "target  set r: %f ", tsr);
      targetflag = 0;
    }
    // The choice of attractor points ends with this picture; the next form
    // starts again from the Z-mag colouring.
    coloring = 1;
    getch();
  }
}

}  // namespace zx
