// SPDX-License-Identifier: MIT
// The engine's entry: a description in, columns out in order, at any size,
// on any number of threads, whole or band by band.
#include "zorpinex/engine.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <thread>
#include <stdexcept>
#include <vector>

#include "example.h"

namespace {

using zx::render::Coloring;
using zx::render::Path;
using zx::render::PictureDescription;
using zx::render::RenderSettings;
using zx::render::Status;
using zxtest::example;

// A page built without threads computes on its own thread alone, and says so.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

// Columns as the entry hands them over, checking their order.
std::vector<uint8_t> collect(const PictureDescription& d, const RenderSettings& s) {
  std::vector<uint8_t> out;
  int next = 0;
  const auto o = zx::render::renderpicture(d, s, [&](int col, const uint8_t* colours) {
    EXPECT_EQ(col, next++);
    out.insert(out.end(), colours, colours + d.height);
    return true;
  });
  EXPECT_EQ(o.status, Status::done);
  EXPECT_EQ(o.threads, kThreads ? std::max(s.threads, 1) : 1);
  EXPECT_EQ(next, d.width);
  return out;
}

std::vector<uint8_t> plain(const PictureDescription& d) { return zxtest::plaincolumns(d); }

TEST(Engine, AnySizeOnAnyThreadsMatchesThePlainLoop) {
  const struct {
    int width, height;
    bool attractors;
  } cases[] = {{1, 1, false}, {37, 23, true}, {300, 7, false}, {5, 301, true}};
  for (const auto& c : cases) {
    const PictureDescription d = example(c.width, c.height, c.attractors);
    const std::vector<uint8_t> want = plain(d);
    for (int threads : {1, 3, 8}) {
      RenderSettings s;
      s.threads = threads;
      EXPECT_EQ(collect(d, s), want) << c.width << "x" << c.height << " threads " << threads;
    }
  }
}

// The path is a setting, not a state of the engine: two pictures on two
// threads with two paths at once each match the plain loop (and the thread
// sanitizer sees nothing shared).
TEST(Engine, TwoRendersOnTwoThreadsWithTwoPaths) {
  if (!kThreads) GTEST_SKIP() << "a build without threads";
  const PictureDescription d = example(97, 61, true);
  const std::vector<uint8_t> want = plain(d);
  std::vector<uint8_t> a, b;
  std::thread one([&] {
    RenderSettings s;
    s.threads = 3;
    s.path = Path::scalar;
    a = collect(d, s);
  });
  std::thread two([&] {
    RenderSettings s;
    s.threads = 2;
    s.path = zx::render::fastestpath();
    b = collect(d, s);
  });
  one.join();
  two.join();
  EXPECT_EQ(a, want);
  EXPECT_EQ(b, want);
}

// The pool kept between pictures: many pictures of one thread count at once
// (one has the kept pool, the rest pools of their own), then a child of fork,
// which has none of the kept pool's threads and must not wait for them.
TEST(Engine, ThePoolKeptBetweenPicturesServesPicturesAtOnceAndAChildOfFork) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "a page keeps no pool (its threads are a fixed set)";
#endif
  if (!kThreads) GTEST_SKIP() << "a build without threads";
  const PictureDescription d = example(53, 41, true);
  const std::vector<uint8_t> want = plain(d);
  RenderSettings s;
  s.threads = 4;
  std::vector<std::vector<uint8_t>> got(4 * 5);
  std::vector<std::thread> callers;
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&, c] {
      for (int k = 0; k < 5; ++k) got[size_t(c * 5 + k)] = collect(d, s);
    });
  for (auto& t : callers) t.join();
  for (const auto& g : got) EXPECT_EQ(g, want);
  // (The thread sanitizer cannot start threads in a child of a process that
  // has them.)
#if !defined(__SANITIZE_THREAD__)
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(20);  // a child waiting on threads it lacks ends by SIGALRM, not never
    _exit(collect(d, s) == want ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's status " << status;
#endif
}

