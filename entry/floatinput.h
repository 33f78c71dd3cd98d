// SPDX-License-Identifier: MIT
// The one editor for every typed real number.
#pragma once

namespace zx {

double floatinput(int xpos, int ypos, int length, double deflt);

}  // namespace zx
