// SPDX-License-Identifier: MIT
// Renderer speed against the plain scalar loop, in the same process.
//
// For each picture: the plain loop computes the whole picture once on all
// cores (the reference colours and the number of map steps the algorithm
// takes, both passes counted); every path must give exactly those colours.
// Then, repeatedly, the plain loop on one thread over a spread of columns
// sets the reference rate, and the renderer computes the whole picture on
// one thread and on all threads. Rates are reference steps per second, so
// work the renderer saves (it runs the second pass on from the first)
// counts as speed. Each rate is the best of three runs; ratios (to the
// plain loop, to the bound, from one thread to all) are taken within each
// repetition and the medians printed, since machines are noisy.
//
// Scaling is read against the widest path's own bound run on every thread
// at once: on a virtual machine the cores need not run vector code at the
// same speed (the plain loop's scalar code is held back far less), so the
// machine's limit for the renderer is what the bound gives on all of them
// together. The one-thread runs of the bound and the renderer share one
// core, so that a fast or slow core cancels out of the ratio.
//
//   bench_render [--reps N] [--cases abc] [--threads N]
#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zorpinex/engine.h"
#include "engine/bound.h"
#include "engine/columns.h"
#include "engine/keptpool.h"
#include "bench/benchargs.h"
#include "bench/benchkit.h"
#include "tests/support/plainloop.h"

namespace {

using zx::render::Path;
using zx::render::Picture;

struct Case {
  const char* name;
  int xres, yres, iterations;
  bool attractors;  // invariant circle and target set
};

const Case kCases[] = {
    {"a", 640, 480, 256, false},
    {"b", 640, 480, 256, true},
    {"c", 1280, 1024, 2048, true},
};

zx::render::PictureDescription descriptionfor(const Case& k) {
  zx::Parameters q = zx::defaultparameters();  // the form's example rectangle and steps
  q.width = k.xres;
  q.height = k.yres;
  q.iterations = k.iterations;
  // The dialogs' points: the circle colouring draws the target set with them.
  q.coloring = k.attractors ? zx::render::Coloring::circle : zx::render::Coloring::zmag;
  return zx::descriptionof(q);
}

using zxbench::median;
using zxbench::refcolumns;
using zxbench::seconds;

// The renderer's whole picture into a plain buffer, through the same
// pipeline vl uses, on the pool kept between pictures as the engine's own
// calls keep it; returns seconds.
double render(const Picture& pic, Path path, int threads, std::vector<uint8_t>& img) {
  const double t0 = seconds();
  zx::render::KeptPool kept(threads);
  zx::render::rendercolumns(pic, path, kept.pool(), [&](int col, const uint8_t* colours) {
    std::memcpy(img.data() + size_t(col) * pic.yres, colours, size_t(pic.yres));
    return true;
  }, {});
  const double t = seconds() - t0;
  benchmark::DoNotOptimize(img.data());
  return t;
}

// Holds the calling thread on the core it runs on until released, then
// gives it back every core it had.
class CoreHold {
 public:
  CoreHold() {
    held_ = sched_getaffinity(0, sizeof all_, &all_) == 0;
    const int cpu = sched_getcpu();
    if (held_ && cpu >= 0) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(cpu, &one);
      held_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
  }
  ~CoreHold() { release(); }
  CoreHold(const CoreHold&) = delete;
  CoreHold& operator=(const CoreHold&) = delete;
  void release() const {
    if (held_) sched_setaffinity(0, sizeof all_, &all_);
    held_ = false;
  }