TEST(Engine, BandsOfTheInternalDescriptionPutTogetherAreTheWholePicture) {
  const PictureDescription d = example(61, 47, true);
  const std::vector<uint8_t> want = plain(d);
  for (int rows : {1, 10, 46, 47, 100}) {
    std::vector<uint8_t> got(want.size());
    for (int first = 0; first < d.height; first += rows) {
      const zx::render::Picture pic = zx::render::prepare(d, first, rows);
      ASSERT_EQ(pic.yres, std::min(rows, d.height - first));
      std::vector<uint8_t> cols(size_t(pic.xres) * size_t(pic.yres));
      zx::render::computecolumns(pic, 0, pic.xres, cols.data(), zx::render::fastestpath());
      for (int c = 0; c < d.width; ++c)
        std::copy_n(cols.begin() + long(c) * pic.yres, pic.yres, got.begin() + long(c) * d.height + first);
    }
    EXPECT_EQ(got, want) << "bands of " << rows;
  }
}

// Workers that run ahead of a slow consumer wait for their ring slots and
// wake when they are free, round the ring more than once.
TEST(Engine, SlowConsumerGetsEveryColumnInOrder) {
  const PictureDescription d = example(400, 3, true);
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

TEST(Engine, StopsWhenTheConsumerOrTheStopSaysSo) {
  for (int threads : {1, 4}) {
    RenderSettings s;
    s.threads = threads;
    int taken = 0;
    auto o = zx::render::renderpicture(example(200, 50, false), s, [&](int, const uint8_t*) { return ++taken < 17; });
    EXPECT_EQ(taken, 17);
    EXPECT_EQ(o.status, Status::stopped);
    taken = 0;
    s.stop = [&] { return taken == 5; };
    o = zx::render::renderpicture(example(200, 50, false), s, [&](int, const uint8_t*) { return ++taken > 0; });
    EXPECT_EQ(taken, 5) << threads;
    EXPECT_EQ(o.status, Status::stopped);
  }
}

TEST(Engine, AConsumerThatThrowsEndsThePictureWithItsError) {
  RenderSettings s;
  s.threads = 4;
  EXPECT_THROW(zx::render::renderpicture(example(300, 20, false), s,
                                         [&](int col, const uint8_t*) -> bool {
                                           if (col == 100) throw std::runtime_error("gone");
                                           return true;
                                         }),
               std::runtime_error);
}

TEST(Engine, ASizeOutOfRangeIsRefusedAndNothingComputed) {
  const std::pair<int, int> sizes[] = {{0, 10}, {10, 0}, {-1, 5}, {zx::render::kMaxSide + 1, 1}, {1, zx::render::kMaxSide + 1}};
  for (auto [w, h] : sizes) {
    bool called = false;
    const auto o = zx::render::renderpicture(example(w, h, false), {}, [&](int, const uint8_t*) { return called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(o.status, Status::badsize) << w << "x" << h;
    const auto r = zx::render::renderrows(example(w, h, false), {}, [&](const uint8_t*) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(r.status, Status::badsize) << w << "x" << h;
  }
  EXPECT_STREQ(zx::render::describe(Status::badsize), "a side is below 1 or above 1000000 pixels");
}

}  // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(__EMSCRIPTEN__)
// With the address space nearly used up (a process limit), threads cannot
// start and large buffers cannot be had: the picture is still computed on
// the threads there are, and a buffer that cannot be had is said, never a
// crash. (The sanitizers reserve address space of their own, so this runs
// in the plain build only.)
TEST(EngineDeathTest, ThreadsThatCannotStartAndBuffersThatCannotBeHadAreReported) {
  auto limited = [] {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    const rlim_t bytes = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(6) << 20);
    const rlimit lim{bytes, bytes};
    if (setrlimit(RLIMIT_AS, &lim) != 0) std::_Exit(10);
    RenderSettings s;
    s.threads = 8;  // each would want a stack of several MiB
    const PictureDescription small = example(40, 30, true);
    std::vector<uint8_t> got;
    const auto o = zx::render::renderpicture(small, s, [&](int, const uint8_t* c) {
      got.insert(got.end(), c, c + small.height);
      return true;
    });
    if (o.status != Status::done || o.threads >= 8 || got != plain(small)) std::_Exit(11);
    // Two band buffers of 8 MiB each.
    const auto r = zx::render::renderrows(example(1000000, 100, false), s, [](const uint8_t*) {});
    std::_Exit(r.status == Status::nomemory ? 0 : 12);
  };
  EXPECT_EXIT(limited(), ::testing::ExitedWithCode(0), "");
}
#endif
