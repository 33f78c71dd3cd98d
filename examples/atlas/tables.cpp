// SPDX-License-Identifier: MIT
// The atlas against the fixed point's closed forms, at sizes too large for
// the tests: every table in Markdown on standard output. Takes a minute or
// two on a machine of a dozen cores.
//
//   build/zx_atlas_tables [n]     n: the unit square's side in cells (1024)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "examples/atlas/checks.h"
#include "screens/chart.h"

namespace {

using namespace zx::atlascheck;
using zx::atlas::Cell;
using zx::atlas::Fate;

// Takes a plain int because callers pass elements of a cell's fate array; a number outside the
// enumerators falls through the switch to "?".
const char* fatename(int f) {
  switch (Fate(f)) {
    case Fate::escapes: return "escapes";
    case Fate::point: return "(1, 1)";
    case Fate::periodic: return "periodic";
    case Fate::chaotic: return "chaotic";
    case Fate::quasiperiodic: return "circle";
  }
  return "?";
}

// Zone 1 and the multiplier; every cell where the point attracts but zone
// 1 is missing run again, each start for a million steps.
void zoneone(int n) {
  // Cells come in rows from the top down, so index k stands for column k % n and row k / n; the
  // long runs below rely on this to recover h and p.
  const std::vector<Cell> cells = cellsof(square(n, n));
  long outside1 = 0, inside[5] = {}, starts = 0, tothe[3] = {};
  std::vector<size_t> odd;
  for (size_t k = 0; k < cells.size(); ++k) {
    const Cell& c = cells[k];
    // On or outside the curve only a zone 1 verdict is of interest, so the other zones are not
    // tallied there.
    if (c.multiplier >= 1) {
      outside1 += c.zone == 1;
      continue;
    }
    ++inside[c.zone];
    if (c.zone != 1) odd.push_back(k);
  }
  const auto a = square(n, n);
  // One vector per odd cell, all made before the threads start: each thread appends only to its
  // own cells' vectors and the outer one never grows, so no lock is needed.
  std::vector<std::vector<Long>> fates(odd.size());
  std::vector<std::thread> pool;
  // hardware_concurrency may return 0, which would leave the odd cells without a thread to run
  // them.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      // Cells are dealt out in strides: with 12 threads, thread 3 takes odd cells 3, 15, 27 and so
      // on. Neighbouring cells, often alike in cost, are thus spread over the threads.
      for (size_t m = t; m < odd.size(); m += threads) {
        const int i = int(odd[m] % size_t(n)), j = int(odd[m] / size_t(n));
        // Starts run in the description's order, so fates[m][s] lines up with fate[s] of the same
        // cell in the comparison below.
        for (const auto& s : a.starts)
          fates[m].push_back(longrun(zx::atlas::cellh(a, i), zx::atlas::cellp(a, j), s.x, s.y, 1000000));
      }
    });
  // The tallies read what the threads wrote, so all must have ended first.
  for (auto& t : pool) t.join();
  size_t coexist = 0;
  double widest = 0, hmax = 0;
  for (size_t m = 0; m < odd.size(); ++m) {
    bool other = false;
    for (size_t s = 0; s < fates[m].size(); ++s) {
      ++starts;
      // Indexed by the order of Long's enumerators: 0 escapes, 1 point, 2 neither.
      ++tothe[int(fates[m][s])];
      // A start counts only if the long run left it at neither end and the atlas did not record it
      // as escaping; one such start marks the whole cell.
      other |= fates[m][s] == Long::neither && Fate(cells[odd[m]].fate[s]) != Fate::escapes;
    }
    coexist += other;
    // Taken over every odd cell, while hmax below covers only cells with such a start.
    widest = std::max(widest, 1 - cells[odd[m]].multiplier);
    if (other) hmax = std::max(hmax, zx::atlas::cellh(a, int(odd[m] % size_t(n))));
  }
  std::printf("### Zone 1 and |lambda| (%d x %d of the unit square)\n\n", n, n);
  std::printf("| cells | count |\n|---|---:|\n");
  std::printf("| \\|lambda\\| >= 1, zone 1 | %ld |\n", outside1);
  for (int z = 1; z <= 4; ++z) std::printf("| \\|lambda\\| < 1, zone %d | %ld |\n", z, inside[z]);
  std::printf("| of those not zone 1: a start that, run 10^6 steps, neither escapes nor reaches (1, 1) | %zu |\n",
              coexist);
  std::printf("\nTheir %ld starts after 10^6 steps: %ld escape, %ld at (1, 1), %ld neither "
              "(in cells of h at most %.4f). Largest 1 - |lambda| among them %.2e.\n\n",
              starts, tothe[0], tothe[1], tothe[2], hmax, widest);
}