 private:
  cpu_set_t all_;
  mutable bool held_ = false;
};

// A path's bound on threads threads at once for about seconds: the lane
// steps all of them took together, a second.
double boundtogether(Path path, int threads, double duration) {
  std::atomic<bool> over{false};
  std::vector<uint64_t> done(size_t(threads), 0), sinks(size_t(threads), 0);
  std::vector<std::thread> ts;
  const int64_t piece = path == Path::scalar ? 20000 : 5000;
  const double t0 = seconds();
  for (int t = 0; t < threads; ++t)
    ts.emplace_back([&, t] {
      while (!over.load(std::memory_order_relaxed)) done[size_t(t)] += zx::render::boundphase(path, piece, &sinks[size_t(t)]);
    });
  while (seconds() - t0 < duration) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  over = true;
  for (auto& t : ts) t.join();
  const double wall = seconds() - t0;
  uint64_t total = 0;
  for (int t = 0; t < threads; ++t) total += done[size_t(t)];
  benchmark::DoNotOptimize(sinks.data());
  return double(total) / wall;
}

long mismatches(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  long n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 5;
  std::string cases = "abc";
  int all = int(std::max(1u, std::thread::hardware_concurrency()));
  zxbench::Args args("bench_render", "Times every path of the renderer against the plain loop and its bound.");
  args.whole("--reps", reps, 1, 1000, "repetitions of each figure, their median printed (5)");
  args.add("--cases", "LETTERS", 1, "the cases to time, of a, b and c (abc)", [&](char** v) {
    cases = v[0];
    if (cases.empty() || cases.find_first_not_of("abc") != std::string::npos)
      return "'" + cases + "' is not some of the letters a, b and c";
    return std::string();
  });
  args.whole("--threads", all, 1, 4096, "threads for \"all\" (every processor)");
  args.parse(argc, argv);
  const Path fast = zx::render::fastestpath();
  std::vector<Path> paths = {Path::scalar, Path::sse2};
  if (zx::render::pathavailable(Path::avx2)) paths.push_back(Path::avx2);
  if (zx::render::pathavailable(Path::avx512)) paths.push_back(Path::avx512);
  std::printf("fastest path %s, %d threads for \"all\", %d repetitions\n", zx::render::pathname(fast), all, reps);

  // Each path's bound: the step and its tests alone in the path's own
  // lanes on one thread, in lane steps a second, best of three.
  std::vector<double> bound(8, 0.0);
  std::printf("\nbounds, 1 thread (the map step with its escape and capture tests, no exits, no stores):\n");
  uint64_t sink = 0;
  std::vector<Path> bounded = {Path::scalar};
  bounded.insert(bounded.end(), paths.begin() + 1, paths.end());
  for (Path path : bounded) {
    double best = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const double t0 = seconds();
      const uint64_t n = zx::render::boundphase(path, 4000000, &sink);
      best = std::max(best, double(n) / (seconds() - t0));
    }
    bound[size_t(path)] = best;
    std::printf("  %-6s %10.3g steps/s  x%6.1f the plain loop's bound\n", zx::render::pathname(path), best,
                best / bound[size_t(Path::scalar)]);
  }
  // The same bounds on every thread at once: what the cores give
  // together, for a tenth of a second each. Each thread counts what it
  // did in that time, since cores here run at different speeds (a slow
  // one would set the pace of equal shares).
  for (Path path : bounded)
    std::printf("  %-6s on %d threads at once: x%.1f its one-thread bound\n", zx::render::pathname(path), all,
                boundtogether(path, all, 0.1) / boundtogether(path, 1, 0.1));
  benchmark::DoNotOptimize(sink);

