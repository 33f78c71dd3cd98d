// SPDX-License-Identifier: MIT
#include "selection/pointbox.h"

#include "display/planar.h"
#include "entry/floatinput.h"
#include "params/params.h"
#include "platform/colors.h"
#include "platform/conio.h"
#include "platform/keys.h"

namespace zx {

namespace {
constexpr int kFieldLength = 9;
}

void boxtext(const char* s, int col, int row) { drawtext16(s, col, row, kBlue, kLightCyan); }

EnteredPoint enterpoint(const char* title, double defx, double defy, bool withradius, double defr) {
  EnteredPoint e;
  // These are the four 16-pixel text rows that menubar() fills, and closepointbox() doesn't bring
  // them back, so the caller has to call menubar() after closing the box.
  fillrect16(0, 0, 639, 63, kYellow);  // hides the function keys
  fillrect16(360, 280, 600, 440, kLightCyan);
  boxtext(title, 49, 19);
  boxtext("(enter 0 - 3)", 52, 20);
  boxtext("x ===>", 49, 21);
  e.x = clamppoint(floatinput(56, 21, kFieldLength, defx));
  boxtext("y ===>", 49, 22);
  e.y = clamppoint(floatinput(56, 22, kFieldLength, defy));
  if (withradius) {
    boxtext("(enter 0 - 0.5)", 52, 23);
    boxtext("r ===>", 49, 24);
    e.r = clampradius(floatinput(56, 24, kFieldLength, defr));
  }
  boxtext("F6  - accept entries", 49, 26);
  boxtext("Esc - back out", 49, 27);
  return e;
}

// By now the values are already read and clamped, so Esc undoes no typing; it only tells the
// caller to drop the returned point.
bool acceptentries() {
  for (;;) {
    const int key = bioskey(0);
    if (key == kF6Key) return true;
    if (key == kEscKey) return false;
  }
}

// This must stay the same rectangle that enterpoint() fills, or a strip of the box is left behind.
void closepointbox() { fillrect16(360, 280, 600, 440, kBlack); }

}  // namespace zx
