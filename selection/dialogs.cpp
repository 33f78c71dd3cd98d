// SPDX-License-Identifier: MIT
#include "selection/dialogs.h"

#include <cstdio>

#include "platform/conio.h"
#include "params/params.h"
#include "display/planar.h"
#include "selection/pointbox.h"
#include "selection/user.h"
#include "platform/colors.h"

namespace zx {

namespace {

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

// Runs the box. On F6 the three (corrected) values are committed to the
// members and shown in the status panel; on Esc nothing changes.
bool pointbox(const Box& box, double& mx, double& my, double& mr) {
  const EnteredPoint e = enterpoint(box.title, box.defx, box.defy, true, box.defr);
  const bool commit = acceptentries();
  if (commit) {
    const double values[3] = {e.x, e.y, e.r};
    double* members[3] = {&mx, &my, &mr};
    for (int k = 0; k < 3; ++k) {
      *members[k] = values[k];
      char s[64];
      std::snprintf(s, sizeof s, "%f", *members[k]);
      drawtext16(s, 66, box.firstrow + k, box.color, kBlack);
    }
  }
  closepointbox();
  return commit;
}

}  // namespace

void invcirc() {
  pointbox(kInvariantCircle, icx, icy, icr);
  menubar();
}

void tset() {
  // A target set left at 0 in any of its values means no target-set pass.
  if (pointbox(kTargetSet, tsx, tsy, tsr)) targetflag = targetsetgiven(tsx, tsy, tsr) ? 1 : 0;
  menubar();
}

}  // namespace zx
