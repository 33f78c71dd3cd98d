// SPDX-License-Identifier: MIT
// `zorpinex render` to PNG against the renderer alone and the plain loop,
// in the same process, on one 8192 x 6144 picture.
//
// The plain loop computes the whole picture once on all cores for its
// colours and its number of map steps. Then, repeatedly: the plain loop on
// one thread over a spread of columns sets the reference rate; the renderer
// computes the whole picture on all threads into nothing (its own rate);
// the command's bands are computed without encoding; and the command's
// path computes them while a thread of its own hands the rows to the PNG
// writer, whose picture data is deflated on as many threads again, into a
// file. Rates are reference steps per second; each is the best of two
// runs, ratios are taken within a repetition and their medians printed.
// The goal: the PNG path within 10 % of the renderer's own rate, and of the
// same bands unencoded, since the encoding runs beside the computing.
// Two figures say where the rest goes: the picture data deflated on one
// thread alone (work the cores must find beside the computing: the best
// the PNG path can do is the renderer's time and this shared among the
// threads), and the tail, from the last band computed to the file under
// its name. The file of the run before is removed before the clock starts,
// as a picture is most often written under a new name.
//
//   bench_cli [--reps N] [--threads N] [--size WxH] [--band-mib N] [--out FILE]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "cli/colours.h"
#include "cli/outfile.h"
#include "cli/parameters.h"
#include "cli/pngfile.h"
#include "zorpinex/engine.h"
#include "bench/benchargs.h"
#include "bench/benchkit.h"
#include "tests/support/plainloop.h"

