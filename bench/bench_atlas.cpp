// SPDX-License-Identifier: MIT
// Atlas speed against its plain loop, in the same process.
//
// The plain loop (every cell's orbits one after another on one thread)
// sets the reference rate on a window of the unit square that holds every
// zone; each vector path on one thread, and the fastest on all threads,
// compute the same window, and every cell must equal the plain loop's bit
// for bit. Ratios are taken within each repetition and the medians
// printed. --size WxH also times the whole unit square at that size on all
// threads (4096x4096 is the poster).
//
//   bench_atlas [--reps N] [--threads N] [--size WxH]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchkit.h"
#include "engine/bound.h"
#include "zorpinex/atlas.h"
#include "zorpinex/mapstep.h"

namespace {

using namespace zx::atlas;
using zx::render::Path;
using zxbench::median;
using zxbench::seconds;

std::vector<Cell> compute(const AtlasDescription& s, Path path, int threads, double& t) {
  std::vector<Cell> out;
  out.reserve(size_t(s.width) * size_t(s.height));
  zx::render::RenderSettings rs;
  rs.threads = threads;
  rs.path = path;
  const double t0 = seconds();
  renderatlas(s, rs, [&](const Cell* row) { out.insert(out.end(), row, row + s.width); });
  t = seconds() - t0;
  benchmark::DoNotOptimize(out.data());
  return out;
}

bool same(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    const Cell &x = a[k], &y = b[k];
    if (x.zone != y.zone || x.period != y.period || std::memcmp(x.fate, y.fate, sizeof x.fate) ||
        std::memcmp(&x.lyapunov, &y.lyapunov, 8) || std::memcmp(&x.rotation, &y.rotation, 8) ||
        std::memcmp(&x.escape, &y.escape, 8))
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

}  // namespace

int main(int argc, char** argv) {
  int reps = 5, all = int(std::max(1u, std::thread::hardware_concurrency()));
  int bigw = 0, bigh = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--reps")) reps = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--threads")) all = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &bigw, &bigh);
  }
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
  std::printf("fastest path %s, %d threads for \"all\", %d repetitions; %dx%d cells of h %.2f to %.2f, p %.2f to "
              "%.2f, %zu starts, %d + %d steps\n",
              zx::render::pathname(fast), all, reps, s.width, s.height, s.hmin, s.hmax, s.pmin, s.pmax,
              s.starts.size(), s.transient, s.measure);
  // The bounds: the atlas's step, tangent, turns and escape test alone,
  // timed beside each repetition's own runs, since the machine's speed
  // drifts; fractions of them are medians of ratios taken at one moment.
  const double steps = orbitsteps(s);
  auto boundof = [](Path path) {
    uint64_t sink = 0;
    double best = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const double t0 = seconds();
      const uint64_t n = zx::render::boundatlas(path, path == Path::scalar ? 200000 : 500000, &sink);
      best = std::max(best, double(n) / (seconds() - t0));
    }
    benchmark::DoNotOptimize(sink);
    return best;
  };
  double t;
  const std::vector<Cell> ref = compute(s, Path::scalar, 1, t);
  std::vector<std::vector<double>> fraction(paths.size() + 1), bounds(paths.size() + 1);
  bool identical = true;
  std::vector<std::vector<double>> ratio(paths.size() + 1);
  std::vector<double> plainrate;
  const double cells = double(s.width) * double(s.height);
  for (int rep = 0; rep < reps; ++rep) {
    const double plainbound = boundof(Path::scalar);
    compute(s, Path::scalar, 1, t);
    const double plain = cells / t;
    plainrate.push_back(plain);
    fraction[paths.size()].push_back(plain * steps / cells / plainbound);
    bounds[paths.size()].push_back(plainbound);
    for (size_t k = 0; k < paths.size(); ++k) {
      const double b = boundof(paths[k]);
      identical = same(compute(s, paths[k], 1, t), ref) && identical;
      ratio[k].push_back(cells / t / plain);
      fraction[k].push_back(cells / t * steps / cells / b);
      bounds[k].push_back(b);
    }
    identical = same(compute(s, fast, all, t), ref) && identical;
    ratio[paths.size()].push_back(cells / t / plain);
  }
  const double plainbound = median(bounds[paths.size()]);
  std::printf("  plain loop, 1 thread  %10.4g cells/s  %10.3g steps/s  (%.0f%% of its bound, %.3g steps/s)\n",
              median(plainrate), median(plainrate) * steps / cells, 100 * median(fraction[paths.size()]), plainbound);
  for (size_t k = 0; k < paths.size(); ++k) {
    const double b = median(bounds[k]);
    const double rate = median(ratio[k]) * median(plainrate) * steps / cells;
    std::printf("  %-6s 1 thread       x%6.2f  %10.3g steps/s  (%.0f%% of its bound, %.0f%% to %.0f%%, %.3g steps/s, "
                "x%.1f the plain loop's)\n",
                zx::render::pathname(paths[k]), median(ratio[k]), rate, 100 * median(fraction[k]),
                100 * *std::min_element(fraction[k].begin(), fraction[k].end()),
                100 * *std::max_element(fraction[k].begin(), fraction[k].end()), b, b / plainbound);
  }
  std::printf("  %-6s %2d threads     x%6.2f\n", zx::render::pathname(fast), all, median(ratio[paths.size()]));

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
