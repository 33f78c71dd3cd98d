// Reading back the GIF files the program writes: the pixels and colours as
// giflib decodes them, and the code stream as a decoder walks it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zxtest {

std::vector<uint8_t> fileBytes(const std::string& path);

// The file as giflib sees it; ok is false (and error says why) when giflib
// refuses it.
struct GifPicture {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;  // logical screen
  int images = 0;
  int imageWidth = 0, imageHeight = 0;
  bool interlaced = false;
  int colors = 0;                    // entries of the global table
  std::vector<uint8_t> palette;      // red, green, blue per entry
  std::vector<uint8_t> pixels;       // the first image, row after row
};
GifPicture decodeGif(const std::string& path);

// The raster's codes as a decoder reads them: width from the codes seen
// since the last clear code, strings from its own table.
struct Code {
  int value;
  int width;
  int length;      // pixels the code stands for (0 for clear and end)
  int sinceClear;  // codes read since the last clear code, this one included
};
struct CodeStream {
  std::string error;                // empty when the stream is sound
  std::vector<int> blocks;          // data bytes of each sub-block
  std::vector<Code> codes;          // up to and including the end code
  std::vector<uint8_t> pixels;      // what the codes decode to
  size_t end = 0;                   // offset just after the block terminator
};
// Walks the sub-blocks that start at offset (792 in our files).
CodeStream readCodes(const std::vector<uint8_t>& file, size_t offset = 792);

}  // namespace zxtest
