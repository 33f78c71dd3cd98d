// SPDX-License-Identifier: MIT
#include "program/reset.h"

#include "display/state.h"
#include "export/state.h"
#include "params/state.h"

namespace zx {

// Resets three separate groups of state; a new group needs its call here.
void resetprogramstate() {
  resetparameterstate();
  resetdisplaystate();
  resetsavestate();
}

}  // namespace zx
