// SPDX-License-Identifier: MIT
// Atlas speed against its plain loop and against its bound, in the same
// process.
//
// The plain loop (every cell's orbits one after another) sets the
// reference on a window of the unit square that holds every zone, and
// every cell of every path must equal its cells bit for bit. Rates are the
// plain loop's orbit steps per second (an escape ends an orbit), whatever
// a path does besides.
//
// The kernel (the lanes and the deciding of each cell, over the runs of
// columns renderatlas hands one thread) runs on one thread held to one
// processor, with its path's bound timed on that processor just before
// and just after it: this machine's cores differ in speed, and each one's
// speed drifts from one second to the next, so every fraction is of the
// mean of the two bounds around its own run. The whole atlas (renderatlas,
// with its band buffers and its writer thread) is timed on one thread the
// same way, and on all threads. Medians over the repetitions are printed,
// fractions with their range. --size WxH also times the whole unit square
// at that size on all threads (4096x4096 is the poster).
//
//   bench_atlas [--reps N] [--threads N] [--cpu N] [--size WxH]
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchargs.h"
#include "bench/benchkit.h"
#include "engine/atlaskernel.h"
#include "engine/bound.h"
#include "zorpinex/atlas.h"
#include "zorpinex/mapstep.h"

namespace {

using namespace zx::atlas;
using zx::render::Path;
using zxbench::median;
using zxbench::seconds;

bool same(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    const Cell &x = a[k], &y = b[k];
    if (x.zone != y.zone || x.period != y.period || std::memcmp(x.fate, y.fate, sizeof x.fate) ||
        std::memcmp(x.periodof, y.periodof, sizeof x.periodof) || std::memcmp(&x.lyapunov, &y.lyapunov, 8) ||
        std::memcmp(&x.rotation, &y.rotation, 8) || std::memcmp(&x.escape, &y.escape, 8) ||
        std::memcmp(&x.multiplier, &y.multiplier, 8))
      return false;
  }
  return true;
}

// The steps the plain loop takes for the window's orbits (an escape ends
// an orbit), so that rates compare with the bound's lane steps.
double orbitsteps(const AtlasDescription& s) {
  double steps = 0;
  for (int j = 0; j < s.height; ++j)
    for (int i = 0; i < s.width; ++i)
      for (const Start& st : s.starts) {
        double x = st.x, y = st.y;
        const double h = cellh(s, i), p = cellp(s, j);
        int n = 0;
        while (n < s.transient + s.measure) {
          ++n;
          if (zx::mapstep(x, y, p, h / 2) > zx::kEscape) break;
        }
        steps += n;
      }
  return steps;
}

// The kernel over the whole window, a run of columns at a time; the cells
// come column by column, each from the bottom up.
void kernel(const Plan& plan, Path path, int run, std::vector<Cell>& cells) {
  cells.resize(size_t(plan.xres) * size_t(plan.yres));
  for (int c0 = 0; c0 < plan.xres; c0 += run)
    computecells(plan, c0, std::min(plan.xres, c0 + run), cells.data() + size_t(c0) * size_t(plan.yres), path);
  benchmark::DoNotOptimize(cells.data());
}

// The whole atlas, its rows from the top down.
void whole(const AtlasDescription& s, Path path, int threads, std::vector<Cell>& out) {
  out.clear();
  out.reserve(size_t(s.width) * size_t(s.height));
  zx::render::RenderSettings rs;
  rs.threads = threads;
  rs.path = path;
  renderatlas(s, rs, [&](const Cell* row) { out.insert(out.end(), row, row + s.width); });
  benchmark::DoNotOptimize(out.data());
}

// One timing of path's bound, lane steps per second.
double boundrate(Path path) {
  uint64_t sink = 0;
  const double t0 = seconds();
  const uint64_t n = zx::render::boundatlas(path, path == Path::scalar ? 200000 : 500000, &sink);
  const double rate = double(n) / (seconds() - t0);
  benchmark::DoNotOptimize(sink);
  return rate;
}

struct Timing {
  double seconds = 0, bound = 0;  // the run's, and its path's bound around it
};

template <class F>
Timing timed(Path bounded, F&& run) {
  Timing t;
  const double before = boundrate(bounded);
  const double t0 = seconds();
  run();
  t.seconds = seconds() - t0;
  t.bound = (before + boundrate(bounded)) / 2;
  return t;
}

struct Figures {
  std::vector<double> rate, fraction, ratio, bound;  // ratio: of the plain loop's rate at the same repetition
  void add(double steps, const Timing& t, double plain) {
    rate.push_back(steps / t.seconds);
    ratio.push_back(steps / t.seconds / plain);
    if (t.bound > 0) {
      fraction.push_back(steps / t.seconds / t.bound);
      bound.push_back(t.bound);
    }
  }
  void print(const char* what) const {
    std::printf("  %-18s x%6.2f  %10.3g steps/s", what, median(ratio), median(rate));
    if (bound.empty()) {
      std::printf("\n");
      return;
    }
    std::printf("  (%.0f%% of its bound, %.0f%% to %.0f%%, %.3g steps/s)\n", 100 * median(fraction),
                100 * *std::min_element(fraction.begin(), fraction.end()),
                100 * *std::max_element(fraction.begin(), fraction.end()), median(bound));
  }
};

