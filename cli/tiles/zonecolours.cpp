#include "cli/tiles/zonecolours.h"

#include <cstddef>

namespace zx::tiles {

cli::Colours zonecolours() {
  // The 16-colour screen's light red, light blue, green and brown, as the
  // colour registers hold them (0 to 63).
  static const uint8_t kZones[5][3] = {{0, 0, 0}, {63, 21, 21}, {21, 21, 63}, {0, 42, 0}, {42, 21, 0}};
  cli::Colours c{};
  for (int z = 0; z < 5; ++z)
    for (int ch = 0; ch < 3; ++ch) c[std::size_t(3 * z + ch)] = kZones[z][ch];
  return c;
}

}  // namespace zx::tiles
