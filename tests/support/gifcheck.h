// SPDX-License-Identifier: MIT
// Reading back the GIF files we write: the pixels, colours and frames as
// giflib decodes them, the code stream as giflib and a plain decoder walk
// it; and sinks and memory that fail on purpose.
#pragma once
#include <cstdint>
#include <memory_resource>
#include <string>
#include <vector>

#include "zorpinex/gifwriter.h"
#include "gifbytes.h"

namespace zxtest {

std::vector<uint8_t> fileBytes(const std::string& path);

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<uint8_t> palette;  // the local table, red, green, blue per entry; empty if none
  int delay = -1;                // from a graphic control extension; -1 if none
  int disposal = 0;
  std::vector<uint8_t> pixels;   // row after row
};

// The file as giflib sees it; ok is false (and error says why) when giflib
// refuses it. The first image's fields stand beside the list of frames.
struct GifPicture {
  bool ok = false;
  std::string error;
  std::string version;        // "87a" or "89a"
  int width = 0, height = 0;  // logical screen
  int images = 0;
  int imageWidth = 0, imageHeight = 0;
  bool interlaced = false;
  int colors = 0;                    // entries of the global table
  std::vector<uint8_t> palette;      // red, green, blue per entry
  std::vector<uint8_t> pixels;       // the first image, row after row
  std::vector<GifFrame> frames;
  int loops = -1;                    // NETSCAPE2.0 loop count; -1 if none
};
GifPicture decodeGif(const std::string& path);
GifPicture decodeGifBytes(const std::vector<uint8_t>& bytes);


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
// Walks the sub-blocks that start at offset (792 in a saved file).
CodeStream readCodes(const std::vector<uint8_t>& file, size_t offset = 792);

// Takes at most limit bytes in all into bytes, refusing any write that
// would go past them, as a full disk does.
class LimitSink final : public zx::gif::Sink {
 public:
  LimitSink(zx::gif::Sink& inner, long limit) : inner_(inner), limit_(limit) {}
  bool write(const uint8_t* data, size_t n) override;

 private:
  zx::gif::Sink& inner_;
  long limit_, taken_ = 0;
};

// A heap that is full: every allocation throws std::bad_alloc.
class FullHeap final : public std::pmr::memory_resource {
  void* do_allocate(size_t, size_t) override;
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

}  // namespace zxtest
