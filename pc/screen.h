// SPDX-License-Identifier: MIT
// What the monitor shows: the current mode turned into RGB pixels through
// the attribute mapping and the DAC. Both back ends present this.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

class Machine;

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};

struct ScreenOptions {
  bool nineDotText = false;  // 720 x 400 text with 9-pixel cells, as a VGA shows it
  bool blinkVisible = true;  // phase of blinking characters
  bool cursorVisible = true; // phase of the blinking cursor
};

// A DAC component (0..63) as an 8-bit value.
inline uint8_t dacTo8(uint8_t c) { return uint8_t((unsigned(c) * 255 + 31) / 63); }

void renderScreen(Machine& m, const ScreenOptions& opt, RgbImage& out);

}  // namespace pc
