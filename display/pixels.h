// SPDX-License-Identifier: MIT
// Pixels of the 256-colour picture modes: mode 13h addressed directly, the
// VESA modes through the banked window (stores through window A, loads
// through window B), the bank last mapped cached in activebank.
#pragma once

namespace zx {

void plot(int i, int j, int color);
void vesaplot(int i, int j, int color);
// A picture's column: colours[k] at (i, bottom - k) for k from 0 to n - 1,
// exactly as that many plot calls in that order leave the screen, the
// window and activebank, with the stores made in runs.
void plotcolumn(int i, int bottom, const unsigned char* colours, int n);
int getpixel(int i, int j);
// getpixel(i, j) for i from 0 to width - 1 into row, a bank at a time.
void getpixelrow(int j, int width, unsigned char* row);
int getpixelb(int i, int j);  // through the video BIOS
void cls(int color);
void clsb(int color);         // blanks the text screen with attribute color

}  // namespace zx
