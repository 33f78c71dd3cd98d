// A picture as rows from the top down, computed a band of rows at a time:
// while the workers compute one band, a thread of its own hands the rows of
// the band before to the encoder. Memory is bounded by the width and the
// band size, never by the area.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/engine.h"

namespace zx::cli {

// At most about this many bytes of colour indices per band (at least one
// row); a tall picture has at least kMinBands bands of at least
// kMinBandRows rows.
constexpr size_t kBandBytes = size_t(8) << 20;
constexpr size_t kMinBands = 32;
constexpr size_t kMinBandRows = 64;

struct BandSettings {
  int threads = 1;
  render::Path path = render::fastestpath();
  size_t bandbytes = kBandBytes;
};

// Rows in each band for a picture of this size.
int bandrows(const render::PictureSpec& desc, size_t bandbytes);

// put(row) gets each row, width colour indices from the left, the top row
// first, on the encoding thread. done(pixels) is told, on the calling
// thread, of each column computed. An exception from put or done ends the
// picture and is thrown here once no thread is left running.
void renderrows(const render::PictureSpec& desc, const BandSettings& settings,
                const std::function<void(const uint8_t* row)>& put,
                const std::function<void(long long pixels)>& done);

}  // namespace zx::cli
