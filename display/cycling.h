// SPDX-License-Identifier: MIT
// Colour cycling as a rule: which palette entry each colour register shows
// in each frame. cycle() writes these frames to the colour registers; the
// command line computes the same colours without them.
#pragma once

namespace zx {

// Frames until the ring of registers 1 to 255 is back where it started.
constexpr int kCycleFrames = 255;

// Frame x (0 to 254) shows palette entry ((z - 1 + x) mod 255) + 1 in
// register z (1 to 255): every colour moves down one register per frame.
// Register 0 is the background and is never cycled.
constexpr int cycledentry(int z, int x) {
  const int y = z + x;
  return y > 255 ? y - 255 : y;
}

// The rotation the registers are left in once n frames have been shown
// (none shown, or only the first: the palette as it was loaded).
constexpr int rotationafter(long long n) { return n <= 1 ? 0 : int((n - 1) % kCycleFrames); }

}  // namespace zx
