// SPDX-License-Identifier: MIT
// Reading back what a run left behind: GIF files through giflib (a decoder
// we did not write), screenshots through libpng.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zxtest {

// The first image of a GIF as giflib decodes it. ok only when it covers the
// whole logical screen, in row order, with a 256-entry global colour table.
struct GifImage {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // colour indices
  std::vector<uint8_t> colors;  // 256 x RGB as stored
  std::vector<uint8_t> bytes;   // the whole file
};
GifImage readGif(const std::string& path);

struct PngImage {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  // The pHYs chunk: pixels per unit across and down; 0 without one.
  uint32_t physX = 0, physY = 0;
  bool physUnitless = false;
};
PngImage readPng(const std::string& path);

// An 8-bit indexed PNG as libpng reads it: the indices, the palette and the
// text chunks. ok only for an 8-bit palette image.
struct IndexedPng {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;   // colour indices, rows from the top
  std::vector<uint8_t> palette;  // RGB entries as stored
  std::vector<std::pair<std::string, std::string>> text;
  std::string textOf(const std::string& key) const;
};
IndexedPng readIndexedPng(const std::string& path);
PngImage readPngBytes(const std::string& bytes);

// The colour a snap shows for a GIF pixel: the table holds DAC values x 4,
// a snap shows each DAC value c as (c x 255 + 31) / 63.
uint32_t snapColorOfGif(const GifImage& g, int index);

}  // namespace zxtest
