// SPDX-License-Identifier: MIT
// Drawing on the 16-colour planar screen (mode 12h) through the graphics
// controller, and text over a 256-colour picture. Text cells are 8 x 16
// pixels, counted from 1.
#pragma once
#include "display/state.h"

namespace zx {

// The ROM's 8 x 16 character bitmaps, which the text over a picture is
// drawn with.
inline FarPtr& font = displaystate.font;

extern const unsigned char masktable[8];

void plot16(int i, int j, int color);
// n pixels of row j from column left on, as plot16 would leave them one by
// one, with one write per colour in each byte of the row.
void plotspan16(int left, int j, const unsigned char* colours, int n);
void fillrect16(int left, int top, int right, int bottom, int color);
void drawtext16(const char* string, int col, int row, int fore, int back);
void drawtext(const char* string, int col, int row, int fore, int back);

}  // namespace zx
