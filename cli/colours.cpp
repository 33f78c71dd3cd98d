// SPDX-License-Identifier: MIT
#include "cli/colours.h"

#include <cstddef>

#include "display/cycling.h"
#include "display/palettetable.h"

namespace zx::cli {

Colours cycledcolours(int palette, int rotation) {
  const signed char(&pal)[256][3] = zx::palette[palette];
  Colours c{};
  // Entry 0 is copied as it stands; only entries 1 to 255 go through cycledentry, so the rotation
  // cannot change the colour of index 0.
  for (int ch = 0; ch < 3; ++ch) c[std::size_t(ch)] = uint8_t(pal[0][ch]);
  for (int z = 1; z <= 255; ++z) {
    const int e = cycledentry(z, rotation);
    for (int ch = 0; ch < 3; ++ch) c[std::size_t(3 * z + ch)] = uint8_t(pal[e][ch]);
  }
  return c;
}

}  // namespace zx::cli