namespace {

using zxbench::median;
using zxbench::refcolumns;
using zxbench::seconds;

// The renderer alone, all threads, colours dropped as they come.
double renderonly(const zx::render::PictureDescription& desc, int threads) {
  zx::render::RenderSettings rs;
  rs.threads = threads;
  const double t0 = seconds();
  zx::render::renderpicture(desc, rs, [](int, const uint8_t* c) {
    benchmark::DoNotOptimize(c);
    return true;
  });
  return seconds() - t0;
}

// The command's bands and workers without any encoding: what the PNG path
// would take if encoding cost nothing.
double bandsonly(const zx::render::PictureDescription& desc, int threads, size_t bandbytes) {
  zx::render::RenderSettings bands;
  bands.threads = threads;
  const double t0 = seconds();
  zx::render::renderrows(desc, bands, [](const uint8_t* row) { benchmark::DoNotOptimize(row); }, {}, bandbytes);
  return seconds() - t0;
}

// The command's own path: bands, the writer's deflating threads, a real file.
// tail: the seconds from the last band computed to the end.
double topng(const zx::cli::Parameters& p, int threads, size_t bandbytes, const std::string& out,
             std::vector<uint8_t>* pixels, double* tail = nullptr) {
  zx::render::RenderSettings bands;
  bands.threads = threads;
  if (pixels) pixels->clear();
  std::remove(out.c_str());
  double computed = 0;
  const double t0 = seconds();
  zx::cli::OutFile file(out, true);
  zx::cli::PngWriter png(file.stream(), out, p.width, p.height, zx::cli::cycledcolours(p.palette, 0), {}, threads);
  zx::render::renderrows(
      zx::descriptionof(p), bands,
      [&](const uint8_t* row) {
        png.row(row);
        if (pixels) pixels->insert(pixels->end(), row, row + p.width);
      },
      [&](long long) { computed = seconds(); }, bandbytes);
  png.finish();
  file.finish();
  const double t1 = seconds();
  if (tail) *tail = t1 - computed;
  return t1 - t0;
}

// The picture data of rows deflated on the calling thread alone.
double deflatealone(const std::vector<uint8_t>& rows, int width, int height) {
  const double t0 = seconds();
  size_t n = 0;
  zx::cli::ParallelDeflate d(size_t(width), height, zx::cli::kPngLevel, 1, [&](const uint8_t*, size_t k) { n += k; });
  for (int r = 0; r < height; ++r) d.row(rows.data() + size_t(r) * size_t(width));
  d.finish();
  benchmark::DoNotOptimize(n);
  return seconds() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 3;
  int all = int(std::max(1u, std::thread::hardware_concurrency()));
  zx::cli::Parameters p = zx::cli::defaultparameters();
  p.width = 8192;
  p.height = 6144;
  size_t bandbytes = zx::render::kBandBytes;
  std::string out = "/tmp/bench_cli.png";
  double bandmib = double(bandbytes) / 1048576;
  zxbench::Args args("bench_cli", "Times the render command's PNG against the renderer alone and the plain loop.");
  args.whole("--reps", reps, 1, 1000, "repetitions, the median ratios printed (3)");
  args.whole("--threads", all, 1, 4096, "threads (every processor)");
  args.add("--size", "WxH", 1, "the picture's size (8192x6144)",
           [&](char** v) { return zx::cli::setparameter(p, "size", v[0]); });
  args.number("--band-mib", "N", bandmib, 0.001, "the bands' size in MiB, as the command's");
  args.text("--out", "FILE", out, "the PNG written and removed again (/tmp/bench_cli.png)");
  args.parse(argc, argv);
  bandbytes = size_t(bandmib * 1048576);
  const zx::render::PictureDescription desc = zx::descriptionof(p);
  const zx::render::PictureDescription& q = desc;  // the same picture for the plain loop
  const size_t pixels = size_t(desc.width) * size_t(desc.height);
  std::printf("%dx%d, %d iterations, Z-mag; %d threads, bands of %.1f MiB (%d rows), %d repetitions\n", p.width,
              p.height, desc.iterations, all, double(bandbytes) / 1048576, zx::render::bandrows(desc, bandbytes), reps);

  // Reference colours (columns from the bottom) and step count, every core.
  std::vector<uint8_t> ref(pixels);
  std::vector<uint64_t> parts(size_t(all), 0);
  {
    std::vector<std::thread> ts;
    for (int t = 0; t < all; ++t) ts.emplace_back([&, t] { parts[size_t(t)] = refcolumns(q, t, all, ref.data()); });
    for (auto& t : ts) t.join();
  }
  uint64_t steps = 0;
  for (uint64_t s : parts) steps += s;
  std::printf("%.3g reference steps (%.0f per pixel)\n", double(steps), double(steps) / double(pixels));

  // Every PNG pixel must be the plain loop's (rows from the top here).
  std::vector<uint8_t> rows;
  topng(p, all, bandbytes, out, &rows);
  long bad = 0;
  for (int r = 0; r < desc.height; ++r)
    for (int c = 0; c < desc.width; ++c)
      bad += rows[size_t(r) * size_t(desc.width) + size_t(c)] != ref[size_t(c) * size_t(desc.height) + size_t(desc.height - 1 - r)];
  const double alone = std::min(deflatealone(rows, desc.width, desc.height), deflatealone(rows, desc.width, desc.height));
  rows = {};
  std::printf("PNG pixels: %s\n", bad ? (std::to_string(bad) + " differ from the plain loop").c_str() : "identical");

  const int stride = std::max(1, int(double(steps) / 1.1e7));
  auto best = [](auto run) { return std::min(run(0), run(1)); };
  std::vector<double> rref, rown, rbands, rpng, qown, qbands, qpng, qgoal, qenc, tails, owntimes;
  for (int rep = 0; rep < reps; ++rep) {
    std::vector<uint8_t> sub(pixels);
    const double perstep = best([&](int attempt) {
      const double t0 = seconds();
      const uint64_t n = refcolumns(q, (rep * 2 + attempt) % stride, stride, sub.data());
      return (seconds() - t0) / double(n);
    });
    const double reference = 1 / perstep;
    const double owntime = best([&](int) { return renderonly(desc, all); });
    const double own = double(steps) / owntime;
    const double bands = double(steps) / best([&](int) { return bandsonly(desc, all, bandbytes); });
    double tail[2] = {0, 0};
    double pngtime[2] = {topng(p, all, bandbytes, out, nullptr, &tail[0]), topng(p, all, bandbytes, out, nullptr, &tail[1])};
    const int quicker = pngtime[1] < pngtime[0];
    const double png = double(steps) / pngtime[quicker];
    tails.push_back(tail[quicker]);
    owntimes.push_back(owntime);
    rref.push_back(reference);
    rown.push_back(own);
    rbands.push_back(bands);
    rpng.push_back(png);
    qown.push_back(own / reference);
    qbands.push_back(bands / reference);
    qpng.push_back(png / reference);
    qgoal.push_back(png / own);
    qenc.push_back(png / bands);
  }
  std::remove(out.c_str());
  std::printf("  plain loop, 1 thread          %10.3g steps/s\n", median(rref));
  std::printf("  renderer, %2d threads          %10.3g steps/s  x%6.1f\n", all, median(rown), median(qown));
  std::printf("  bands, no encoding, %2d threads %9.3g steps/s  x%6.1f\n", all, median(rbands), median(qbands));
  std::printf("  render to PNG, %2d threads     %10.3g steps/s  x%6.1f\n", all, median(rpng), median(qpng));
  std::printf("  PNG against the renderer's own rate: %.1f %%; against the same bands unencoded: %.1f %%"
              " (goal: at least 90 %%)\n",
              100 * median(qgoal), 100 * median(qenc));
  std::printf("  picture data deflated alone (%s), 1 thread: %.1f ms, %.1f %% of the renderer's thread time"
              " (at best %.1f %% of its rate); tail after the last band: %.1f ms\n",
              zx::cli::ParallelDeflate::library(), 1e3 * alone, 100 * alone / (all * median(owntimes)),
              100 * median(owntimes) / (median(owntimes) + alone / all), 1e3 * median(tails));
  return bad ? 1 : 0;
}
