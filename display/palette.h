// SPDX-License-Identifier: MIT
// The five palettes, loading one into the colour registers, and colour
// cycling.
#pragma once
#include "display/palettetable.h"

namespace zx {

void setpalette(const signed char* buffer);  // 768 bytes: R, G, B of entries 0..255
void cycle();

}  // namespace zx
