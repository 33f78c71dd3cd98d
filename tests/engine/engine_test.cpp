// The engine's entry: a description in, columns out in order, at any size,
// on any number of threads, whole or band by band.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using zx::render::Coloring;
using zx::render::PictureSpec;
using zx::render::RenderSettings;

PictureSpec example(int width, int height, bool attractors) {
  PictureSpec d;
  d.xside = 6;
  d.yside = 4.5;
  d.h = d.p = 0.739;
  d.iterations = 256;
  d.coloring = attractors ? Coloring::circle : Coloring::zmag;
  d.icx = 1.470269;
  d.icy = 0.549898;
  d.icr = 0.206155;
  d.target = attractors;
  d.tsx = 1.81179;
  d.tsy = 2.242316;
  d.tsr = 0.206155;
  d.width = width;
  d.height = height;
  return d;
}

// Columns as the entry hands them over, checking their order.
std::vector<uint8_t> collect(const PictureSpec& d, const RenderSettings& s) {
  const zx::render::Picture pic = zx::render::prepare(d, s);
  std::vector<uint8_t> out;
  int next = 0;
  zx::render::renderpicture(d, s, [&](int col, const uint8_t* colours) {
    EXPECT_EQ(col, next++);
    out.insert(out.end(), colours, colours + pic.yres);
    return true;
  });
  EXPECT_EQ(next, d.width);
  return out;
}

// The plain loop over the whole picture, columns from the bottom row up.
std::vector<uint8_t> plain(const PictureSpec& d) {
  std::vector<uint8_t> out(size_t(d.width) * size_t(d.height));
  zx::render::columnsscalar(zx::render::prepare(d), 0, d.width, out.data());
  return out;
}

TEST(Engine, AnySizeOnAnyThreadsMatchesThePlainLoop) {
  const struct {
    int width, height;
    bool attractors;
  } cases[] = {{1, 1, false}, {37, 23, true}, {300, 7, false}, {5, 301, true}};
  for (const auto& c : cases) {
    const PictureSpec d = example(c.width, c.height, c.attractors);
    const std::vector<uint8_t> want = plain(d);
    for (int threads : {1, 3, 8}) {
      RenderSettings s;
      s.threads = threads;
      EXPECT_EQ(collect(d, s), want) << c.width << "x" << c.height << " threads " << threads;
    }
  }
}

TEST(Engine, BandsPutTogetherAreTheWholePicture) {
  const PictureSpec d = example(61, 47, true);
  const std::vector<uint8_t> want = plain(d);
  for (int rows : {1, 10, 46, 47, 100}) {
    std::vector<uint8_t> got(want.size());
    for (int first = 0; first < d.height; first += rows) {
      RenderSettings s;
      s.threads = 4;
      s.firstrow = first;
      s.rows = rows;
      const int n = zx::render::prepare(d, s).yres;
      ASSERT_EQ(n, std::min(rows, d.height - first));
      zx::render::renderpicture(d, s, [&](int col, const uint8_t* colours) {
        std::copy(colours, colours + n, got.begin() + long(col) * d.height + first);
        return true;
      });
    }
    EXPECT_EQ(got, want) << "bands of " << rows;
  }
}

// Workers that run ahead of a slow consumer wait for their ring slots and
// wake when they are free, round the ring more than once.
TEST(Engine, SlowConsumerGetsEveryColumnInOrder) {
  const PictureSpec d = example(400, 3, true);
  const std::vector<uint8_t> want = plain(d);
  RenderSettings s;
  s.threads = 8;
  std::vector<uint8_t> got;
  int next = 0;
  zx::render::renderpicture(d, s, [&](int col, const uint8_t* colours) {
    EXPECT_EQ(col, next++);
    got.insert(got.end(), colours, colours + d.height);
    std::this_thread::sleep_for(std::chrono::microseconds(col % 50 == 0 ? 2000 : 20));
    return true;
  });
  EXPECT_EQ(got, want);
}

TEST(Engine, StopsWhenTheConsumerSaysSo) {
  RenderSettings s;
  s.threads = 4;
  int taken = 0;
  zx::render::renderpicture(example(200, 50, false), s, [&](int, const uint8_t*) { return ++taken < 17; });
  EXPECT_EQ(taken, 17);
}

TEST(Engine, EmptyPictureGivesNoColumns) {
  for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-1, 5}}) {
    bool called = false;
    zx::render::renderpicture(example(w, h, false), {}, [&](int, const uint8_t*) { return called = true; });
    EXPECT_FALSE(called);
  }
}

}  // namespace
