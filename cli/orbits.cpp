// SPDX-License-Identifier: MIT
#include "cli/orbits.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "cli/command.h"
#include "cli/failure.h"
#include "cli/npy.h"
#include "cli/orbitsbands.h"
#include "cli/orbitsoptions.h"
#include "cli/orbitspicture.h"
#include "cli/outfile.h"
#include "cli/paths.h"
#include "cli/pngfile.h"
#include "cli/progress.h"
#include "cli/threadcount.h"
#include "params/decimal.h"

namespace zx::cli {

namespace {

// What one band of columns and the picture may each hold in memory.
constexpr std::size_t kBudget = std::size_t(256) << 20;

// Refuses an output name before the orbits are computed, so that a wrong ending or a file in the
// way doesn't cost a long run. The test for an existing file is only an early one: without
// --force, the picture's OutFile refuses again at its rename if the name has been taken meanwhile.
void checkname(const std::string& path, const char* extension, bool force, std::set<std::string>& folders) {
  if (zx::cli::extension(path) != extension)
    badinput(path + ": unknown extension (use " + extension + ")");
  if (!force && exists(path)) badinput(path + " exists (use --force to replace it)");
  checkfolder(path, folders);
}

// The options that make the picture again, under their own names.
TextChunks textof(const OrbitsOptions& o) {
  const OrbitSetup& s = o.orbit;
  return {{"h0", shortest(o.h0)},
          {"p0", shortest(o.p0)},
          {"h1", shortest(o.h1)},
          {"p1", shortest(o.p1)},
          {"start", shortest(s.startx) + "," + shortest(s.starty)},
          {"transient", std::to_string(s.transient)},
          {"measure", std::to_string(s.measure)},
          {"show", showname(s.show)},
          {"range", shortest(s.lo) + ":" + shortest(s.hi)},
          {"size", std::to_string(o.width) + "x" + std::to_string(s.bins)},
          {"Software", "zorpinex"}};
}

// Black for no points; a single point a dark grey that still shows, and
// up from there to white for all of them.
Colours greys() {
  Colours c{};
  for (int i = 1; i < 256; ++i)
    for (int ch = 0; ch < 3; ++ch) c[std::size_t(3 * i + ch)] = std::uint8_t(16 + ((i - 1) * 47 + 127) / 254);
  return c;
}

int run(int argc, char** argv) {
  OrbitsOptions o;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::string err = parseorbitsoptions(args, o); !err.empty()) badinput(err);
  if (o.help) {
    std::fputs(orbitshelptext(), stdout);
    return 0;
  }
  if (o.output.empty() && o.data.empty())
    badinput("no output file (-o FILE.png or --data FILE.npz; see zorpinex orbits --help)");
  std::set<std::string> folders;
  if (!o.output.empty()) checkname(o.output, ".png", o.force, folders);
  if (!o.data.empty()) checkname(o.data, ".npz", o.force, folders);

  const OrbitSetup& setup = o.orbit;
  const Segment segment{o.h0, o.p0, o.h1, o.p1, o.width};
  const int threads = threadcount(o.threads);
  const bool keep = !o.data.empty();
  // As many columns at a time as the budget holds; one for each thread
  // where four budgets hold that many, since columns of many kept points
  // take long each.
  const std::size_t percolumn =
      std::size_t(setup.bins) + (keep ? std::size_t(setup.measure) * sizeof(double) : 0);
  // With 8 threads, 768 bins and 10000000 kept points, percolumn is 80000768 bytes and the budget
  // holds 3 columns; four budgets hold 13, so the band becomes 8 wide. With the default sizes the
  // whole picture fits, and the clamp cuts the band to its 1024 columns.
  std::size_t columns = kBudget / percolumn;
  if (columns < std::size_t(threads)) columns = std::min(std::size_t(threads), 4 * kBudget / percolumn);
  const int bandwidth = int(std::clamp<std::size_t>(columns, 1, std::size_t(o.width)));

  installsignalcleanup();
  std::unique_ptr<ColumnPicture> picture;
  if (!o.output.empty())
    picture = std::make_unique<ColumnPicture>(o.width, setup.bins, bandwidth, o.output, kBudget);
  std::unique_ptr<NpzWriter> npz;
  if (keep) {
    const auto w = std::uint64_t(o.width);
    // The order of the members fixes the numbers row takes below: 0 for h, 1 for p, 2 for value.
    // value has the column as its first dimension, so bands can be appended as they come.
    npz = std::make_unique<NpzWriter>(o.data, o.force,
                                      std::vector<NpzWriter::Member>{
                                          {"h", {"<f8", {w}}},
                                          {"p", {"<f8", {w}}},
                                          {"value", {"<f8", {w, std::uint64_t(setup.measure)}}},
                                      });
  }

  // The total is in pixels, so the columns computeband reports are multiplied by bins. The cast
  // comes before the product, which reaches 1000000000000 at the largest size and would overflow
  // an int.
  Progress progress(!o.quiet && ::isatty(2), Counting::frames, (long long)o.width * setup.bins, 1);
  progress.frame(0, 1);
  long long escaped = 0, outside = 0;
  OrbitBand band;
  // first and k move together: band k starts at column k * bandwidth, which is where ColumnPicture
  // puts it. A width of 1000 in bands of 300 gives the starts 0, 300, 600 and 900, and a last
  // count of 100.
  for (int first = 0, k = 0; first < o.width; first += bandwidth, ++k) {
    const int count = std::min(bandwidth, o.width - first);
    computeband(setup, segment, keep, threads, first, count, band,
                [&](int n) { progress.add((long long)n * setup.bins); });
    escaped += band.escaped;
    outside += band.outside;
    if (picture) picture->band(k, band.pixels.data());
    if (npz) {
      npz->row(0, band.h.data(), std::uint64_t(count));
      npz->row(1, band.p.data(), std::uint64_t(count));
      npz->row(2, band.values.data(), std::uint64_t(count));
    }
  }
  // Frees the band's arrays before the picture is read back, which can take buffers as large as
  // the budget of its own.
  band = OrbitBand{};

  // Finished before the picture's OutFile is made, as the signal handler remembers one temporary
  // name at a time.
  if (npz) npz->finish();
  if (picture) {
    OutFile out(o.output, o.force);
    PngWriter png(out.stream(), o.output, o.width, setup.bins, greys(), textof(o));
    picture->rows([&](const std::uint8_t* row) { png.row(row); });
    png.finish();
    // Only here does the picture get its own name, so png.finish has to come first.
    out.finish();
  }
  progress.finish();
  // Neither note changes the exit status. The two don't overlap, as computeband leaves an escaped
  // orbit's points out of the outside count.
  if (escaped > 0) say(std::to_string(escaped) + " of " + std::to_string(o.width) + " orbits escaped");
  if (outside > 0)
    say(std::to_string(outside) + " of the kept points are outside the range " + shortest(setup.lo) + ":" +
        shortest(setup.hi));
  return 0;
}

}  // namespace

int orbitsmain(int argc, char** argv) { return runcommand("zorpinex orbits", run, argc, argv); }

}  // namespace zx::cli
