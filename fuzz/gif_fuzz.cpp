// SPDX-License-Identifier: MIT
// The GIF writer on any image, table and banding: the file decodes with
// giflib to the same size, pixels and colours, and giflib's own reading of
// the codes gets through every end code. Half the inputs make a two-frame
// animation instead: one frame streamed with a local table, then the same
// picture encoded once and copied with another table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zorpinex/gifwriter.h"
#include "tests/support/gifbytes.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool sametable(const ColorMapObject* map, const zx::gif::ColourTable& t) {
  if (!map || map->ColorCount != 256) return false;
  for (int i = 0; i < 256; ++i) {
    const GifColorType& c = map->Colors[i];
    if (c.Red != t[size_t(3 * i)] || c.Green != t[size_t(3 * i + 1)] || c.Blue != t[size_t(3 * i + 2)]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zx::gif::Status;
  if (size < 8) return 0;
  const int width = 1 + int(data[0] | data[1] << 8) % 400;
  const int height = 1 + int(data[2] | data[3] << 8) % 300;
  const bool runs = data[4] & 1, animation = data[4] & 2;
  const int band = 1 + data[5] % 17;
  data += 6;
  size -= 6;
  // The tables from the first bytes, again and again if there are few.
  zx::gif::ColourTable table, other;
  for (size_t i = 0; i < 768; ++i) {
    table[i] = data[i % size];
    other[i] = uint8_t(~data[(i + 1) % size]);
  }
  // Pixels: the bytes over and over, or (value, run length) pairs, so that
  // both short periodic patterns and long runs reach the string table.
  std::vector<uint8_t> pixels(size_t(width) * height);
  if (runs && size >= 2) {
    size_t at = 0, k = 0;
    while (at < pixels.size()) {
      const uint8_t v = data[k % size], n = data[(k + 1) % size];
      for (int i = 0; i <= n && at < pixels.size(); ++i) pixels[at++] = v;
      k += 2;
    }
  } else {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = data[(i * 7 + i / size) % size];
  }

  zx::gif::MemorySink out;
  zx::gif::Writer w(out);
  if (animation) {
    check(w.begin({.version = zx::gif::Version::gif89a, .width = width, .height = height, .loops = 0}) == Status::ok);
    check(w.beginimage({.local = &table, .delay = 5}, width, height) == Status::ok);
  } else {
    check(w.begin({.width = width, .height = height, .global = &table}) == Status::ok);
    check(w.beginimage({}, width, height) == Status::ok);
  }
  for (int row = 0; row < height; row += band)
    check(w.addrows(pixels.data() + size_t(row) * width, std::min(band, height - row)) == Status::ok);
  check(w.endimage() == Status::ok);
  if (animation) {
    zx::gif::EncodedImage img;
    check(zx::gif::encode(pixels.data(), width, height, img) == Status::ok);
    check(w.image({.local = &other, .delay = 5}, img) == Status::ok);
  }
  check(w.finish() == Status::ok);

  check(zxtest::giflibCodeWalk(out.bytes).empty());
  zxtest::GifBytes r{&out.bytes};
  int err = 0;
  GifFileType* f = r.open(&err);
  check(f != nullptr);
  check(DGifSlurp(f) == GIF_OK && f->SWidth == width && f->SHeight == height);
  check(f->ImageCount == (animation ? 2 : 1));
  check(animation ? !f->SColorMap : sametable(f->SColorMap, table));
  for (int k = 0; k < f->ImageCount; ++k) {
    const SavedImage& im = f->SavedImages[k];
    check(im.ImageDesc.Width == width && im.ImageDesc.Height == height && !im.ImageDesc.Interlace);
    check(std::memcmp(im.RasterBits, pixels.data(), pixels.size()) == 0);
    if (animation) check(sametable(im.ImageDesc.ColorMap, k == 0 ? table : other));
  }
  DGifCloseFile(f, &err);
  return 0;
}
