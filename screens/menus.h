// SPDX-License-Identifier: MIT
// The video mode menu and the palette menu.
#pragma once

namespace zx {

void choosemode();
void choosepalette();

}  // namespace zx
