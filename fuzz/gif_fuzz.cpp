// The GIF encoder on any image and palette: the file it writes decodes
// with giflib to the same size, the same pixels and the colour registers'
// values times four.
#include <gif_lib.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "export/gif.h"
#include "export/save.h"
#include "fuzzpc.h"

namespace {

zxfuzz::KeyHost host;
std::unique_ptr<pc::Machine> machine;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The encoder writes zorpin01.gif in the current directory.
  char dir[] = "/tmp/zxgiffuzz.XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  machine = zxfuzz::boot(host);
  zx::setmode(0x13);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int width = 1 + (data[0] | data[1] << 8) % 320;
  const int height = 1 + (data[2] | data[3] << 8) % 200;
  const bool runs = data[4] & 1;
  data += 5;
  size -= 5;
  // The palette from the first bytes, again and again if there are few.
  uint8_t dac[768];
  for (int i = 0; i < 768; ++i) dac[i] = data[size_t(i) % size] & 63;
  zx::outportb(0x3C8, 0);
  for (int i = 0; i < 768; ++i) zx::outportb(0x3C9, dac[i]);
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

  unlink("zorpin01.gif");
  std::strcpy(zx::gifname, "zorpin01.gif");
  zx::saveflag = 1;
  zx::gifpixels = pixels.data();
  host.keys.assign(1, 0x1C0D);  // the key after the chime
  host.next = 0;
  zx::creategif(width, height);
  if (zx::saveflag != 1) std::abort();
  zx::writeimage(width, height);
  zx::gifpixels = nullptr;
  if (zx::saveflag != 1) std::abort();

  int err = 0;
  GifFileType* f = DGifOpenFileName("zorpin01.gif", &err);
  if (!f) std::abort();
  if (DGifSlurp(f) != GIF_OK || f->SWidth != width || f->SHeight != height || f->ImageCount != 1 ||
      !f->SColorMap || f->SColorMap->ColorCount != 256)
    std::abort();
  const SavedImage& im = f->SavedImages[0];
  if (im.ImageDesc.Width != width || im.ImageDesc.Height != height || im.ImageDesc.Interlace) std::abort();
  if (std::memcmp(im.RasterBits, pixels.data(), pixels.size()) != 0) std::abort();
  for (int i = 0; i < 256; ++i) {
    const GifColorType& c = f->SColorMap->Colors[i];
    if (c.Red != dac[3 * i] * 4 || c.Green != dac[3 * i + 1] * 4 || c.Blue != dac[3 * i + 2] * 4) std::abort();
  }
  DGifCloseFile(f, &err);
  return 0;
}