  bool identical = true;
  for (const Case& k : kCases) {
    if (cases.find(k.name[0]) == std::string::npos) continue;
    const zx::render::PictureDescription q = descriptionfor(k);
    const Picture pic = zx::render::prepare(q);
    const size_t pixels = size_t(pic.xres) * size_t(pic.yres);

    // Reference colours and step count, the plain loop on every core.
    std::vector<uint8_t> ref(pixels);
    std::vector<uint64_t> parts(static_cast<size_t>(all));
    const double tref = seconds();
    {
      std::vector<std::thread> ts;
      for (int t = 0; t < all; ++t)
        ts.emplace_back([&, t] { parts[size_t(t)] = refcolumns(q, t, all, ref.data()); });
      for (auto& t : ts) t.join();
    }
    uint64_t steps = 0;
    for (uint64_t s : parts) steps += s;
    const double refall = double(steps) / (seconds() - tref);
    std::printf("\ncase %s: %dx%d, %d iterations, %s; %.3g reference steps (%.0f per pixel)\n", k.name, k.xres,
                k.yres, k.iterations, k.attractors ? "invariant circle + target set" : "Z-mag", double(steps),
                double(steps) / double(pixels));

    std::vector<uint8_t> img(pixels);
    for (Path path : paths) {
      render(pic, path, all, img);
      const long bad = mismatches(img, ref);
      std::printf("  %-6s %d threads: %s\n", zx::render::pathname(path), all,
                  bad ? (std::to_string(bad) + " pixels differ").c_str() : "identical");
      identical = identical && !bad;
    }

    // The reference rate from a spread of columns, a tenth of a second a
    // run; each rate is the best of three runs, the renderer's the same.
    const int stride = std::max(1, int(double(steps) / 1.1e7));
    auto best = [](auto run) {
      double t = 1e30;
      for (int attempt = 0; attempt < 3; ++attempt) t = std::min(t, run(attempt));
      return t;
    };
    // The bounds again beside each repetition's own runs: the machine's
    // speed drifts (other work, its clock), and a fraction of the bound is
    // only worth something when both were timed at the same moment.
    auto boundnow = [&](Path path) {
      double most = 0;
      for (int attempt = 0; attempt < 3; ++attempt) {
        const double t0 = seconds();
        const uint64_t n = zx::render::boundphase(path, path == Path::scalar ? 250000 : 1000000, &sink);
        most = std::max(most, double(n) / (seconds() - t0));
      }
      return most;
    };
    std::vector<double> rref, r1, rsse, rall, q1, qsse, qall, f1, fref, sref, sall, sbound, eall;
    for (int rep = 0; rep < reps; ++rep) {
      std::vector<uint8_t> sub(pixels);
      uint64_t substeps = 0;
      const double perstep = best([&](int attempt) {
        const double t0 = seconds();
        substeps = refcolumns(q, (rep * 3 + attempt) % stride, stride, sub.data());
        return (seconds() - t0) / double(substeps);
      });
      const double reference = 1 / perstep;
      rref.push_back(reference);
      fref.push_back(reference / boundnow(Path::scalar));
      // The plain loop on every thread at once, each thread on a spread of
      // columns as large as the one above: how the machine scales now.
      {
        std::vector<std::vector<uint8_t>> subs(static_cast<size_t>(all), std::vector<uint8_t>(pixels));
        std::vector<uint64_t> done(static_cast<size_t>(all));
        const double t0 = seconds();
        std::vector<std::thread> ts;
        for (int t = 0; t < all; ++t)
          ts.emplace_back([&, t] { done[size_t(t)] = refcolumns(q, (rep * 3 + t) % stride, stride, subs[size_t(t)].data()); });
        for (auto& t : ts) t.join();
        const double wall = seconds() - t0;
        uint64_t total = 0;
        for (uint64_t d : done) total += d;
        sref.push_back(double(total) / wall / reference);
      }

      // The one-thread figures on one core, the same for the bound and the
      // renderer: cores here differ in speed, and the scaling of each is
      // read against its own one-thread rate on that core.
      const CoreHold held;
      const double fastbound = boundnow(fast);
      const double one = double(steps) / best([&](int) { return render(pic, fast, 1, img); });
      identical = identical && !mismatches(img, ref);
      f1.push_back(one / fastbound);
      const double sse =
          fast == Path::sse2 ? one : double(steps) / best([&](int) { return render(pic, Path::sse2, 1, img); });
      identical = identical && !mismatches(img, ref);
      held.release();
      const double boundall = boundtogether(fast, all, 0.05);
      const double many = double(steps) / best([&](int) { return render(pic, fast, all, img); });
      sbound.push_back(boundall / fastbound);
      eall.push_back(many / boundall);
      identical = identical && !mismatches(img, ref);
      r1.push_back(one);
      rsse.push_back(sse);
      rall.push_back(many);
      q1.push_back(one / reference);
      qsse.push_back(sse / reference);
      qall.push_back(many / reference);
      sall.push_back(many / one);
    }
    std::printf("  plain loop, 1 thread   %10.3g steps/s\n", median(rref));
    std::printf("  plain loop, %2d threads  %10.3g steps/s  x%6.1f  (how the machine itself scales)\n", all, refall,
                refall / median(rref));
    std::printf("  %-6s 1 thread         %10.3g steps/s  x%6.1f  (%.0f%% of its bound, %.0f%% to %.0f%%)\n",
                zx::render::pathname(fast), median(r1), median(q1), 100 * median(f1),
                100 * *std::min_element(f1.begin(), f1.end()), 100 * *std::max_element(f1.begin(), f1.end()));
    std::printf("  plain loop              %10.3g steps/s           (%.0f%% of its bound)\n", median(rref),
                100 * median(fref));
    if (fast != Path::sse2)
      std::printf("  sse2   1 thread         %10.3g steps/s  x%6.1f\n", median(rsse), median(qsse));
    std::printf("  %-6s %2d threads       %10.3g steps/s  x%6.1f\n", zx::render::pathname(fast), all,
                median(rall), median(qall));
    std::printf("  1 to %d threads: the renderer x%.1f, the plain loop x%.1f, the %s bound x%.1f at the same time\n",
                all, median(sall), median(sref), zx::render::pathname(fast), median(sbound));
    std::printf("  %-6s %2d threads       %.0f%% of its bound on %d threads (1 thread: %.0f%%)\n",
                zx::render::pathname(fast), all, 100 * median(eall), all, 100 * median(f1));
  }
  std::printf("\n%s\n", identical ? "all colours identical to the plain loop" : "COLOURS DIFFER");
  return identical ? 0 : 1;
}
