// SPDX-License-Identifier: MIT
#include "platform/beep.h"

#include "platform/conio.h"

namespace zx {

void beeptwice() { printout("%c%c", 7, 7); }

}  // namespace zx
