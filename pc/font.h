// SPDX-License-Identifier: MIT
// The character bitmaps of the video ROM: 8 x 16 and 8 x 8, in the order of
// the PC character set, read at start-up from PSF console fonts (gzip or
// plain) the way a video ROM would carry them.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace pc {

struct RomFonts {
  std::array<uint8_t, 256 * 16> font16{};
  std::array<uint8_t, 256 * 8> font8{};
};

// Reads a PSF font into rows × 256 glyphs in code page 437 order. Fonts with
// a Unicode table are mapped through it; others are taken in their own order.
// Returns an empty string on success, else what went wrong.
std::string loadPsf(const std::string& path, int rows, uint8_t* out);

// Where the fonts come from unless a setting names others.
std::string defaultFont16Path();
std::string defaultFont8Path();

// Loads both fonts; when only the 8 x 8 file fails, it is derived from the
// 8 x 16 one. Empty string on success.
std::string loadRomFonts(const std::string& path16, const std::string& path8, RomFonts& fonts);

}  // namespace pc
