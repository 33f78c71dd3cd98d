// SPDX-License-Identifier: MIT
#include "selection/user.h"

#include <cstdio>

#include "platform/conio.h"
#include "params/params.h"
#include "display/modes.h"
#include "display/planar.h"
#include "screens/help.h"
#include "selection/dialogs.h"
#include "selection/iterate.h"
#include "platform/keys.h"
#include "platform/colors.h"

namespace zx {

namespace {

// One menu line: 80 cells, blank-padded, with up to two entries.
void menuline(int row, const char* left, const char* right) {
  char line[81];
  std::snprintf(line, sizeof line, "%-80s", "");
  auto put = [&line](int col, const char* text) {
    for (int k = 0; text[k] && col - 1 + k < 80; ++k) line[col - 1 + k] = text[k];
  };
  if (left) put(3, left);
  if (right) put(41, right);
  drawtext16(line, 1, row, kRed, kYellow);
}

void hline(int y, int from, int to, int color) {
  for (int i = from; i <= to; ++i) plot16(i, y, color);
}

void vline(int x, int from, int to, int color) {
  for (int j = from; j <= to; ++j) plot16(x, j, color);
}

void axislabels() {
  static const char* const digits[] = {"0", "1", "2", "3"};
  for (int k = 0; k < 4; ++k) {
    drawtext16(digits[k], 4, 28 - 5 * k, kYellow, kBlack);   // beside rows 440, 360, 280, 200
    drawtext16(digits[k], 6 + 10 * k, 29, kYellow, kBlack);  // below columns 40, 120, 200, 280
  }
}

void status(const char* format, double value, int col, int row, int color) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  drawtext16(text, col, row, color, kBlack);
}

void statustexts() {
  status("x: %f    ", x, 10, 7, kLightCyan);
  status("y: %f    ", y, 28, 7, kLightCyan);
  char text[64];
  std::snprintf(text, sizeof text, "iterations: 0000/%.4d", iterations);
  drawtext16(text, 49, 7, kLightCyan, kBlack);
  status("p: %f", p, 49, 9, kLightRed);
  status("h: %f", h, 63, 9, kLightRed);
  status("point being   x: %f", xtemp, 49, 10, kLightBlue);
  status("   iterated   y: %f", ytemp, 49, 11, kLightBlue);
  status("invariant     x: %f", icx, 49, 12, kLightGreen);
  status("   circle     y: %f", icy, 49, 13, kLightGreen);
  status("              r: %f", icr, 49, 14, kLightGreen);
  status("target        x: %f", tsx, 49, 15, kCyan);
  status("   set        y: %f", tsy, 49, 16, kCyan);
  status("              r: %f", tsr, 49, 17, kCyan);
}

void buildscreen() {
  setmode(0x12);  // also clears the screen to black
  menubar();
  drawgrid();
  axislabels();
  statustexts();
}

}  // namespace

void menubar() {
  menuline(1, "F1 - help", "F5  - select target set point");
  menuline(2, "F2 - select point to iterate", nullptr);
  menuline(3, nullptr, "F7  - draw the final image");
  menuline(4, "F4 - select invariant circle point", "Esc - back out of current selection");
  // F3 and F6 only work inside the input boxes, so here they are greyed.
  drawtext16("F3 - iterate the point", 3, 3, kLightGrey, kYellow);
  drawtext16("F6  - accept current entries", 41, 2, kLightGrey, kYellow);
}

void drawgrid() {
  hline(85, 41, 599, kLightMagenta);   // top of the status strip
  hline(120, 41, 599, kLightMagenta);  // bottom of the status strip
  hline(440, 41, 599, kLightMagenta);  // bottom of the frame
  hline(200, 41, 359, kBlue);          // y = 3
  hline(280, 41, 359, kBlue);          // y = 2
  hline(360, 41, 359, kBlue);          // y = 1
  hline(280, 361, 599, kLightMagenta); // divider of the right panel
  vline(40, 86, 440, kLightMagenta);   // left edge
  vline(600, 86, 440, kLightMagenta);  // right edge
  vline(120, 121, 439, kBlue);         // x = 1
  vline(200, 121, 439, kBlue);         // x = 2
  vline(280, 121, 439, kBlue);         // x = 3
  vline(360, 121, 439, kLightMagenta); // right edge of the plot square
}

void dot(int i, int j, int color) {
  plot16(i - 1, j, color);
  plot16(i, j, color);
  plot16(i + 1, j, color);
  plot16(i, j - 1, color);
  plot16(i, j + 1, color);
  plot16(i - 1, j - 1, kBlue);
  plot16(i + 1, j - 1, kBlue);
  plot16(i - 1, j + 1, kBlue);
  plot16(i + 1, j + 1, kBlue);
}

void user() {
  // Every visit starts from fresh points; the orbit's last point (x, y) is
  // kept and shown.
  xtemp = 0;
  ytemp = 0;
  icx = defaults::kIcx;
  icy = defaults::kIcy;
  icr = defaults::kIcr;
  tsx = tsy = tsr = 0;
  targetflag = 0;
  helpflag = 1;  // help goes on to the selection-screen pages

  buildscreen();
  for (;;) {
    switch (bioskey(0)) {
      case kF1Key:
        help();
        buildscreen();  // the plotted orbit points are gone
        break;
      case kF2Key:
        iterate();
        break;
      case kF4Key:
        invcirc();
        break;
      case kF5Key:
        tset();
        break;
      case kF7Key:
        helpflag = 0;
        return;
      case kEscKey:
        // Back out: no picture, and the next form must work on the text
        // console with no target set left over.
        helpflag = 0;
        drawflag = 0;
        coloring = 1;
        targetflag = 0;
        return;
      default:
        break;  // F3, F6 and every other key do nothing here
    }
  }
}

}  // namespace zx
