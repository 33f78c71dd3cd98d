// SPDX-License-Identifier: MIT
#include "selection/iterate.h"

#include <cmath>
#include <cstdio>

#include "platform/conio.h"
#include "params/params.h"
#include "display/planar.h"
#include "zorpinex/mapstep.h"
#include "display/picture.h"
#include "selection/pointbox.h"
#include "selection/user.h"
#include "platform/keys.h"
#include "platform/colors.h"

namespace zx {

namespace {

// A screen position of the plot square, kept as a whole number in a double:
// an orbit far outside the square gives a position far outside the screen,
// never one that wraps round into the square (nor an out-of-range int).
struct Position {
  double col = 0, row = 0;
  bool inside() const { return 40 < col && col < 360 && 120 < row && row < 440; }
};

Position plotposition(double px, double py) {
  return {std::trunc(px * 80.0 + 40.0), 480.0 - std::trunc(py * 80.0 + 40.0)};
}

void value(const char* format, double v, int col, int row, int color) {
  char s[64];
  std::snprintf(s, sizeof s, format, v);
  drawtext16(s, col, row, color, kBlack);
}

void counter(int n) {
  char s[64];
  std::snprintf(s, sizeof s, "iterations: %.4d/%.4d", n, iterations);
  drawtext16(s, 49, 7, kLightCyan, kBlack);
}

void leave() {
  closepointbox();
  menubar();
}

}  // namespace

void iterate() {
  Position old;  // (0, 0): nothing to repaint before the first step
  const double half = h / 2;
  double size = 0;
  int n = 0;

  drawtext16("0000", 61, 7, kLightCyan, kBlack);  // the counter digits of the status strip
  const EnteredPoint e = enterpoint("point to iterate:", defaults::kXtemp, defaults::kYtemp);
  xtemp = e.x;
  ytemp = e.y;

  if (!acceptentries()) {
    leave();  // x, y and the plot stay as they were; no chord
    return;
  }

  x = xtemp;
  value("%f    ", x, 66, 10, kLightBlue);
  value("%f    ", x, 13, 7, kLightCyan);
  y = ytemp;
  value("%f    ", y, 66, 11, kLightBlue);
  value("%f    ", y, 31, 7, kLightCyan);
  fillrect16(40, 120, 360, 440, kBlack);
  drawgrid();
  boxtext("F3  - iterate       ", 49, 26);
  boxtext("Esc - conclude iterating", 49, 27);

  while (!(size > kEscape) && n < iterations) {
    const int key = bioskey(0);
    if (key == kEscKey) break;
    if (key != kF3Key) continue;

    ++n;
    size = mapstep(x, y, p, half);
    const Position now = plotposition(x, y);
    if (old.inside()) dot(int(old.col), int(old.row), kLightBlue);  // no longer the newest
    if (now.inside()) dot(int(now.col), int(now.row), kLightGreen);
    old = now;
    value("x: %f    ", x, 10, 7, kLightCyan);
    value("y: %f    ", y, 28, 7, kLightCyan);
    counter(n);
  }
  chord();
  leave();
}

}  // namespace zx
