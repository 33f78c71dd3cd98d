// SPDX-License-Identifier: MIT
// How sharp the window shows a two-colour crop of the screen: the
// window's pixels in the crop that are neither colour ("mixed"), against
// the pixels a source pixel edge passes through ("edge pixels": those whose
// area covers both colours, which no scaling can keep pure). Prints
//   colours C mixed M edge E ratio M/E
//
//   edge_figure WINDOW.png SOURCE.png X Y W H    (the crop in source pixels)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "host/common/layout.h"
#include "images.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: edge_figure WINDOW.png SOURCE.png X Y W H\n");
    return 2;
  }
  const zxtest::PngImage win = zxtest::readPng(argv[1]), src = zxtest::readPng(argv[2]);
  if (!win.ok || !src.ok) {
    std::fprintf(stderr, "edge_figure: cannot read the images\n");
    return 2;
  }
  const int cx = std::atoi(argv[3]), cy = std::atoi(argv[4]);
  const int cw = std::atoi(argv[5]), ch = std::atoi(argv[6]);
  std::set<uint32_t> two;
  for (int y = cy; y < cy + ch; ++y)
    for (int x = cx; x < cx + cw; ++x) two.insert(src.rgb[size_t(y) * src.width + x]);
  if (two.size() != 2) {
    std::fprintf(stderr, "edge_figure: the source crop has %zu colours, not 2\n", two.size());
    return 2;
  }
  // Where the screen lies in the window, and the window pixels wholly
  // inside the crop.
  const host::Rect r = host::screenRect({win.width, win.height});
  const double sx = double(r.w) / src.width, sy = double(r.h) / src.height;
  const int x0 = r.x + int(std::ceil(cx * sx)), x1 = r.x + int(std::floor((cx + cw) * sx));
  const int y0 = r.y + int(std::ceil(cy * sy)), y1 = r.y + int(std::floor((cy + ch) * sy));
  std::set<uint32_t> colours;
  long mixed = 0, edge = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t c = win.rgb[size_t(y) * win.width + x];
      colours.insert(c);
      if (!two.count(c)) ++mixed;
      // The source pixels under this window pixel's area.
      const int sa = int(std::floor((x - r.x) / sx)), sb = int(std::ceil((x + 1 - r.x) / sx)) - 1;
      const int ta = int(std::floor((y - r.y) / sy)), tb = int(std::ceil((y + 1 - r.y) / sy)) - 1;
      std::set<uint32_t> under;
      for (int t = ta; t <= tb; ++t)
        for (int s = sa; s <= sb; ++s)
          under.insert(src.rgb[size_t(std::min(t, src.height - 1)) * src.width +
                               std::min(s, src.width - 1)]);
      if (under.size() > 1) ++edge;
    }
  std::printf("colours %zu mixed %ld edge %ld ratio %.2f\n", colours.size(), mixed, edge,
              edge ? double(mixed) / edge : 0.0);
  return 0;
}
