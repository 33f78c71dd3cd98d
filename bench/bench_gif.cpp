// The GIF writer on a 1280 x 1024 picture: our LZW encoder against giflib's
// on the same pixels (ratio measured side by side in one run), and whole
// saves through the virtual PC, where every pixel is read back through the
// pixel reader as the program does.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "params/params.h"
#include "display/modes.h"
#include "display/pixels.h"
#include "engine/mapstep.h"
#include "export/gif.h"
#include "export/save.h"
#include "pc/machine.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024;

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

// The default rectangle with the default steps: escape counts outside,
// the size of the orbit at the limit inside, as the Z-mag colouring does.
std::vector<uint8_t> renderPicture() {
  std::vector<uint8_t> pic(size_t(kWidth) * kHeight);
  const double p = 0.739, half = 0.739 / 2, dx = 6.0 / kWidth, dy = 4.5 / kHeight;
  for (int j = 0; j < kHeight; ++j)
    for (int i = 0; i < kWidth; ++i) {
      double x = i * dx, y = (kHeight - 1 - j) * dy, size = 0;
      int n = 0;
      for (; n < 64; ++n) {
        size = zx::mapstep(x, y, p, half);
        if (size > zx::kEscape) break;
      }
      pic[size_t(j) * kWidth + size_t(i)] = uint8_t(n < 64 ? n * 4 : int(size * 16.0) + 64);
    }
  return pic;
}

struct Rig {
  pc::RomFonts fonts;
  std::unique_ptr<pc::Machine> machine;
  BenchHost host;
  std::vector<uint8_t> picture;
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
    picture = renderPicture();
    for (int i = 0; i < 256; ++i) machine->vga().dac().set(i, uint8_t(i / 4), uint8_t(63 - i / 4), uint8_t(i % 64));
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

// Our encoder on the pixels in memory: header, colour table, raster,
// stripes, chime and key wait as in a save.
void oursOnce() {
  std::strcpy(zx::gifname, "ours.gif");
  ::unlink(zx::gifname);
  zx::gifpixels = rig().picture.data();
  zx::saveflag = 1;
  zx::creategif(kWidth, kHeight);
  zx::writeimage(kWidth, kHeight);
  zx::gifpixels = nullptr;
  if (zx::saveflag != 1) throw std::runtime_error("save failed");
}

void giflibOnce() {
  int err = 0;
  GifFileType* gif = EGifOpenFileName("giflib.gif", false, &err);
  if (!gif) throw std::runtime_error("EGifOpenFileName");
  GifColorType colors[256];
  for (int i = 0; i < 256; ++i) {
    auto c = rig().machine->vga().dac().get(i);
    colors[i] = GifColorType{uint8_t(c[0] * 4), uint8_t(c[1] * 4), uint8_t(c[2] * 4)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colors);
  EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
  for (int j = 0; j < kHeight; ++j)
    EGifPutLine(gif, rig().picture.data() + size_t(j) * kWidth, kWidth);
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
}

double msOf(void (*f)()) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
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
}
BENCHMARK(BM_EncoderVsGiflib)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A whole save of the screen: every pixel read back through getpixel (the
// banked window) or, with the g switch, through the video BIOS.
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

// Reading the screen alone, the share of a save that is not the encoder's.
void BM_ReadScreen1280(benchmark::State& state) {
  rig().showPicture();
  for (auto _ : state) {
    unsigned sum = 0;
    zx::activebank = -1;
    for (int j = 0; j < kHeight; ++j)
      for (int i = 0; i < kWidth; ++i) sum += unsigned(zx::getpixel(i, j));
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_pixel"] = benchmark::Counter(
      double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadScreen1280)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
