// SPDX-License-Identifier: MIT
// One phase tile on one thread, natively, as the page's tile workers
// compute it (host/web/tiles/tiles.cpp: the parameters as a query, the
// rectangle beside it, rows from the top as RGBA): the native side of
// bench/web_simd.mjs, which times the same tile in WebAssembly. The vector
// code is the one ZORPINEX_RENDER_PATH names, SSE2 if none (two doubles a
// register, as WebAssembly's SIMD).
//
//   bench_tile [--side N] [--reps N] [--query NAME=VALUE&...] [--rect XC XS YC YS]
//
// prints "path P", "seconds S" (the best of the runs) and "pixels H", an
// FNV-1a hash of the RGBA, which the page's tile must match.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench/benchargs.h"
#include "bench/benchkit.h"
#include "cli/colours.h"
#include "display/cycling.h"
#include "display/palettetable.h"
#include "params/codec.h"
#include "params/set.h"
#include "zorpinex/engine.h"

namespace {

using zx::render::Path;

bool pathnamed(const char* name, Path& path) {
  for (Path p : {Path::scalar, Path::sse2, Path::avx2, Path::avx512, Path::simd128})
    if (std::strcmp(name, zx::render::pathname(p)) == 0) {
      path = p;
      return true;
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int side = 512, reps = 3;
  std::string query = "iterations=2048&coloring=circle";
  double rect[4] = {zx::defaults::kXcorner, zx::defaults::kXside, zx::defaults::kYcorner, zx::defaults::kYside};
  zxbench::Args args("bench_tile", "Times one phase tile on one thread, as the page's tile workers compute it.");
  args.whole("--side", side, 1, 16384, "the tile's side in pixels (512)");
  args.whole("--reps", reps, 1, 1000, "runs, the best printed (3)");
  args.text("--query", "NAME=VALUE&...", query, "the tile's parameters, as the page's address gives them");
  args.add("--rect", "XC XS YC YS", 4, "the tile's rectangle (the form's)", [&](char** v) {
    for (int k = 0; k < 4; ++k)
      if (!zxbench::Args::numberof(v[k], rect[k])) return "'" + std::string(v[k]) + "' is not a number";
    return std::string();
  });
  args.parse(argc, argv);
  Path path = Path::sse2;
  if (const char* name = std::getenv("ZORPINEX_RENDER_PATH"); name && *name && !pathnamed(name, path)) {
    std::fprintf(stderr, "bench_tile: ZORPINEX_RENDER_PATH: '%s' is not a path\n", name);
    return 2;
  }
  if (!zx::render::pathavailable(path)) {
    std::fprintf(stderr, "bench_tile: this processor has no %s\n", zx::render::pathname(path));
    return 2;
  }

  zx::Parameters p = zx::defaultparameters();
  zx::ParameterReader reader(p, zx::ParameterReader::Repeats::lastcounts);
  for (std::string_view rest = query; !rest.empty();) {
    const std::string_view item = rest.substr(0, rest.find('&'));
    rest = item.size() < rest.size() ? rest.substr(item.size() + 1) : std::string_view{};
    const size_t eq = item.find('=');
    if (item.empty()) continue;
    if (std::string err = reader.read(item.substr(0, eq), eq == std::string_view::npos ? "" : item.substr(eq + 1));
        !err.empty()) {
      std::fprintf(stderr, "bench_tile: --query: %s\n", err.c_str());
      return 2;
    }
  }
  p.xcorner = rect[0];
  p.xside = rect[1];
  p.ycorner = rect[2];
  p.yside = rect[3];
  p.width = p.height = side;
  const zx::Parameters fixed = zx::corrected(p, nullptr);
  const zx::cli::Colours colours = zx::cli::cycledcolours(fixed.palette, zx::rotationafter(fixed.cycle));
  uint8_t rgba[256][4];
  for (size_t i = 0; i < 256; ++i) {
    for (size_t ch = 0; ch < 3; ++ch) rgba[i][ch] = zx::eightbits(colours[3 * i + ch]);
    rgba[i][3] = 255;
  }

  zx::render::RenderSettings one;
  one.threads = 1;
  one.path = path;
  std::vector<uint8_t> out(size_t(side) * size_t(side) * 4);
  double best = 1e30;
  for (int r = 0; r < reps; ++r) {
    uint8_t* at = out.data();
    const double t0 = zxbench::seconds();
    const auto done = zx::render::renderrows(zx::descriptionof(fixed), one, [&](const uint8_t* row) {
      for (int i = 0; i < side; ++i, at += 4) std::memcpy(at, rgba[row[i]], 4);
    });
    best = std::min(best, zxbench::seconds() - t0);
    if (done.status != zx::render::Status::done) {
      std::fprintf(stderr, "bench_tile: %s\n", zx::render::describe(done.status));
      return 1;
    }
  }
  uint32_t hash = 2166136261u;
  for (uint8_t b : out) hash = (hash ^ b) * 16777619u;
  std::printf("path %s\nseconds %.6f\npixels %08x\n", zx::render::pathname(path), best, hash);
  return 0;
}
