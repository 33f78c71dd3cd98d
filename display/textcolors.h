// SPDX-License-Identifier: MIT
// Readable text where the program does not choose the colours itself.
#pragma once

namespace zx {

struct COLORATTRIBUTE {
  unsigned char r, g, b;
};

void getansiforeground();
int brightcolor();

}  // namespace zx
