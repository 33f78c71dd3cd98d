// SPDX-License-Identifier: MIT
// What the save keeps from one save to the next: the outcome of the last
// one and the name it took, from which the next free name is looked for.
// export/gif.h and export/save.h bind the names to these members.
#pragma once

namespace zx {

struct SaveState {
  int saveflag = 0;
  char gifname[13] = "zorpin01.gif";
};

extern SaveState savestate;

// Both back to their start values, as at program start.
void resetsavestate();

}  // namespace zx
