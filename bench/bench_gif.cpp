// SPDX-License-Identifier: MIT
// The GIF writer on the 1280 x 1024 picture of bench_render's case c (the
// invariant circle and the target set, 2048 iterations) in the first
// palette: our encoder against giflib's on the same pixels, both writing a
// file row by row (ratio measured side by side in one run), the bytes
// checked against those the save has always written for that picture; and
// whole saves through the virtual PC, where every pixel is read back
// through the pixel reader as the program does.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "params/params.h"
#include "display/modes.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "benchkit.h"
#include "zorpinex/engine.h"
#include "zorpinex/gifwriter.h"
#include "export/gif.h"
#include "export/save.h"
#include "pc/machine.h"
#include "program/reset.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;
// The file the save writes of this picture (size and CRC-32), as it did
// before the writer was taken out of the save command.
constexpr size_t kSavedBytes = 481373;
constexpr unsigned long kSavedCrc = 0x7819a8d2;

class BenchHost : public pc::Host {
 public:
  void waitKey(pc::Machine& m) override { m.keys().push(0x1C0D); }
  void pollKeys(pc::Machine&) override {}
  void delay(pc::Machine&, unsigned ms) override { now_ += ms; }
  void speaker(pc::Machine&, unsigned) override {}
  void beep(pc::Machine&) override {}
  uint64_t nowMs() override { return now_; }

 private:
  uint64_t now_ = 0;
};

// Case c as the program draws it, rows top down.
std::vector<uint8_t> renderCaseC() {
  zx::render::RenderSettings settings;
  settings.threads = int(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<uint8_t> rows(size_t(kWidth) * kHeight);
  zx::render::renderpicture(zxbench::casec(), settings, [&](int col, const uint8_t* colours) {
    for (int k = 0; k < kHeight; ++k) rows[size_t(kHeight - 1 - k) * kWidth + size_t(col)] = colours[k];
    return true;
  });
  return rows;
}

struct Rig {
  pc::RomFonts fonts;
  std::unique_ptr<pc::Machine> machine;
  BenchHost host;
  std::vector<uint8_t> picture;
  zx::gif::ColourTable table;
  std::string dir;

  Rig() {
    std::string err = pc::loadRomFonts(pc::defaultFont16Path(), pc::defaultFont8Path(), fonts);
    if (!err.empty()) throw std::runtime_error(err);
    machine = std::make_unique<pc::Machine>(*pc::findAdapter("svga"), fonts);
    machine->setHost(&host);
    pc::setCurrent(machine.get());
    zx::resetprogramstate();
    if (zx::initvesa() != 1) throw std::runtime_error("no VESA");
    zx::mode = 0x107;
    zx::setmode(zx::mode);
    picture = renderCaseC();
    for (int i = 0; i < 256; ++i) {
      const signed char* c = zx::palette[0][i];
      machine->vga().dac().set(i, uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]));
      for (int k = 0; k < 3; ++k) table[size_t(3 * i + k)] = uint8_t(c[k] * 4);
    }
    char tmpl[] = "/tmp/zxbench.XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir = tmpl;
    if (chdir(dir.c_str()) != 0) throw std::runtime_error("chdir");
  }
  ~Rig() {
    for (const char* f : {"ours.gif", "giflib.gif", "zorpin01.gif"}) ::unlink((dir + "/" + f).c_str());
    ::rmdir(dir.c_str());
    pc::setCurrent(nullptr);
  }
  void showPicture() {
    for (int j = 0; j < kHeight; ++j)
      for (int i = 0; i < kWidth; ++i) machine->vga().writePixel(i, j, picture[size_t(j) * kWidth + size_t(i)]);
  }
};

Rig& rig() {
  static Rig r;
  return r;
}

// Our writer: header, table and the rows one by one into a file, as the
// save feeds them.
void oursOnce() {
  std::FILE* f = std::fopen("ours.gif", "wb");
  if (!f) throw std::runtime_error("ours.gif");
  zx::gif::FileSink sink(f);
  zx::gif::Writer w(sink);
  w.begin({.width = kWidth, .height = kHeight, .global = &rig().table});
  w.beginimage({}, kWidth, kHeight);
  for (int j = 0; j < kHeight; ++j) w.addrows(rig().picture.data() + size_t(j) * kWidth, 1);
  w.endimage();
  const bool ok = w.finish() == zx::gif::Status::ok;
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("ours.gif: write failed");
}

void giflibOnce() {
  int err = 0;
  GifFileType* gif = EGifOpenFileName("giflib.gif", false, &err);
  if (!gif) throw std::runtime_error("EGifOpenFileName");
  GifColorType colors[256];
  for (int i = 0; i < 256; ++i)
    colors[i] = GifColorType{rig().table[size_t(3 * i)], rig().table[size_t(3 * i + 1)], rig().table[size_t(3 * i + 2)]};
  ColorMapObject* map = GifMakeMapObject(256, colors);
  EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
  for (int j = 0; j < kHeight; ++j) EGifPutLine(gif, rig().picture.data() + size_t(j) * kWidth, kWidth);
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
}

double msOf(void (*f)()) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// size and CRC-32 of a file
std::pair<size_t, unsigned long> signature(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  std::vector<uint8_t> b;
  if (f) {
    uint8_t buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
  }
  return {b.size(), crc32(0, b.data(), uInt(b.size()))};
}

// Both encoders in turn on the same pixels; the ratio is ours over giflib's.
void BM_EncoderVsGiflib(benchmark::State& state) {
  rig();
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double a = msOf(oursOnce), b = msOf(giflibOnce);
    ours += a;
    theirs += b;
    state.SetIterationTime((a + b) / 1000.0);
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["giflib_ms"] = theirs / n;
  state.counters["ratio"] = ours / theirs;
  const auto [size, crc] = signature("ours.gif");
  state.counters["bytes_as_saved"] = size == kSavedBytes && crc == kSavedCrc;
  if (size != kSavedBytes || crc != kSavedCrc)
    std::fprintf(stderr, "ours.gif: %zu bytes, CRC-32 %08lx; the save wrote %zu bytes, CRC-32 %08lx\n", size, crc,
                 kSavedBytes, kSavedCrc);
}
BENCHMARK(BM_EncoderVsGiflib)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A whole save of the screen: each row read back through the banked window
// a bank at a time or, with the g switch, pixel by pixel through the video
// BIOS.
void BM_FullSave1280(benchmark::State& state) {
  rig().showPicture();
  zx::altgetpixel = int(state.range(0));
  std::strcpy(zx::gifname, "zorpin01.gif");
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink("zorpin01.gif");
    state.ResumeTiming();
    zx::save2gif();
    if (zx::saveflag != 1) {
      state.SkipWithError("save failed");
      break;
    }
  }
  zx::altgetpixel = 0;
  // Seconds per pixel of the whole save.
  state.counters["per_pixel"] = benchmark::Counter(
      double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullSave1280)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading the screen alone, the share of a save that is not the encoder's:
// pixel by pixel (0), and a row at a time as the save reads it (1).
void BM_ReadScreen1280(benchmark::State& state) {
  rig().showPicture();
  const bool rows = state.range(0) == 1;
  std::vector<unsigned char> row(kWidth);
  for (auto _ : state) {
    unsigned sum = 0;
    zx::activebank = -1;
    for (int j = 0; j < kHeight; ++j) {
      if (rows) {
        zx::getpixelrow(j, kWidth, row.data());
        for (unsigned char c : row) sum += c;
      } else {
        for (int i = 0; i < kWidth; ++i) sum += unsigned(zx::getpixel(i, j));
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_pixel"] = benchmark::Counter(
      double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadScreen1280)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
