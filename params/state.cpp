// SPDX-License-Identifier: MIT
#include "params/state.h"

namespace zx {

ProgramState state;

void resetparameterstate() { state = ProgramState{}; }

}  // namespace zx
