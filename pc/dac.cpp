// SPDX-License-Identifier: MIT
#include "pc/dac.h"

namespace pc {

Dac::Dac() { loadDefault16(); }

void Dac::set(int index, uint8_t r, uint8_t g, uint8_t b) {
  rgb_[index & 255] = {uint8_t(r & 63), uint8_t(g & 63), uint8_t(b & 63)};
  ++generation_;
}

void Dac::out(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3C7:
      readIndex_ = value;
      readPhase_ = 0;
      lastWasRead_ = true;
      break;
    case 0x3C8:
      writeIndex_ = value;
      writePhase_ = 0;
      lastWasRead_ = false;
      break;
    case 0x3C9:
      rgb_[writeIndex_][writePhase_] = value & 63;
      ++generation_;
      if (++writePhase_ == 3) {
        writePhase_ = 0;
        ++writeIndex_;  // wraps from 255 to 0 like the hardware
      }
      break;
    default:
      break;
  }
}

uint8_t Dac::in(uint16_t port) {
  switch (port) {
    case 0x3C7:
      return lastWasRead_ ? 3 : 0;  // DAC state: reading or writing
    case 0x3C8:
      return writeIndex_;
    case 0x3C9: {
      uint8_t v = rgb_[readIndex_][readPhase_];
      if (++readPhase_ == 3) {
        readPhase_ = 0;
        ++readIndex_;
      }
      return v;
    }
    default:
      return 0xFF;
  }
}

// The 16-colour modes and text mode: the 64 EGA colours, bits rgbRGB, high
// bits two thirds of full intensity, low bits one third.
void Dac::loadDefault16() {
  for (int i = 0; i < 256; ++i) rgb_[i] = {0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    auto level = [&](int hi, int lo) {
      return uint8_t(((i >> hi) & 1) * 42 + ((i >> lo) & 1) * 21);
    };
    rgb_[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  ++generation_;
}

// The 256-colour default: the 16 CGA colours, a 16-step grey ramp, then
// three intensity groups of three saturations, each a 24-step colour wheel.
void Dac::loadDefault256() {
  static const uint8_t cga[16][3] = {
      {0, 0, 0},   {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},
      {42, 21, 0}, {42, 42, 42}, {21, 21, 21}, {21, 21, 63},  {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static const uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) rgb_[i] = {cga[i][0], cga[i][1], cga[i][2]};
  for (int i = 0; i < 16; ++i) rgb_[16 + i] = {grey[i], grey[i], grey[i]};
  static const uint8_t levels[3][3][2] = {
      {{0, 63}, {31, 63}, {45, 63}},  // bright: low, high per saturation
      {{0, 28}, {14, 28}, {20, 28}},
      {{0, 16}, {8, 16}, {11, 16}}};
  int idx = 32;
  for (int v = 0; v < 3; ++v)
    for (int s = 0; s < 3; ++s) {
      const int lo = levels[v][s][0], hi = levels[v][s][1];
      // Four ramps around the wheel: blue->magenta->red->yellow->green->cyan.
      const int steps[5] = {lo, lo + (hi - lo) / 4, lo + (hi - lo) / 2, lo + 3 * (hi - lo) / 4, hi};
      for (int h = 0; h < 24; ++h) {
        int seg = h / 4, k = h % 4;
        int up = steps[k], down = steps[4 - k];
        int r = lo, g = lo, b = lo;
        switch (seg) {
          case 0: r = up; b = hi; break;     // blue to magenta
          case 1: r = hi; b = down; break;   // magenta to red
          case 2: r = hi; g = up; break;     // red to yellow
          case 3: g = hi; r = down; break;   // yellow to green
          case 4: g = hi; b = up; break;     // green to cyan
          case 5: b = hi; g = down; break;   // cyan to blue
        }
        rgb_[idx++] = {uint8_t(r), uint8_t(g), uint8_t(b)};
      }
    }
  for (; idx < 256; ++idx) rgb_[idx] = {0, 0, 0};
  ++generation_;
}

}  // namespace pc
