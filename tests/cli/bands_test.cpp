// Pictures computed band by band equal the same pictures computed at once,
// and an encoder that fails stops the computing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "cli/bands.h"
#include "cli/parameters.h"

namespace {

using namespace zx::cli;
using zx::render::PictureSpec;

// The picture at once, rows from the top.
std::vector<uint8_t> atonce(const PictureSpec& s) {
  std::vector<uint8_t> img(size_t(s.width) * size_t(s.height));
  zx::render::RenderSettings rs;
  rs.threads = 1;
  rs.path = zx::render::Path::scalar;
  zx::render::renderpicture(s, rs, [&](int col, const uint8_t* c) {
    for (int r = 0; r < s.height; ++r) img[size_t(s.height - 1 - r) * size_t(s.width) + size_t(col)] = c[r];
    return true;
  });
  return img;
}

std::vector<uint8_t> banded(const PictureSpec& s, size_t bandbytes, int threads, long long& pixels) {
  std::vector<uint8_t> img;
  BandSettings b;
  b.threads = threads;
  b.bandbytes = bandbytes;
  pixels = 0;
  renderrows(s, b, [&](const uint8_t* row) { img.insert(img.end(), row, row + s.width); },
             [&](long long n) { pixels += n; });
  return img;
}

TEST(BandsTest, BandedEqualsAtOnceForEveryBandShape) {
  Parameters circle = defaultparameters();
  circle.coloring = zx::render::Coloring::circle;
  const struct {
    Parameters p;
    int width, height;
    size_t bandbytes;
    int threads;
  } cases[] = {
      {defaultparameters(), 1, 1, 1, 1},           // one pixel
      {defaultparameters(), 7, 300, 1, 3},         // one row per band
      {defaultparameters(), 300, 7, 1, 3},         // rows wider than a band
      {defaultparameters(), 640, 480, 6400, 4},    // ten rows, even
      {circle, 333, 251, 333 * 17, 5},             // last band short, target set
      {circle, 64, 64, size_t(1) << 30, 2},        // one band
  };
  for (const auto& c : cases) {
    Parameters p = c.p;
    p.width = c.width;
    p.height = c.height;
    const PictureSpec s = specof(p);
    long long pixels = 0;
    EXPECT_EQ(banded(s, c.bandbytes, c.threads, pixels), atonce(s)) << c.width << "x" << c.height;
    EXPECT_EQ(pixels, (long long)c.width * c.height);
  }
}

TEST(BandsTest, BandsAreBoundedByTheirBytesNotTheArea) {
  const struct {
    int width, height, rows;
  } cases[] = {
      {42520, 30324, int(kBandBytes / 42520)},  // the band size bounds it
      {10000000, 100, 1},                        // a row is more than a band: one at a time
      {8192, 6144, 192},                         // a thirty-second of the height
      {4096, 1024, 64},                          // but not fewer rows than this
      {10, 10, 10},                              // one band
  };
  for (const auto& c : cases) {
    Parameters p = defaultparameters();
    p.width = c.width;
    p.height = c.height;
    EXPECT_EQ(bandrows(specof(p), kBandBytes), c.rows) << c.width << "x" << c.height;
  }
}

TEST(BandsTest, AnEncoderThatFailsEndsThePictureWithItsError) {
  Parameters p = defaultparameters();
  p.width = 200;
  p.height = 400;
  BandSettings b;
  b.threads = 3;
  b.bandbytes = 200 * 10;
  int rows = 0;
  long long columns = 0;
  EXPECT_THROW(renderrows(
                   specof(p), b,
                   [&](const uint8_t*) {
                     if (++rows == 25) throw std::runtime_error("disk full");
                   },
                   [&](long long) { ++columns; }),
               std::runtime_error);
  EXPECT_EQ(rows, 25);
  EXPECT_LE(columns, 200 * 4);  // no band after the one being computed when it failed
}

}  // namespace