// The largest exponent of zone 1 against ln |lambda|, by how far the cell
// is from the curve.
void lyapunov(int n) {
  const std::vector<Cell> cells = cellsof(square(n, n));
  const double margins[] = {0.002, 0.005, 0.01, 0.02, 0.05};
  std::printf("### Lyapunov exponent in zone 1 against ln |lambda| (%d x %d)\n\n", n, n);
  std::printf("| 1 - \\|lambda\\| at least | cells | largest difference | mean difference |\n|---:|---:|---:|---:|\n");
  for (double m : margins) {
    // The rows are nested, not separate bands: a cell with 1 - |lambda| = 0.03 is counted at
    // 0.002, 0.005, 0.01 and 0.02, but not at 0.05.
    long count = 0;
    double worst = 0, sum = 0;
    for (const Cell& c : cells)
      if (c.zone == 1 && 1 - c.multiplier >= m && !std::isnan(c.lyapunov)) {
        const double d = std::fabs(c.lyapunov - std::log(c.multiplier));
        worst = std::max(worst, d);
        sum += d;
        ++count;
      }
    std::printf("| %g | %ld | %.2e | %.2e |\n", m, count, worst, count ? sum / double(count) : 0.0);
  }
  std::printf("\n");
}

// The circle's rotation number as the cells come to the curve at one p.
void rotation() {
  const double p = 0.9, hc = zx::atlas::curveh(p);
  const double onthecurve = zx::atlas::angle(hc, p) / (2 * M_PI);
  std::printf("### Rotation number approaching the curve at p = %g (curve h = %.6f, theta / 2 pi = %.6f)\n\n", p,
              hc, onthecurve);
  std::printf("| h | \\|lambda\\| - 1 | zone | rotation | theta / 2 pi at (h, p) | rotation - curve's |\n"
              "|---:|---:|---:|---:|---:|---:|\n");
  // Each distance from the curve is half the one before, so the last column shows how fast the
  // difference shrinks.
  for (double d : {0.04, 0.02, 0.01, 0.005, 0.0025}) {
    auto a = square(1, 1);
    a.transient = 20000;
    a.measure = 20000;
    const double h = hc + d;
    // The point is passed directly; the 1 x 1 square only supplies the starts and the run lengths
    // set above.
    const Cell c = zx::atlas::plaincell(a, h, p);
    std::printf("| %.6f | %.2e | %d | %.6f | %.6f | %+.2e |\n", h, c.multiplier - 1, c.zone, c.rotation,
                zx::atlas::angle(h, p) / (2 * M_PI), c.rotation - onthecurve);
  }
  std::printf("\n");
}

