// SPDX-License-Identifier: MIT
// PNG files of pictures: 8-bit indexed with the picture's 256 colours, the
// parameter set in text chunks, written row by row (cli/pngtext.h reads
// the parameters back). libpng writes the chunks before the picture data;
// the picture data is deflated on as many threads as asked
// (cli/pngdeflate.h), the file the same for any number.
#pragma once
#include <png.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/colours.h"
#include "cli/pngdeflate.h"

namespace zx::cli {

// zlib's level for picture data. The default (6) takes about twice as long
// as 3 for files about a fifth smaller; deflating takes cores from the
// computing, so 3.
constexpr int kPngLevel = 3;

using TextChunks = std::vector<std::pair<std::string, std::string>>;

class PngWriter {
 public:
  // Writes the header, the colours and the text; name is for messages.
  // threads deflate the picture data, the calling one among them. Every
  // error throws Failure (status 1).
  PngWriter(FILE* f, const std::string& name, int width, int height, const Colours& colours,
            const TextChunks& text, int threads = 1);
  // The same with the 256 colours as a PNG stores them, 8 bits each (those
  // of a file read back).
  PngWriter(FILE* f, const std::string& name, int width, int height, const std::array<png_color, 256>& palette,
            const TextChunks& text, int threads = 1);
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // The rows from the top down, width colour indices each, height of them
  // before finish.
  void row(const uint8_t* indices);
  void finish();

 private:
  [[noreturn]] void fail();
  void chunk(const char* type, const uint8_t* data, size_t n);

  // Picture data written before the system is asked to start writing it
  // to the disk.
  static constexpr size_t kWritebackBytes = size_t(512) << 10;

  FILE* file_;
  std::string name_;
  std::string error_;  // what the callbacks saw go wrong
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  long long rows_ = 0, given_ = 0;
  size_t unsynced_ = 0;  // picture data bytes since the last hint
  std::unique_ptr<ParallelDeflate> data_;  // last: its threads go first
};

}  // namespace zx::cli
