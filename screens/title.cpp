// The title screen: a double-line frame, a small three-colour picture of the
// default example (h = p = 0.739) at only 16 iterations, the title and the
// credits, then one key.
#include <cmath>
#include <cstring>

#include "platform/colors.h"
#include "platform/conio.h"
#include "display/modes.h"
#include "display/planar.h"
#include "engine/mapstep.h"
#include "screens/title.h"

namespace zx {

namespace {

// Code page 437 double-line box characters.
constexpr char kTopLeft = char(0xC9), kTopRight = char(0xBB);
constexpr char kBottomLeft = char(0xC8), kBottomRight = char(0xBC);
constexpr char kHorizontal = char(0xCD), kVertical = char(0xBA);

constexpr int kFrameColumn = 21, kFrameTop = 6, kFrameBottom = 21, kFrameWidth = 40;

void frameline(char left, char fill, char right, int row) {
  char line[kFrameWidth + 1];
  line[0] = left;
  std::memset(line + 1, fill, kFrameWidth - 2);
  line[kFrameWidth - 1] = right;
  line[kFrameWidth] = '\0';
  drawtext16(line, kFrameColumn, row, 9, 0);
}

void drawframe() {
  frameline(kTopLeft, kHorizontal, kTopRight, kFrameTop);
  for (int row = kFrameTop + 1; row < kFrameBottom; ++row)
    frameline(kVertical, ' ', kVertical, row);
  frameline(kBottomLeft, kHorizontal, kBottomRight, kFrameBottom);
}

// A pixel that lasted the 16 steps, or escaped on the last of them, is
// coloured by the parity of 4 * size. An escaped size can be far beyond any
// int, so the parity is taken on the double itself, where it is exact.
int colourof(int n, double size) {
  if (n < 16) return 3;
  return std::fmod(std::floor(4.0 * size), 2.0) == 0.0 ? 1 : 9;
}

// Always the default example, whatever the parameter set holds: half is
// given as the constant 0.739 / 2, not computed. Sixteen steps of one orbit
// are one long chain of dependent arithmetic, so a column's orbits step
// side by side: every orbit takes all sixteen steps, and each keeps the
// count and size of the step where it escaped, which is where it would
// have stopped alone. (An escaped orbit's later steps may overflow; they
// are never looked at.) The colours are those of one orbit after another.
void drawpicture() {
  const double deltax = 6.0 / 299, deltay = 4.5 / 231;
  const double h = 0.3695, p = 0.739;
  constexpr int kBottom = 158, kTop = 388, kRows = kTop - kBottom + 1;
  constexpr int kLanes = kRows + 1;  // an even count, so that pairs of orbits share each instruction
  double x[kLanes], y[kLanes], size[kLanes];
  int n[kLanes];
  for (int i = 171; i <= 469; ++i) {
    for (int k = 0; k < kLanes; ++k) {
      x[k] = (i - 170) * deltax;
      y[k] = (kBottom + k - 154) * deltay;
      size[k] = 0;
      n[k] = 0;
    }
    for (int step = 0; step < 16; ++step)
      for (int k = 0; k < kLanes; ++k) {
        const bool going = !(size[k] > kEscape);
        const double s = mapstep(x[k], y[k], p, h);
        size[k] = going ? s : size[k];
        n[k] += going ? 1 : 0;
      }
    // j counts upwards, screen rows downwards.
    for (int k = 0; k < kRows; ++k) plot16(i, 479 - (kBottom + k), colourof(n[k], size[k]));
  }
}

}  // namespace

void intro() {
  setmode(0x12);
  drawframe();
  delay(500);
  drawpicture();
  delay(500);
  // Each line centred on the 80 columns.
  drawtext16("KESTRAL-DUNBOR  FRACTALS", 29, 2, kLightBlue, kBlack);
  drawtext16("by its maintainers", 32, 4, kLightBlue, kBlack);
  drawtext16("made in 2026 to study orbits of maps", 23, 23, kLightBlue, kBlack);
  (void)getch();
}

}  // namespace zx
