// SPDX-License-Identifier: MIT
// PngWriter's picture data, deflated on many threads in groups of rows: the
// file is the same for any number of threads, libpng reads back every row
// across the groups' seams, and a failed or short write is one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "cli/failure.h"
#include "cli/pngdeflate.h"
#include "cli/pngfile.h"
#include "clitest.h"

namespace {

using zx::cli::ParallelDeflate;

// Rows that compress a little and a lot: runs, noise, and rows that repeat
// one from further up (which only the dictionary carried over a seam finds).
std::vector<uint8_t> picture(int width, int height) {
  std::vector<uint8_t> px(size_t(width) * size_t(height));
  std::mt19937 rng(uint32_t(width) * 7919u + uint32_t(height));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = px.data() + size_t(y) * size_t(width);
    if (y >= 3 && y % 5 == 0) {
      std::copy(row - 3 * size_t(width), row - 2 * size_t(width), row);
      continue;
    }
    for (int x = 0; x < width; ++x) row[x] = y % 3 == 0 ? uint8_t(rng()) : uint8_t((x / 17 + y) & 0xff);
  }
  return px;
}

std::string writepng(const std::string& path, int width, int height, const std::vector<uint8_t>& px,
                     int threads) {
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  zx::cli::Colours colours{};
  {
    zx::cli::PngWriter w(f, path, width, height, colours, {{"Software", "zorpinex"}}, threads);
    for (int y = 0; y < height; ++y) w.row(px.data() + size_t(y) * size_t(width));
    w.finish();
  }
  std::fclose(f);
  return zxtest::readFile(path);
}

TEST(PngWriterTest, EveryThreadCountWritesTheSameFileAndLibpngReadsItBack) {
  // Widths for many rows a group, one row a group exactly, and a row of
  // more than a group; heights for groups that end with the picture and
  // one short group at the end.
  const int exact = int(ParallelDeflate::kGroupBytes) - 1;
  struct Case {
    int width, height;
  };
  const int tall = int(ParallelDeflate::grouprows(2));
  for (const Case c : {Case{1, 3 * tall}, Case{1, 2 * tall + 1}, Case{300, 2000}, Case{exact, 4},
                       Case{exact + 50000, 3}, Case{5, 1}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::string dir = zxtest::makeScratchDir();
    const auto px = picture(c.width, c.height);
    const std::string one = writepng(dir + "/1.png", c.width, c.height, px, 1);
    for (int threads : {2, 3, 16}) EXPECT_TRUE(writepng(dir + "/n.png", c.width, c.height, px, threads) == one)
        << threads << " threads";
    const auto back = zxtest::readIndexedPng(dir + "/1.png");
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.width, c.width);
    EXPECT_EQ(back.height, c.height);
    EXPECT_TRUE(back.pixels == px);
    EXPECT_EQ(back.textOf("Software"), "zorpinex");
  }
}

// What a writer that fails says: status 1 and one line naming the file.
template <class F>
std::string failure(F&& write) {
  try {
    write();
  } catch (const zx::cli::Failure& f) {
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.message.find('\n'), std::string::npos) << f.message;
    return f.message;
  }
  ADD_FAILURE() << "no failure";
  return "";
}

TEST(PngWriterTest, AFailedWriteOrAShortPictureIsOneLine) {
  const int width = 3000, height = 900;  // many groups, on many threads
  const auto px = picture(width, height);
  zx::cli::Colours colours{};
  FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(failure([&] {
              zx::cli::PngWriter w(full, "full.png", width, height, colours, {}, 8);
              for (int y = 0; y < height; ++y) w.row(px.data() + size_t(y) * width);
              w.finish();
            }),
            "cannot write full.png: No space left on device");
  std::fclose(full);

  const std::string dir = zxtest::makeScratchDir();
  for (int given : {0, height - 1, height + 1}) {
    FILE* f = std::fopen((dir + "/short.png").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string said = failure([&] {
      zx::cli::PngWriter w(f, "short.png", width, height, colours, {}, 4);
      for (int y = 0; y < given; ++y) w.row(px.data() + size_t(y % height) * width);
      w.finish();
    });
    std::fclose(f);
    EXPECT_EQ(said, given > height ? "cannot write short.png: more rows than the picture's 900"
                                   : "cannot write short.png: " + std::to_string(given) +
                                         " rows of the picture's 900");
  }
}

}  // namespace
