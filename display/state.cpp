// SPDX-License-Identifier: MIT
#include "display/state.h"

namespace zx {

DisplayState displaystate;

void resetdisplaystate() { displaystate = DisplayState{}; }

}  // namespace zx
