// SPDX-License-Identifier: MIT
// The colours a picture is written with: the chosen palette as a number of
// frames of colour cycling leave the colour registers.
#pragma once
#include <array>
#include <cstdint>

namespace zx::cli {

// 256 entries of red, green, blue, 6 bits each (0 to 63), as the colour
// registers hold them.
using Colours = std::array<uint8_t, 768>;

// Palette 0 to 4 rotated by the cycling frame (0 to 254).
Colours cycledcolours(int palette, int rotation);

}  // namespace zx::cli
