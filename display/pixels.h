// Pixels of the 256-colour picture modes: mode 13h addressed directly, the
// VESA modes through the banked window (stores through window A, loads
// through window B), the bank last mapped cached in activebank.
#pragma once

namespace zx {

void plot(int i, int j, int color);
void vesaplot(int i, int j, int color);
int getpixel(int i, int j);
int getpixelb(int i, int j);  // through the video BIOS
void cls(int color);
void clsb(int color);         // blanks the text screen with attribute color

}  // namespace zx
