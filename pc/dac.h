// SPDX-License-Identifier: MIT
// The VGA's colour registers: 256 entries of 6-bit red, green, blue, reached
// through the read index (3C7h), write index (3C8h) and data (3C9h) ports.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

class Dac {
 public:
  Dac();
  void out(uint16_t port, uint8_t value);
  uint8_t in(uint16_t port);
  // Block access of the video BIOS (AX = 1010h/1012h/1015h/1017h).
  void set(int index, uint8_t r, uint8_t g, uint8_t b);
  std::array<uint8_t, 3> get(int index) const { return rgb_[index & 255]; }
  const std::array<std::array<uint8_t, 3>, 256>& table() const { return rgb_; }
  // The BIOS palettes loaded by a mode set.
  void loadDefault256();
  void loadDefault16();
  // Bumped on every register change, so a back end can cache colours.
  uint64_t generation() const { return generation_; }

 private:
  std::array<std::array<uint8_t, 3>, 256> rgb_{};
  uint8_t readIndex_ = 0, writeIndex_ = 0;
  int readPhase_ = 0, writePhase_ = 0;
  bool lastWasRead_ = false;
  uint64_t generation_ = 0;
};

}  // namespace pc
