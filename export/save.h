// The save command and the numbered file names.
#pragma once
#include "params/state.h"

namespace zx {

inline auto& gifname = state.gifname;

void save2gif();
void getfile();

}  // namespace zx
