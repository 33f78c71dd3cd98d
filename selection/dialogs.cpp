#include "selection/dialogs.h"

#include <cstdio>

#include "platform/conio.h"
#include "params/params.h"
#include "display/planar.h"
#include "entry/floatinput.h"
#include "selection/user.h"
#include "platform/keys.h"
#include "platform/colors.h"

namespace zx {

namespace {

constexpr int kFieldLength = 9;

// What distinguishes the two boxes.
struct Box {
  const char* title;
  double defx, defy, defr;  // offered at every opening, whatever was committed
  int firstrow;             // status row of x; y and r follow
  int color;                // status colour of the committed values
};

constexpr Box kInvariantCircle{"invariant circle point:", defaults::kIcx, defaults::kIcy,
                               defaults::kIcr, 12, kLightGreen};
constexpr Box kTargetSet{"target set point:", defaults::kTsx, defaults::kTsy, defaults::kTsr,
                         15, kCyan};

void text(const char* s, int col, int row) { drawtext16(s, col, row, kBlue, kLightCyan); }

// Runs the box. On F6 the three (corrected) values are committed to the
// members and shown in the status panel; on Esc nothing changes.
bool pointbox(const Box& box, double& mx, double& my, double& mr) {
  fillrect16(0, 0, 639, 63, kYellow);  // hides the function keys
  fillrect16(360, 280, 600, 440, kLightCyan);
  text(box.title, 49, 19);
  text("(enter 0 - 3)", 52, 20);
  text("x ===>", 49, 21);
  const double xt = clamppoint(floatinput(56, 21, kFieldLength, box.defx));
  text("y ===>", 49, 22);
  const double yt = clamppoint(floatinput(56, 22, kFieldLength, box.defy));
  text("(enter 0 - 0.5)", 52, 23);
  text("r ===>", 49, 24);
  const double rt = clampradius(floatinput(56, 24, kFieldLength, box.defr));
  text("F6  - accept entries", 49, 26);
  text("Esc - back out", 49, 27);

  bool commit = false;
  for (;;) {
    const int key = bioskey(0);
    if (key == kF6Key) {
      commit = true;
      break;
    }
    if (key == kEscKey) break;
  }
  if (commit) {
    const double values[3] = {xt, yt, rt};
    double* members[3] = {&mx, &my, &mr};
    for (int k = 0; k < 3; ++k) {
      *members[k] = values[k];
      char s[64];
      std::snprintf(s, sizeof s, "%f", *members[k]);
      drawtext16(s, 66, box.firstrow + k, box.color, kBlack);
    }
  }
  fillrect16(360, 280, 600, 440, kBlack);
  return commit;
}

}  // namespace

void invcirc() {
  pointbox(kInvariantCircle, icx, icy, icr);
  menubar();
}

void tset() {
  // A target set left at 0 in any of its values means no target-set pass.
  if (pointbox(kTargetSet, tsx, tsy, tsr)) targetflag = (tsx > 0 && tsy > 0 && tsr > 0) ? 1 : 0;
  menubar();
}

}  // namespace zx
