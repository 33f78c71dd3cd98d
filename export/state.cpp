// SPDX-License-Identifier: MIT
#include "export/state.h"

namespace zx {

SaveState savestate;

void resetsavestate() { savestate = SaveState{}; }

}  // namespace zx
