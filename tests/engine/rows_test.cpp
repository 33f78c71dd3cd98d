// SPDX-License-Identifier: MIT
// Pictures received as rows, band by band, equal the same pictures computed
// at once; a writer that fails, or a stop, ends the computing.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "example.h"
#include "zorpinex/engine.h"

namespace {

using zx::render::PictureDescription;
using zx::render::RenderSettings;
using zx::render::Status;
using zxtest::example;

std::vector<uint8_t> banded(const PictureDescription& s, size_t bandbytes, int threads, long long& pixels) {
  std::vector<uint8_t> img;
  RenderSettings rs;
  rs.threads = threads;
  pixels = 0;
  const auto o = zx::render::renderrows(
      s, rs, [&](const uint8_t* row) { img.insert(img.end(), row, row + s.width); },
      [&](long long n) { pixels += n; }, bandbytes);
  EXPECT_EQ(o.status, Status::done);
  return img;
}

TEST(RowsTest, BandedEqualsThePlainLoopForEveryBandShape) {
  const struct {
    int width, height;
    bool attractors;
    size_t bandbytes;
    int threads;
  } cases[] = {
      {1, 1, false, 1, 1},                // one pixel
      {7, 300, false, 1, 3},              // one row per band
      {300, 7, false, 1, 3},              // rows wider than a band
      {640, 480, false, 6400, 4},         // ten rows, even
      {333, 251, true, 333 * 17, 5},      // last band short, target set
      {64, 64, true, size_t(1) << 30, 2}, // one band
      {61, 47, true, 61, 8},              // more threads than a band has columns' worth
  };
  for (const auto& c : cases) {
    const PictureDescription s = example(c.width, c.height, c.attractors);
    long long pixels = 0;
    EXPECT_EQ(banded(s, c.bandbytes, c.threads, pixels), zxtest::plainrows(s)) << c.width << "x" << c.height;
    EXPECT_EQ(pixels, (long long)c.width * c.height);
  }
}

TEST(RowsTest, BandsAreBoundedByTheirBytesNotTheArea) {
  const struct {
    int width, height, rows;
  } cases[] = {
      {42520, 30324, int(zx::render::kBandBytes / 42520)},  // the band size bounds it
      {1000000, 100, 8},                                     // a row is most of a band
      {8192, 6144, 192},                                     // a thirty-second of the height
      {4096, 1024, 64},                                      // but not fewer rows than this
      {10, 10, 10},                                          // one band
  };
  for (const auto& c : cases)
    EXPECT_EQ(zx::render::bandrows(example(c.width, c.height, false)), c.rows) << c.width << "x" << c.height;
  // A row wider than a band's bytes: one row at a time.
  EXPECT_EQ(zx::render::bandrows(example(1000, 100, false), 10), 1);
}

TEST(RowsTest, AWriterThatFailsEndsThePictureWithItsError) {
  const PictureDescription s = example(200, 400, false);
  RenderSettings rs;
  rs.threads = 3;
  int rows = 0;
  long long pixels = 0;
  EXPECT_THROW(zx::render::renderrows(
                   s, rs,
                   [&](const uint8_t*) {
                     if (++rows == 25) throw std::runtime_error("disk full");
                   },
                   [&](long long n) { pixels += n; }, 200 * 10),
               std::runtime_error);
  EXPECT_EQ(rows, 25);
  EXPECT_LE(pixels, 200 * 10 * 4);  // no band after the one being computed when it failed
}

TEST(RowsTest, AStopEndsThePictureAfterTheBandsAlreadyDone) {
  const PictureDescription s = example(100, 200, false);
  RenderSettings rs;
  rs.threads = 4;
  long long pixels = 0;
  rs.stop = [&] { return pixels >= 100 * 50; };
  int rows = 0;
  const auto o = zx::render::renderrows(
      s, rs, [&](const uint8_t*) { ++rows; }, [&](long long n) { pixels += n; }, 100 * 20);
  EXPECT_EQ(o.status, Status::stopped);
  EXPECT_LT(rows, 200);
  EXPECT_EQ(rows % 20, 0) << "only whole bands are handed over";
}

TEST(RowsTest, ARangeOfRowsIsThoseRowsOfTheWholePicture) {
  const PictureDescription s = example(123, 97, true);
  const std::vector<uint8_t> whole = zxtest::plainrows(s);
  const struct {
    int top, count, expect;  // expect: rows put
  } cases[] = {
      {0, 0, 97},    // all of it
      {0, 33, 33},   // the top band of three
      {33, 32, 32},  // the middle
      {65, 0, 32},   // to the bottom
      {90, 50, 7},   // cut at the bottom
      {97, 5, 0},    // past the bottom: nothing
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> img;
    RenderSettings rs;
    rs.threads = 3;
    const auto o = zx::render::renderrows(
        s, rs, [&](const uint8_t* row) { img.insert(img.end(), row, row + s.width); }, {}, 123 * 5,
        {c.top, c.count});
    EXPECT_EQ(o.status, Status::done);
    ASSERT_EQ(img.size(), size_t(c.expect) * 123) << c.top;
    EXPECT_TRUE(std::equal(img.begin(), img.end(), whole.begin() + size_t(c.top) * 123)) << c.top;
  }
}

}  // namespace
