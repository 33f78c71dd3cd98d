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

// A colour register's 6 bits as 8 in a PNG: c * 255 / 63 rounded, so 63 is
// full intensity; the screen's snaps use the same rule.
constexpr uint8_t eightbits(uint8_t c) { return uint8_t((unsigned(c) * 255 + 31) / 63); }

}  // namespace zx::cli
