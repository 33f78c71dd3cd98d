// SPDX-License-Identifier: MIT
// The attractor selection screen and its drawing routines.
#pragma once

namespace zx {

void user();
void menubar();
void drawgrid();
void dot(int i, int j, int color);

}  // namespace zx
