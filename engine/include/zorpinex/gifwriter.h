// SPDX-License-Identifier: MIT
// GIF files from rows of colour indices: the LZW encoder and the blocks
// around it. Knows nothing of screens or files; the bytes go to a Sink.
//
// Every image has 256-entry colour tables and byte-sized indices (LZW
// minimum code size 8), the way the save command has always written them.
//
// A single picture, as the save writes it (GIF87a, one global table):
//
//   gif::Writer w(sink);
//   w.begin({.width = 640, .height = 480, .global = &table});
//   w.beginimage({}, 640, 480);
//   for (each row, top to bottom) w.addrows(row, 1);  // or bands of rows
//   w.endimage();
//   w.finish();
//
// An animation (GIF89a): begin with .version = Version::gif89a and .loops
// (0 = for ever), then one beginimage/addrows/endimage per frame with a
// Frame that gives its delay and, if it likes, a local table. Frames that
// show one picture in different colours (colour cycling) encode it once:
//
//   gif::EncodedImage img;
//   gif::encode(pixels, width, height, img);
//   for (each frame) w.image({.local = &tables[k], .delay = 10}, img);
//
// The writer keeps no picture: rows go out as they come, so a picture of
// any size up to 65535 x 65535 can be computed and written band by band
// with a work area of about 40 KB.
//
// Every call returns a Status. A failed write is final: nothing more goes
// into the sink but the trailer, which finish() still tries so that what
// was written ends like a GIF. A refused call (Status::invalid) writes
// nothing and leaves the writer as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory_resource>
#include <vector>

namespace zx::gif {

enum class Status {
  ok,
  nomemory,     // the encoder's work area could not be had; nothing was written
  writefailed,  // the sink refused a write, now or earlier
  invalid,      // a size out of range or a call out of order; nothing was written
};

enum class Version { gif87a, gif89a };

// Red, green, blue of entries 0..255, 8 bits each.
using ColourTable = std::array<uint8_t, 768>;

// Image sides run from 1 to this.
constexpr int kMaxSide = 65535;

// Where the bytes go. write takes all n bytes and returns true, or returns
// false (a full disk, a closed pipe); the writer never writes again after
// a false but for the trailer.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool write(const uint8_t* data, size_t n) = 0;
};

class MemorySink final : public Sink {
 public:
  std::vector<uint8_t> bytes;
  bool write(const uint8_t* data, size_t n) override;
};

// A stdio stream the caller opened and will close (and whose close can
// still fail: check it).
class FileSink final : public Sink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  bool write(const uint8_t* data, size_t n) override;

 private:
  std::FILE* f_;
};

// The raster of one image, encoded once and copied into as many frames as
// wanted: the LZW data sub-blocks and their terminator.
struct EncodedImage {
  int width = 0, height = 0;
  MemorySink data;
};

// Pixel rows into LZW codes into data sub-blocks. The writer uses one for
// each image; on its own it makes an EncodedImage.
class Encoder {
 public:
  // The work area (a few tens of kilobytes) comes from workspace when
  // begin first needs it; a resource that throws std::bad_alloc makes
  // begin return Status::nomemory.
  explicit Encoder(std::pmr::memory_resource* workspace = std::pmr::get_default_resource());
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Starts a width x height raster into out (sides 1..kMaxSide). Writes
  // nothing yet: the first sub-block goes out when it is full. An img is
  // emptied first and gets its size once end() has made it whole.
  Status begin(Sink& out, int width, int height);
  Status begin(EncodedImage& img, int width, int height);
  // The next count rows, top to bottom, each width indices, stride bytes
  // from one row's start to the next (0: width; less than width is
  // refused). Rows past the last are refused. A failed write shows when
  // the row it falls in is done.
  Status addrows(const uint8_t* rows, int count, size_t stride = 0);
  // After the last row (or after a failed write, at any row): the pending
  // code, the end code and the terminator.
  Status end();
  // Drops the raster unfinished; what went out of it stays out.
  void abandon();

  bool active() const { return out_ != nullptr; }

 private:
  struct Tables;

  void code(unsigned c);
  void flushblock(bool last);
  bool put(const uint8_t* data, size_t n);
  void cleartable();

  std::pmr::memory_resource* workspace_;
  Tables* t_ = nullptr;
  Sink* out_ = nullptr;
  EncodedImage* img_ = nullptr;
  bool failed_ = false;
  int width_ = 0, height_ = 0;
  long rowsleft_ = 0;

  // The string being matched: its code and its length in pixels.
  int prefix_ = 0, length_ = 0;
  // Codes sent since the last clear code, their width, and the bytes the
  // string store would hold.
  int numentries_ = 0, codebits_ = 9, store_ = 1;
  // Bits not yet in whole bytes, and the sub-block being filled.
  uint64_t bits_ = 0;
  int nbits_ = 0;
  int blockbytes_ = 0;
  uint8_t block_[264];
};

// All of a picture's rows at once into img.
Status encode(const uint8_t* pixels, int width, int height, EncodedImage& img, size_t stride = 0,
              std::pmr::memory_resource* workspace = std::pmr::get_default_resource());

struct Screen {
  Version version = Version::gif87a;
  int width = 0, height = 0;           // the logical screen, 1..kMaxSide
  const ColourTable* global = nullptr;  // the global table, or none
  int loops = -1;  // gif89a: the NETSCAPE2.0 loop count (0 = for ever); -1: no loop block
};

struct Frame {
  int left = 0, top = 0;               // where the image sits, wholly inside the screen
  const ColourTable* local = nullptr;  // its own table, or the global one
  // gif89a: a graphic control extension with this delay in hundredths of a
  // second (0..65535) and disposal method (0..7); delay -1: none.
  int delay = -1;
  int disposal = 0;
};

class Writer {
 public:
  explicit Writer(Sink& out, std::pmr::memory_resource* workspace = std::pmr::get_default_resource());

  // The signature, the logical screen and the global table.
  Status begin(const Screen& screen);
  // An image fed row by row (Encoder::addrows): the work area is taken
  // first, then the frame's extension, descriptor and table are written.
  Status beginimage(const Frame& frame, int width, int height);
  Status addrows(const uint8_t* rows, int count, size_t stride = 0);
  Status endimage();
  // An image encoded before, its bytes copied.
  Status image(const Frame& frame, const EncodedImage& img);
  // The trailer; ok only if everything written before went out too.
  // After a failed write it may end an image left unfinished.
  Status finish();

  bool failed() const { return failed_; }

 private:
  Status checkframe(const Frame& frame, int width, int height) const;
  void frameheader(const Frame& frame, int width, int height);
  bool put(const uint8_t* data, size_t n);

  Sink& out_;
  Encoder encoder_;
  Version version_ = Version::gif87a;
  int width_ = 0, height_ = 0;
  bool begun_ = false, finished_ = false, failed_ = false;
};

}  // namespace zx::gif
