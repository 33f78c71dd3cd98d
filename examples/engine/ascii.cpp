// SPDX-License-Identifier: MIT
// The default example as text: every orbit that stays bounded is '#', the
// others by how soon they escape.
#include <cstdio>
#include <vector>

#include "zorpinex/engine.h"

int main() {
  zx::render::PictureDescription pic;
  pic.xside = 6, pic.yside = 4.5;  // the rectangle from (0, 0)
  pic.h = pic.p = 0.739;           // Heun's method, step 0.739
  pic.iterations = 256;
  pic.width = 64, pic.height = 24;
  std::vector<char> text(size_t(pic.width) * pic.height);
  zx::render::RenderSettings settings;
  settings.threads = 4;
  const auto outcome = zx::render::renderpicture(pic, settings, [&](int col, const uint8_t* colours) {
    for (int row = 0; row < pic.height; ++row)  // from the bottom up
      text[size_t(pic.height - 1 - row) * pic.width + col] = colours[row] >= 32 ? '#' : " .:-+*"[colours[row] / 6];
    return true;
  });
  if (outcome.status != zx::render::Status::done) return std::fprintf(stderr, "%s\n", describe(outcome.status)), 1;
  for (int row = 0; row < pic.height; ++row) std::printf("%.*s\n", pic.width, &text[size_t(row) * pic.width]);
}
