// The picture rule written out plainly, pixel by pixel, to check what the
// program drew.
#pragma once
#include <cmath>
#include <cstdint>

namespace zxtest {

struct PictureParams {
  int xres = 640, yres = 480;
  double xcorner = 0, xside = 6, ycorner = 0, yside = 4.5, h = 0.739, p = 0.739;
  int iterations = 256;
  int coloring = 1;
  double icx = 1.470269, icy = 0.549898, icr = 0.206155;
  bool target = false;
  double tsx = 1.81179, tsy = 2.242316, tsr = 0.206155;
};

// Advances the point in place and returns its new squared distance from the origin. The slopes u
// and w at the start predict (a, b) with step p; the slopes there are added to the first ones and
// weighted by half. Regrouping terms can change the rounding and so a colour.
inline double referenceStep(double& x, double& y, double p, double half) {
  double xy = x * y, u = x - xy, w = -y + xy, a = p * u + x, b = p * w + y, ab = a * b;
  double c = ((a - ab) + u) * half + x, d = ((-b + ab) + w) * half + y;
  x = c;
  y = d;
  return x * x + y * y;
}

// Colour index of screen pixel (col, screen row).
inline int referenceColor(const PictureParams& q, int col, int screenRow) {
  // Screen rows count down from the top while y grows upwards: of 480 rows, screen row 0 is row
  // 479.
  const int row = q.yres - 1 - screenRow;
  const double dx = q.xside / q.xres, dy = q.yside / q.yres, half = q.h / 2;
  const double x0 = col * dx + q.xcorner, y0 = row * dy + q.ycorner;
  double x = x0, y = y0, size = 0;
  int n = 0, color = 0;
  while (!(size > 256.0) && n < q.iterations) {
    ++n;
    size = referenceStep(x, y, q.p, half);
    if (q.coloring == 2) {
      double a = std::fabs(q.icx - x), b = std::fabs(q.icy - y);
      if (q.icr * q.icr > a * a + b * b) {
        // Captured points get 10..255: size 0.5 gives 10 + 24 = 34.
        color = 10 + int(std::fmod(std::floor(48 * size), 246.0));
        break;
      }
    }
  }
  if (size > 256.0) color = n;
  // Reaching the last step overrides both an escape and a circle capture made on that very step.
  if (n == q.iterations) color = 32 + int(std::fmod(std::floor(16 * size), 224.0));
  if (col == 0) color = 0;
  // The second pass restarts from the pixel's own point and replaces the colour only on a capture,
  // even in column 0.
  if (q.target) {
    x = x0;
    y = y0;
    size = 0;
    n = 0;
    while (!(size > 256.0) && n < q.iterations) {
      ++n;
      size = referenceStep(x, y, q.p, half);
      double a = std::fabs(q.tsx - x), b = std::fabs(q.tsy - y);
      if (q.tsr * q.tsr > a * a + b * b) {
        color = 156 + int(std::fmod(std::floor(32 * size), 100.0));
        break;
      }
    }
  }
  return color & 255;
}

}  // namespace zxtest
