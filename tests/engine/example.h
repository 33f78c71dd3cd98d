// SPDX-License-Identifier: MIT
// The default example's picture at any size, for the engine's tests, and
// the plain loop's indices for it.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/kernel.h"
#include "zorpinex/engine.h"

namespace zxtest {

inline zx::render::PictureDescription example(int width, int height, bool attractors) {
  zx::render::PictureDescription d;
  d.xside = 6;
  d.yside = 4.5;
  d.h = d.p = 0.739;
  d.iterations = 256;
  d.coloring = attractors ? zx::render::Coloring::circle : zx::render::Coloring::zmag;
  d.icx = 1.470269;
  d.icy = 0.549898;
  d.icr = 0.206155;
  d.target = attractors;
  d.tsx = 1.81179;
  d.tsy = 2.242316;
  d.tsr = 0.206155;
  d.width = width;
  d.height = height;
  return d;
}

// The plain loop over the whole picture, columns from the bottom row up.
inline std::vector<uint8_t> plaincolumns(const zx::render::PictureDescription& d) {
  std::vector<uint8_t> out(size_t(d.width) * size_t(d.height));
  zx::render::columnsscalar(zx::render::prepare(d), 0, d.width, out.data());
  return out;
}

// The same as rows from the top.
inline std::vector<uint8_t> plainrows(const zx::render::PictureDescription& d) {
  const std::vector<uint8_t> cols = plaincolumns(d);
  std::vector<uint8_t> img(cols.size());
  for (int c = 0; c < d.width; ++c)
    for (int r = 0; r < d.height; ++r)
      img[size_t(d.height - 1 - r) * size_t(d.width) + size_t(c)] = cols[size_t(c) * size_t(d.height) + size_t(r)];
  return img;
}

}  // namespace zxtest
