// SPDX-License-Identifier: MIT
// A PNG read back a row at a time through libpng: its header, palette and
// text chunks first, then the rows from the top, so that what is held is
// one row, never the picture.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/pngfile.h"

namespace zx::cli {

class PngReader {
 public:
  PngReader() = default;
  ~PngReader();
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Opens the file and reads everything before the image data. Returns an
  // empty string or one line: "cannot read x.png: ...", "x.png is not a PNG
  // file", "x.png is damaged (...)".
  std::string open(const std::string& path);

  int width() const { return int(width_); }
  int height() const { return int(height_); }
  // 8 bits per pixel, colour indices, not interlaced: what our rows are.
  bool indexed() const { return indexed_; }
  // Red, green, blue of each entry of the palette, as stored.
  const std::vector<uint8_t>& palette() const { return palette_; }
  const TextChunks& text() const { return text_; }

  // The next row, width() bytes for an indexed picture. Returns an empty
  // string or "x.png is damaged (...)".
  std::string row(uint8_t* out);
  // After the last row: the rest of the file, up to its end, checked.
  std::string finish();

 private:
  std::string damaged() const;

  FILE* file_ = nullptr;
  std::string path_;
  std::string error_;  // what libpng or the file said went wrong
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_uint_32 width_ = 0, height_ = 0;
  bool indexed_ = false;
  std::vector<uint8_t> palette_;
  TextChunks text_;
};

}  // namespace zx::cli
