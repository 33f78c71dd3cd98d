// SPDX-License-Identifier: MIT
// The picture renderer against the plain loop written out here from the
// algorithm, on every vector path this processor has and with the work
// spread over threads; and what the screen, keyboard and speaker see.
#include "display/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "platform/conio.h"
#include "params/params.h"
#include "display/modes.h"
#include "display/pixels.h"
#include "zorpinex/mapstep.h"
#include "engine/kernel.h"
#include "display/picture.h"
#include "pc/keymap.h"
#include "tests/support/pcfixture.h"
#include "tests/support/plainloop.h"

namespace {

using zx::render::Path;

// What a picture must contain for its case to test what it claims.
enum Seen : unsigned {
  kEscapeLastStep = 1,    // escapes on the very step that reaches the limit
  kCaptureLastStep = 2,   // first-pass capture on the last step (limit colour wins)
  kTargetLastStep = 4,    // second-pass capture on the last step
  kEscape256 = 8,         // escapes after exactly 256 steps: colour 0
  kHugeSize = 16,         // 16 * size beyond 2^31 at the limit
  kCapture = 32,          // a first-pass capture before the last step
  kTarget = 64,           // a second-pass capture
  kTargetInColumn0 = 128, // column 0 is not 0 where the second pass captures
  kSize256 = 256,         // a step lands at size exactly 256, which is no escape
};

struct Pixel {
  int colour;
  unsigned seen;
};

// One pixel, straight from the algorithm, on the picture the parameter set
// describes, and what its orbit did.
Pixel reference(int col, int row) {
  const zx::render::PictureDescription q = zx::currentspec();
  const zxtest::PlainPixel px = zxtest::plainPixel(q, col, row);
  unsigned seen = px.size256 ? unsigned(kSize256) : 0u;
  const bool escaped = px.size > 256.0;
  if (escaped && px.n == 256 && px.n < q.iterations) seen |= kEscape256;
  if (px.n == q.iterations) {
    if (escaped) seen |= kEscapeLastStep;
    if (px.captured) seen |= kCaptureLastStep;
    if (16 * px.size >= 2147483648.0) seen |= kHugeSize;
  } else if (px.captured) {
    seen |= kCapture;
  }
  if (px.targetcaught) {
    seen |= kTarget;
    if (px.targetn == q.iterations) seen |= kTargetLastStep;
    if (col == 0) seen |= kTargetInColumn0;
  }
  return {px.colour, seen};
}

struct Case {
  const char* name;
  int mode;
  double xcorner, xside, ycorner, yside, h, p;
  int iterations, coloring;
  double icx, icy, icr;
  int targetflag;
  double tsx, tsy, tsr;
  unsigned mustsee;
};

constexpr double kIcx = 1.470269, kIcy = 0.549898, kIcr = 0.206155;
constexpr double kTsx = 1.81179, kTsy = 2.242316, kTsr = 0.206155;

const Case kCases[] = {
    {"zmag", 0x13, 0, 6, 0, 4.5, 0.739, 0.739, 256, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {"circle", 0x13, 0, 6, 0, 4.5, 0.739, 0.739, 256, 2, kIcx, kIcy, kIcr, 0, 0, 0, 0, kCapture},
    {"circle_target_2048", 0x13, 0, 6, 0, 4.5, 0.739, 0.739, 2048, 2, kIcx, kIcy, kIcr, 1, kTsx, kTsy, kTsr,
     kCapture | kTarget},
    // Along the x-axis Euler's method with h = 0.01 grows x by 1% a step:
    // some pixel of row 0 leaves after exactly 256 steps.
    // Euler with h = 1 doubles x on the x-axis: from (8, 0) the first step
    // lands on size 256 exactly and the second escapes.
    {"size_exactly_256", 0x13, 0, 10, 0, 1, 1, 0, 3, 1, 0, 0, 0, 0, 0, 0, 0, kSize256},
    {"escape_256", 0x13, 0, 3, 0, 0.5, 0.01, 0, 300, 1, 0, 0, 0, 0, 0, 0, 0, kEscape256},
    // Z-mag leaves icx, icy, icr alone, however much they would capture,
    // and draws no target set.
    {"zmag_ignores_circle", 0x13, 0, 6, 0, 4.5, 0.739, 0.739, 256, 1, 1.0, 1.0, 0.5, 1, kTsx, kTsy, kTsr, 0},
    // Few iterations and wide radii: escapes and captures on the last step.
    {"last_step", 0x13, 0, 6, 0, 4.5, 0.739, 0.739, 7, 2, kIcx, kIcy, 0.5, 1, kTsx, kTsy, 0.5,
     kEscapeLastStep | kCaptureLastStep | kTargetLastStep | kCapture | kTarget},
    // The radii are compared strictly: zero captures nothing.
    {"zero_radii", 0x13, 0, 6, 0, 4.5, 0.739, 0.739, 256, 2, kIcx, kIcy, 0, 1, kTsx, kTsy, 0, 0},
    // The second pass captures in column 0 too.
    {"target_left_edge", 0x13, 1.7, 0.3, 2.0, 0.4, 0.739, 0.739, 64, 2, kIcx, kIcy, kIcr, 1, 1.72, kTsy, 0.5,
     kTarget | kTargetInColumn0},
    // One step from the far corner takes size far past what an int holds.
    {"far_corner_1", 0x13, 8, 16, 6, 12, 1, 1, 1, 2, 3, 3, 0.5, 1, 3, 3, 0.5, kEscapeLastStep | kHugeSize},
    {"one_step", 0x13, 0, 6, 0, 4.5, 0.739, 0.739, 1, 2, kIcx, kIcy, 0.5, 1, kTsx, kTsy, 0.5,
     kEscapeLastStep | kCaptureLastStep | kTargetLastStep},
    {"euler_wide", 0x101, -8, 16, -6, 12, 0.5, 0, 64, 2, kIcx, kIcy, kIcr, 1, kTsx, kTsy, kTsr, kCapture},
    {"circle_target_100", 0x101, 0, 6, 0, 4.5, 0.739, 0.739, 100, 2, kIcx, kIcy, kIcr, 1, kTsx, kTsy, kTsr,
     kCapture | kTarget},
};

void setup(const Case& k, int mode = 0) {
  if (mode == 0) mode = k.mode;
  zx::initvesa();
  zx::mode = mode;
  zx::setmode(mode);
  zx::xcorner = k.xcorner;
  zx::xside = k.xside;
  zx::ycorner = k.ycorner;
  zx::yside = k.yside;
  zx::h = k.h;
  zx::p = k.p;
  zx::iterations = k.iterations;
  zx::coloring = k.coloring;
  zx::icx = k.icx;
  zx::icy = k.icy;
  zx::icr = k.icr;
  zx::targetflag = k.targetflag;
  zx::tsx = k.tsx;
  zx::tsy = k.tsy;
  zx::tsr = k.tsr;
}

// The reference picture of a case, screen rows top down, computed once.
struct Picture {
  int xres = 0, yres = 0;
  std::vector<uint8_t> colour;  // [j * xres + i] at screen pixel (i, j)
  unsigned seen = 0;
};

// Cached by case and mode.
const Picture& referencepicture(int index) {
  static std::map<std::pair<int, int>, Picture> cache;
  const std::pair<int, int> key(index, zx::mode);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  Picture pic;
  pic.xres = zx::xres;
  pic.yres = zx::yres;
  pic.colour.resize(size_t(pic.xres) * size_t(pic.yres));
  for (int col = 0; col < pic.xres; ++col)
    for (int row = 0; row < pic.yres; ++row) {
      const Pixel px = reference(col, row);
      pic.colour[size_t(pic.yres - 1 - row) * size_t(pic.xres) + size_t(col)] = uint8_t(px.colour);
      pic.seen |= px.seen;
    }
  return cache.emplace(key, std::move(pic)).first->second;
}

std::vector<Path> paths() {
  std::vector<Path> v;
  for (Path p : {Path::scalar, Path::sse2, Path::avx2, Path::simd128, Path::avx512})
    if (zx::render::pathavailable(p)) v.push_back(p);
  return v;
}

class RenderTest : public zxtest::PcTest {
 protected:
  void TearDown() override {
    zx::setrenderpath(zx::render::fastestpath());
    zx::setrenderthreads(0);
    PcTest::TearDown();
  }

  // Screen pixels that differ from the reference, with the first few named.
  std::string differences(const Picture& ref, int fromcol = 0, int tocol = -1) {
    if (tocol < 0) tocol = ref.xres;
    int bad = 0;
    std::string first;
    for (int j = 0; j < ref.yres; ++j)
      for (int i = fromcol; i < tocol; ++i) {
        const int want = ref.colour[size_t(j) * size_t(ref.xres) + size_t(i)];
        const int got = pc().vga().readPixel(i, j);
        if (got != want && ++bad <= 5)
          first += " (" + std::to_string(i) + "," + std::to_string(j) + ") " + std::to_string(got) +
                   " want " + std::to_string(want);
      }
    return bad ? std::to_string(bad) + " pixels differ:" + first : "";
  }

  std::vector<std::string> sounds() {
    std::vector<std::string> v;
    for (auto& e : host.events) v.push_back(e.what + " @" + std::to_string(e.ms));
    return v;
  }
};

const std::vector<std::string> kChordFromZero = {"sound 220 @0", "sound 277 @100", "sound 329 @200",
                                                 "sound 440 @300", "nosound @400"};

class RenderCases : public RenderTest, public ::testing::WithParamInterface<std::tuple<int, int, Path>> {};

// Every case in 320 x 200 and in a VESA mode, on every path, all threads:
// the same picture as the plain loop, pixel for pixel, and the case really
// shows what it is there for.
TEST_P(RenderCases, MatchesThePlainLoop) {
  const auto [index, mode, path] = GetParam();
  const Case& k = kCases[index];
  setup(k, mode);
  const Picture& ref = referencepicture(index);
  ASSERT_EQ(ref.xres, zx::xres);
  EXPECT_EQ(ref.seen & k.mustsee, k.mustsee) << "the case lacks the pixels it is meant to test";

  zx::setrenderpath(path);
  zx::vl();
  EXPECT_EQ(differences(ref), "");
  EXPECT_EQ(sounds(), kChordFromZero);
}

INSTANTIATE_TEST_SUITE_P(All, RenderCases,
                         ::testing::Combine(::testing::Range(0, int(std::size(kCases))),
                                            ::testing::Values(0x13, 0x101), ::testing::ValuesIn(paths())),
                         [](const auto& param) {
                           return std::string(kCases[std::get<0>(param.param)].name) +
                                  (std::get<1>(param.param) == 0x13 ? "_320x200_" : "_640x480_") +
                                  zx::render::pathname(std::get<2>(param.param));
                         });

// The same picture whether one thread or several compute it.
TEST_F(RenderTest, ThreadCountDoesNotChangeThePicture) {
  const int index = 4;  // last_step: every kind of outcome
  setup(kCases[index]);
  const Picture& ref = referencepicture(index);
  for (int threads : {1, 2, 3, 16}) {
    zx::setrenderthreads(threads);
    zx::vl();
    EXPECT_EQ(differences(ref), "") << threads << " threads";
  }
}

// Fixed points stay put and take the limit colour: 32 for (0, 0) with size
// 0, 64 for (1, 1) with size 2; column 0 is 0 whatever its orbits do.
TEST_F(RenderTest, FixedPointsAndLeftColumn) {
  // One pixel is 1/64 each way: (0, 0) is column 64, row 0 and (1, 1) is
  // column 128, row 64, both exactly.
  setup({"fixed", 0x13, -1, 5, 0, 3.125, 0.739, 0.739, 64, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  for (Path path : paths()) {
    zx::setrenderpath(path);
    zx::vl();
    EXPECT_EQ(zx::getpixel(64, 199), 32) << zx::render::pathname(path);
    EXPECT_EQ(zx::getpixel(128, 199 - 64), 64) << zx::render::pathname(path);
    for (int j = 0; j < 200; ++j) ASSERT_EQ(zx::getpixel(0, j), 0) << zx::render::pathname(path) << " row " << j;
  }
}

// A key stops the picture after the column in which it arrived: that column
// and those before it are drawn, the rest keep the clear colour 120, the key
// is still waiting and the chord plays all the same.
TEST_F(RenderTest, KeyStopsAfterTheColumn) {
  const int index = 2;
  for (int threads : {1, 4}) {
    boot("svga");
    setup(kCases[index]);
    const Picture& ref = referencepicture(index);
    zx::setrenderthreads(threads);
    host.events.clear();
    host.setNowMs(0);
    host.addKey(*pc::asciiKeyWord('q'), 5);  // seen by the 5th test
    zx::vl();
    EXPECT_EQ(differences(ref, 0, 5), "") << threads << " threads";
    int notclear = 0;
    for (int j = 0; j < zx::yres; ++j)
      for (int i = 5; i < zx::xres; ++i) notclear += pc().vga().readPixel(i, j) != 120;
    EXPECT_EQ(notclear, 0) << threads << " threads";
    EXPECT_TRUE(zx::kbhit());
    EXPECT_EQ(zx::getch(), 'q');
    EXPECT_EQ(sounds(), kChordFromZero);
  }
}

// A key that is already waiting stops the picture after column 0.
TEST_F(RenderTest, KeyWaitingBeforehandStopsAfterColumnZero) {
  setup(kCases[0]);
  pc().keys().push(*pc::asciiKeyWord(' '));
  zx::setrenderthreads(4);
  zx::vl();
  for (int j = 0; j < zx::yres; ++j) {
    ASSERT_EQ(zx::getpixel(0, j), 0);
    ASSERT_EQ(zx::getpixel(1, j), 120);
  }
  EXPECT_EQ(zx::getch(), ' ');
}

// The back end ends the program from the key test (window closed): the
// exit comes out of vl at once, nothing is left running, no chord, and the
// next picture renders normally.
TEST_F(RenderTest, ExitFromTheKeyTestLeavesNothingRunning) {
  struct ClosingHost : zxtest::TestHost {
    int testsleft = 3;
    void pollKeys(pc::Machine& m) override {
      if (--testsleft == 0) throw pc::Exit{0, "", true};
      TestHost::pollKeys(m);
    }
  } closing;
  const int index = 2;
  setup(kCases[index]);
  const Picture& ref = referencepicture(index);
  for (int threads : {1, 8}) {
    closing.testsleft = 3;
    closing.events.clear();
    pc().setHost(&closing);
    zx::setrenderthreads(threads);
    EXPECT_THROW(zx::vl(), pc::Exit);
    EXPECT_EQ(differences(ref, 0, 3), "");
    EXPECT_EQ(pc().vga().readPixel(3, 0), 120);
    EXPECT_TRUE(closing.events.empty());
  }
  pc().setHost(&host);
  host.events.clear();
  zx::vl();
  EXPECT_EQ(differences(ref), "");
  EXPECT_EQ(sounds(), kChordFromZero);
}

TEST_F(RenderTest, ChordIsFourTonesThenSilence) {
  host.setNowMs(1000);
  zx::chord();
  EXPECT_EQ(sounds(), (std::vector<std::string>{"sound 220 @1000", "sound 277 @1100", "sound 329 @1200",
                                                "sound 440 @1300", "nosound @1400"}));
}

// The colour bands take floor(k * size) as a whole number of any size.
TEST_F(RenderTest, ColourOfHugeSizes) {
  zx::render::Picture pic;
  pic.xres = 2;
  pic.yres = 1;
  pic.iterations = 1;
  pic.p = 1;
  pic.half = 0.5;
  // From (24, 18) one step gives size of about 1.6e10; 16 * size is far
  // beyond 2^32.
  pic.xcorner = -24;
  pic.deltax = 48;
  pic.ycorner = 18;
  pic.deltay = 1;
  double x = 24, y = 18;
  const double size = zx::mapstep(x, y, 1, 0.5);
  ASSERT_GT(16 * size, 4294967296.0 * 2);
  const int want = 32 + int(std::fmod(std::floor(16 * size), 224.0));
  for (Path path : paths()) {
    uint8_t out[2] = {1, 1};
    zx::render::computecolumns(pic, 0, 2, out, path);
    EXPECT_EQ(out[0], 0) << zx::render::pathname(path);
    EXPECT_EQ(out[1], want) << zx::render::pathname(path);
  }
}

// The vector paths test captures with the squared distance written out
// around the origin and leave the decision to the plain test: a disc whose
// edge passes exactly through the nearest point of some orbit, and the same
// disc one bit wider, must capture exactly what the plain loop captures;
// and so must discs off in negative coordinates and discs too large for
// the written-out form.
TEST_F(RenderTest, CaptureAtTheDiscEdgeMatchesThePlainLoop) {
  zx::render::Picture pic;
  pic.xres = 24;
  pic.yres = 18;
  pic.xcorner = 0.2;
  pic.ycorner = 0.1;
  pic.deltax = 0.125;
  pic.deltay = 0.125;
  pic.p = 0.739;
  pic.half = 0.739 / 2;
  pic.iterations = 60;
  auto startof = [&](int col, int row, double& x, double& y) {
    x = double(col) * pic.deltax + pic.xcorner;
    y = double(row) * pic.deltay + pic.ycorner;
  };
  // The centre: the 10th point of one pixel's orbit.
  double x, y, cx = 0, cy = 0;
  startof(8, 6, x, y);
  for (int n = 1; n <= 10; ++n) zx::mapstep(x, y, pic.p, pic.half);
  cx = x, cy = y;
  // The edge: the point of another pixel's orbit nearest to the centre,
  // its squared distance as the plain loop computes it.
  const int ecol = 3, erow = 12;
  startof(ecol, erow, x, y);
  double edge = 1e300;
  for (int n = 1; n <= pic.iterations; ++n) {
    if (zx::mapstep(x, y, pic.p, pic.half) > 256.0) break;
    const double d1 = cx - x, d2 = cy - y;
    edge = std::min(edge, d1 * d1 + d2 * d2);
  }
  ASSERT_GT(edge, 0.0);
  ASSERT_LT(edge, 0.25);
  const double wider = std::nextafter(edge, 1.0e300);
  struct Disc {
    double cx, cy, r2;
  };
  const Disc discs[] = {
      {cx, cy, edge},
      {cx, cy, wider},
      {cx, cy, std::nextafter(edge, 0.0)},
      {-0.75, 2.5, 0.64},
      {1.0, 1.0, 0.0},
      {3.0e7, -2.0, 0.25},  // beyond the written-out form's range
      {1.0, 1.0, 4.0e6},    // so is this radius
  };
  const size_t pixels = size_t(pic.xres) * size_t(pic.yres);
  const size_t at = size_t(ecol) * size_t(pic.yres) + size_t(erow);
  for (int which = 0; which < 2; ++which) {
    uint8_t atedge = 0, atwider = 0;
    for (const Disc& c : discs) {
      pic.circle = which == 0;
      pic.target = true;
      pic.icx = which == 0 ? c.cx : 1.470269;
      pic.icy = which == 0 ? c.cy : 0.549898;
      pic.icr2 = which == 0 ? c.r2 : 0.0425;
      pic.tsx = which == 1 ? c.cx : 1.81179;
      pic.tsy = which == 1 ? c.cy : 2.242316;
      pic.tsr2 = which == 1 ? c.r2 : 0.0425;
      std::vector<uint8_t> want(pixels), got(pixels);
      zx::render::computecolumns(pic, 0, pic.xres, want.data(), Path::scalar);
      if (c.r2 == edge) atedge = want[at];
      if (c.r2 == wider) atwider = want[at];
      for (Path path : paths()) {
        std::fill(got.begin(), got.end(), uint8_t(1));
        zx::render::computecolumns(pic, 0, pic.xres, got.data(), path);
        EXPECT_EQ(got, want) << zx::render::pathname(path) << " centre (" << c.cx << ", " << c.cy << ") r2 " << c.r2
                             << (which == 0 ? " circle" : " target");
      }
    }
    // One bit of radius decides the edge pixel: the case is as sharp as it
    // claims.
    EXPECT_NE(atedge, atwider) << (which == 0 ? "circle" : "target");
  }
}

}  // namespace