bool pin(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 5, all = int(std::max(1u, std::thread::hardware_concurrency()));
  int bigw = 0, bigh = 0, cpu = -1;
  zxbench::Args args("bench_atlas", "Times the atlas against its plain loop and its bound.");
  args.whole("--reps", reps, 1, 1000, "repetitions of each figure, their median printed (5)");
  args.whole("--threads", all, 1, 4096, "threads for \"all\" (every processor)");
  args.whole("--cpu", cpu, 0, CPU_SETSIZE - 1, "the processor of the one-thread figures (the one it starts on)");
  args.add("--size", "WxH", 1, "also the whole unit square at this size, on all threads", [&](char** v) {
    char tail = 0;
    if (std::sscanf(v[0], "%dx%d%c", &bigw, &bigh, &tail) != 2 || bigw < 1 || bigh < 1 || bigw > 65535 ||
        bigh > 65535)
      return "'" + std::string(v[0]) + "' is not a size from 1x1 to 65535x65535";
    return std::string();
  });
  args.parse(argc, argv);
  // One thread's figures come from one processor; all threads may use the
  // processors the benchmark was given.
  cpu_set_t given;
  if (pthread_getaffinity_np(pthread_self(), sizeof given, &given) != 0) CPU_ZERO(&given);
  if (cpu < 0) cpu = sched_getcpu();
  if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &given) || !pin(cpu)) {
    std::fprintf(stderr, "bench_atlas: cannot run on processor %d\n", cpu);
    return 2;
  }
  auto unpin = [&] { pthread_setaffinity_np(pthread_self(), sizeof given, &given); };

  std::vector<Path> paths = {Path::sse2};
  if (zx::render::pathavailable(Path::avx2)) paths.push_back(Path::avx2);
  if (zx::render::pathavailable(Path::avx512)) paths.push_back(Path::avx512);
  const Path fast = zx::render::fastestpath();

  // A window across the curve, with zones 1 to 4 in it.
  AtlasDescription s;
  s.hmin = 0.55;
  s.hmax = 0.95;
  s.pmin = 0.45;
  s.pmax = 0.85;
  s.width = 48;
  s.height = 48;
  s.starts = defaultstarts();
  const Plan plan = prepare(s);
  const int run = runcolumns(plan, 1);
  std::printf("fastest path %s, %d threads for \"all\", %d repetitions, one thread on processor %d; %dx%d cells of "
              "h %.2f to %.2f, p %.2f to %.2f, %zu starts, %d + %d steps\n",
              zx::render::pathname(fast), all, reps, cpu, s.width, s.height, s.hmin, s.hmax, s.pmin, s.pmax,
              s.starts.size(), s.transient, s.measure);

  const double steps = orbitsteps(s);
  std::vector<Cell> refcells, refrows, cells;
  kernel(plan, Path::scalar, run, refcells);
  whole(s, Path::scalar, 1, refrows);
  bool identical = true;
  std::vector<double> plainrate, plainfraction, plainbound;
  std::vector<Figures> lanes(paths.size());
  Figures one, many;
  for (int rep = 0; rep < reps; ++rep) {
    pin(cpu);
    const Timing plain = timed(Path::scalar, [&] { kernel(plan, Path::scalar, run, cells); });
    identical = same(cells, refcells) && identical;
    const double plainsteps = steps / plain.seconds;
    plainrate.push_back(plainsteps);
    plainfraction.push_back(plainsteps / plain.bound);
    plainbound.push_back(plain.bound);
    for (size_t k = 0; k < paths.size(); ++k) {
      lanes[k].add(steps, timed(paths[k], [&] { kernel(plan, paths[k], run, cells); }), plainsteps);
      identical = same(cells, refcells) && identical;
    }
    one.add(steps, timed(fast, [&] { whole(s, fast, 1, cells); }), plainsteps);
    identical = same(cells, refrows) && identical;
    unpin();
    // A bound of one thread says nothing of all of them.
    Timing t;
    const double t0 = seconds();
    whole(s, fast, all, cells);
    t.seconds = seconds() - t0;
    many.add(steps, t, plainsteps);
    identical = same(cells, refrows) && identical;
  }

  std::printf("the kernel on one thread (the lanes and deciding the cells, in runs of %d columns):\n", run);
  std::printf("  %-18s %10.4g cells/s  %10.3g steps/s  (%.0f%% of its bound, %.3g steps/s)\n", "plain loop",
              median(plainrate) * double(s.width) * double(s.height) / steps, median(plainrate),
              100 * median(plainfraction), median(plainbound));
  for (size_t k = 0; k < paths.size(); ++k) lanes[k].print(zx::render::pathname(paths[k]));
  std::printf("the whole atlas (renderatlas), %s:\n", zx::render::pathname(fast));
  one.print("1 thread");
  many.print((std::to_string(all) + (all == 1 ? " thread" : " threads")).c_str());

  if (bigw > 0 && bigh > 0) {
    AtlasDescription b;
    b.width = bigw;
    b.height = bigh;
    b.starts = defaultstarts();
    zx::render::RenderSettings rs;
    rs.threads = all;
    const double t0 = seconds();
    long long zones[5] = {};
    renderatlas(b, rs, [&](const Cell* row) {
      for (int i = 0; i < b.width; ++i) ++zones[row[i].zone];
    });
    std::printf("  the unit square at %dx%d on %d threads: %.1f s (zones 1-4: %lld %lld %lld %lld cells)\n", bigw,
                bigh, all, seconds() - t0, zones[1], zones[2], zones[3], zones[4]);
  }
  std::printf("\n%s\n", identical ? "all cells identical to the plain loop" : "CELLS DIFFER");
  return identical ? 0 : 1;
}