// The tongues of rotation 1/q, q = 7 to 12, each in a window of the n x n
// atlas beside its tip.
void tongues(int n) {
  std::printf("### Tongues 1/q at %d x %d of the unit square\n\n", n, n);
  std::printf("| q | tip h | tip p | cells | other rotation | nearest cell h | p | \\|lambda\\| - 1 | distance to tip |\n"
              "|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  // q falls from 12 to 7 so that the tips come with p rising, and each row's p must exceed the
  // last. A tongue without a cell leaves bp NaN, which fails the comparison here and again in the
  // next row.
  double lastp = 0;
  bool ordered = true;
  for (int q = 12; q >= 7; --q) {
    const zx::atlas::Tip t = zx::atlas::tongue(1, q);
    // The window reaches 0.12 towards larger h and smaller p but only 0.01 the other way, clipped
    // to the unit square. At n = 1024 that is about 133 cells a side instead of the whole atlas.
    const Window w = around(n, t.h - 0.01, t.h + 0.12, t.p - 0.12, t.p + 0.01);
    const std::vector<Cell> cells = cellsof(w.atlas());
    long count = 0, other = 0;
    double best = 1e9, bh = NAN, bp = NAN, bl = NAN;
    for (int j = 0; j < w.j1 - w.j0; ++j)
      for (int i = 0; i < w.i1 - w.i0; ++i) {
        const Cell& c = cells[size_t(j) * size_t(w.i1 - w.i0) + size_t(i)];
        if (c.period != q) continue;
        // The right period is not enough: an orbit of period 7 turning at 2/7 has q = 7 but
        // belongs to another tongue, so it goes under other rotation.
        if (!intongue(c, q)) {
          ++other;
          continue;
        }
        ++count;
        // Nearest means the smallest |lambda| - 1, not the shortest way to the tip; that distance
        // is worked out separately for the last column.
        if (c.multiplier - 1 < best) best = c.multiplier - 1, bh = w.h(i), bp = w.p(j), bl = c.multiplier - 1;
      }
    if (!(bp > lastp)) ordered = false;
    lastp = bp;
    std::printf("| %d | %.5f | %.5f | %ld | %ld | %.5f | %.5f | %.2e | %.4f |\n", q, t.h, t.p, count, other, bh, bp,
                bl, std::hypot(bh - t.h, bp - t.p));
  }
  std::printf("\nAlong the curve (p rising) the nearest cells come in the order of the tips, 1/12 first: %s.\n\n",
              ordered ? "yes" : "no");
}

// The default example: each start on its own.
void example() {
  const double h = 0.739, p = 0.739;
  std::printf("### The default example h = p = 0.739 (|lambda| = %.6f, theta / 2 pi = %.6f)\n\n",
              zx::atlas::multiplier(h, p), zx::atlas::angle(h, p) / (2 * M_PI));
  std::printf("| start | fate | period | rotation | Lyapunov |\n|---|---|---:|---:|---:|\n");
  for (const auto& s : zx::atlas::defaultstarts()) {
    auto a = square(1, 1);
    // With a single start, the cell's rotation and exponent can only come from that start, and its
    // fate and period sit at index 0.
    a.starts = {s};
    const Cell c = zx::atlas::plaincell(a, h, p);
    std::printf("| (%g, %g) | %s | %d | %.6f | %.5f |\n", s.x, s.y, fatename(c.fate[0]), c.periodof[0], c.rotation,
                c.lyapunov);
  }
  // The same point with all default starts together, to show what the cell makes of them.
  const Cell all = zx::atlas::plaincell(square(1, 1), h, p);
  std::printf("\nThe cell: zone %d, smallest period %d, rotation %.6f.\n\n", all.zone, all.period, all.rotation);
}

// The 100 x 100 atlas against the help page's chart, its zone colours only.
void chart() {
  const std::vector<Cell> cells = cellsof(square(100, 100));
  long table[5][5] = {};
  // The chart is indexed column first, the atlas row first. Chart lines and labels land in row 0
  // of the table, which the sums below leave out.
  for (int j = 0; j < 100; ++j)
    for (int i = 0; i < 100; ++i) table[zoneofcolour(zx::graph[i][j])][cells[size_t(j) * 100 + size_t(i)].zone]++;
  std::printf("### The 100 x 100 atlas against the chart\n\n");
  std::printf("| chart | cells | atlas 1 | atlas 2 | atlas 3 | atlas 4 | agree |\n|---|---:|---:|---:|---:|---:|---:|\n");
  long all = 0, agree = 0;
  for (int z = 1; z <= 4; ++z) {
    long row = 0;
    for (int a = 1; a <= 4; ++a) row += table[z][a];
    all += row;
    agree += table[z][z];
    std::printf("| zone %d | %ld | %ld | %ld | %ld | %ld | %.1f %% |\n", z, row, table[z][1], table[z][2], table[z][3],
                table[z][4], row ? 100.0 * double(table[z][z]) / double(row) : 0.0);
  }
  std::printf("| all | %ld | | | | | %.1f %% |\n\n", all, 100.0 * double(agree) / double(all));
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, so such an argument fails the range check and
  // prints the usage.
  const int n = argc > 1 ? std::atoi(argv[1]) : 1024;
  if (argc > 2 || n < 16 || n > 8192) {
    std::fprintf(stderr, "usage: zx_atlas_tables [n], n from 16 to 8192 cells a side (default 1024)\n");
    return 2;
  }
  const auto t0 = std::chrono::steady_clock::now();
  zoneone(n);
  lyapunov(n);
  rotation();
  tongues(n);
  example();
  chart();
  // The time goes to standard error, so that redirected standard output holds nothing but the
  // Markdown.
  std::fprintf(stderr, "%.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}
