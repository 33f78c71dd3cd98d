// SPDX-License-Identifier: MIT
// The whole program, headless, driven by key scripts as a user would drive it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "display/palette.h"
#include "params/set.h"
#include "images.h"
#include "plainloop.h"
#include "runbinary.h"

namespace zxtest {
namespace {

const std::string kStart = "x x\n";                       // title, short help
const std::string kDefaults = "<Enter><Enter><Enter><Enter><Enter><Enter><Enter>\n";

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The saved picture shows what the screen showed just before the save.
void expectGifEqualsSnap(const GifImage& g, const PngImage& snap) {
  ASSERT_TRUE(g.ok) << g.error;
  ASSERT_TRUE(snap.ok);
  ASSERT_EQ(g.width, snap.width);
  ASSERT_EQ(g.height, snap.height);
  int mismatches = 0;
  for (int i = 0; i < g.width * g.height && mismatches < 5; ++i)
    if (snapColorOfGif(g, g.pixels[i]) != snap.rgb[i]) {
      ++mismatches;
      ADD_FAILURE() << "pixel " << i % g.width << "," << i / g.width;
    }
}

// The form's example at this size; with the circle colouring the dialogs'
// points, and the target set unless it is left out.
zx::render::PictureDescription example(int width, int height, zx::render::Coloring c = zx::render::Coloring::zmag,
                                bool target = true) {
  zx::Parameters p = zx::defaultparameters();
  p.width = width;
  p.height = height;
  p.coloring = c;
  if (!target) p.tsr = 0;
  return zx::descriptionof(p);
}

// Sampled pixels against the plain rule.
void expectPicture(const GifImage& g, const zx::render::PictureDescription& q, int step = 7) {
  ASSERT_TRUE(g.ok) << g.error;
  int bad = 0;
  for (int row = 0; row < g.height; row += step)
    for (int col = 0; col < g.width; col += step) {
      const int want = referenceColor(q, col, row);
      const int got = g.pixels[size_t(row) * g.width + col];
      if (want != got && ++bad <= 5) ADD_FAILURE() << "pixel " << col << "," << row << " is " << got << ", want " << want;
    }
}

std::vector<uint8_t> paletteTimes4(int pal, int rotation) {
  std::vector<uint8_t> t;
  for (int z = 0; z < 256; ++z) {
    int e = z == 0 ? 0 : ((z - 1 + rotation) % 255) + 1;
    for (int c = 0; c < 3; ++c) t.push_back(uint8_t(zx::palette[pal][e][c] * 4));
  }
  return t;
}

struct ModeCase {
  const char* key;
  int width, height;
};

class DefaultPicture : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DefaultPicture, DrawnSavedListedAndQuit) {
  const ModeCase mc = GetParam();
  RunResult r = runZorpinex(kStart + mc.key + " a\n" + kDefaults +
                            "a a\n"
                            "<snap picture.png> <Tab>\n"
                            "x <snap listing.png> x\n"
                            "<Esc>\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kFarewell);
  EXPECT_EQ(r.err, "");
  GifImage g = readGif(r.dir + "/zorpin01.gif");
  ASSERT_TRUE(g.ok) << g.error;
  EXPECT_EQ(g.width, mc.width);
  EXPECT_EQ(g.height, mc.height);
  EXPECT_EQ(std::string(g.bytes.begin(), g.bytes.begin() + 6), "GIF87a");
  EXPECT_EQ(g.colors, paletteTimes4(0, 0));
  expectGifEqualsSnap(g, readPng(r.dir + "/picture.png"));
  expectPicture(g, example(mc.width, mc.height));
  EXPECT_FALSE(exists(r.dir + "/zorpin02.gif"));

  // The listing's band covers the picture at the lower left, in black.
  PngImage list = readPng(r.dir + "/listing.png");
  ASSERT_TRUE(list.ok);
  const int cellh = mc.width == 320 ? 8 : 16;
  int black = 0, total = 0;
  for (int y = 15 * cellh; y < 24 * cellh; ++y)
    for (int x = 4 * 8; x < 36 * 8; ++x, ++total) black += list.rgb[size_t(y) * list.width + x] == 0;
  EXPECT_GT(black, total / 2);
  EXPECT_LT(black, total);
}

INSTANTIATE_TEST_SUITE_P(Modes, DefaultPicture,
                         ::testing::Values(ModeCase{"a", 320, 200}, ModeCase{"b", 640, 480}),
                         [](const auto& param) { return param.param.width == 320 ? "vga13h" : "vesa101h"; });

TEST(Program, SwitchChangesTheFarewell) {
  RunResult r = runZorpinex(kStart + "<Esc>", {"g"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kFarewellG);
  RunResult plain = runZorpinex(kStart + "<Esc>", {"x"});
  EXPECT_EQ(plain.out, kFarewell);
}

TEST(Program, EveryQuitPathEndsTheSameWay) {
  const std::vector<std::string> scripts = {
      kStart + "<Esc>",                             // mode menu
      kStart + "a <Esc>",                           // palette menu
      kStart + "a a" + kDefaults + "<Esc>",         // colouring question
      kStart + "a a" + kDefaults + "a c",           // "c: Quit program"
      kStart + "a a" + kDefaults + "b b" + kDefaults + "a c",  // after a start over
  };
  for (const auto& s : scripts) {
    RunResult r = runZorpinex(s);
    EXPECT_EQ(r.status, 0) << s;
    EXPECT_EQ(r.out, kFarewell) << s;
    EXPECT_EQ(r.err, "") << s;
  }
}

TEST(Program, WithoutVesaEveryPictureIs320x200AndNoModeMenu) {
  // The first key after the help goes straight to the palette menu.
  RunResult r = runZorpinex(kStart + "c" + kDefaults + "a a <Tab> x x <Esc>", {"--adapter", "vga"});
  EXPECT_EQ(r.status, 0) << r.err;
  GifImage g = readGif(r.dir + "/zorpin01.gif");
  ASSERT_TRUE(g.ok) << g.error;
  EXPECT_EQ(g.width, 320);
  EXPECT_EQ(g.height, 200);
  EXPECT_EQ(g.colors, paletteTimes4(2, 0));
}

TEST(Program, ModeRefusedThenAnotherAccepted) {
  // 1 MB is too little for 1280 x 1024: the menu comes back and b is taken.
  RunResult r = runZorpinex(kStart + "e b a" + kDefaults + "a a <Tab> x x <Esc>", {"--adapter", "svga-1mb"});
  EXPECT_EQ(r.status, 0) << r.err;
  GifImage g = readGif(r.dir + "/zorpin01.gif");
  ASSERT_TRUE(g.ok) << g.error;
  EXPECT_EQ(g.width, 640);
}

// The keys after a picture: Enter cycles, the key that stops the cycling is
// consumed, Tab saves, anything else goes to the listing.
TEST(Program, KeysAfterAPicture) {
  struct Case {
    const char* name;
    const char* keys;
    bool saved;
    int rotation;  // the frame the colour table was saved in
  };
  const Case cases[] = {
      {"enter-key-tab", "<Enter> <poll 3> y <Tab> x", true, 1},
      {"tab", "<Tab> x", true, 0},
      {"enter-key-other", "<Enter> <poll 2> y z", false, 0},
      {"other", "z", false, 0},
      {"enter-tab-stops-cycling", "<Enter> <poll 4> <Tab> z", false, 0},
  };
  for (const Case& c : cases) {
    RunResult r = runZorpinex(kStart + "a a" + kDefaults + "a a " + c.keys + " x x <Esc>");
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    GifImage g = readGif(r.dir + "/zorpin01.gif");
    EXPECT_EQ(g.ok, c.saved) << c.name;
    if (g.ok) {
      EXPECT_EQ(g.colors, paletteTimes4(0, c.rotation)) << c.name;
    }
  }
}

TEST(Program, AKeyStopsThePictureEarly) {
  // Tab after the 100th column: the partial picture is saved, the rest is
  // the clear colour 120.
  RunResult r = runZorpinex(kStart + "a a" + kDefaults + "a a <poll 100> <Tab> x x <Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  GifImage g = readGif(r.dir + "/zorpin01.gif");
  ASSERT_TRUE(g.ok) << g.error;
  const zx::render::PictureDescription q = example(320, 200);
  for (int row = 10; row < 190; row += 13) {
    EXPECT_EQ(g.pixels[size_t(row) * 320 + 50], referenceColor(q, 50, row));
    EXPECT_EQ(g.pixels[size_t(row) * 320 + 99], referenceColor(q, 99, row));
    EXPECT_EQ(g.pixels[size_t(row) * 320 + 100], 120);
    EXPECT_EQ(g.pixels[size_t(row) * 320 + 250], 120);
  }

  // Any other key: straight to the listing, nothing saved.
  RunResult other = runZorpinex(kStart + "a a" + kDefaults + "a a <poll 100> z <snap list.png> x <Esc>");
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_FALSE(exists(other.dir + "/zorpin01.gif"));
  PngImage snap = readPng(other.dir + "/list.png");
  ASSERT_TRUE(snap.ok);
  const uint32_t clear = uint32_t((zx::palette[0][120][0] * 255 + 31) / 63) << 16 |
                         uint32_t((zx::palette[0][120][1] * 255 + 31) / 63) << 8 |
                         uint32_t((zx::palette[0][120][2] * 255 + 31) / 63);
  EXPECT_EQ(snap.rgb[10 * 320 + 300], clear);
}

TEST(Program, InvariantCirclePictureWithTargetSet) {
  RunResult r = runZorpinex(kStart + "b a" + kDefaults +
                            "b a\n"
                            "<F5> <Enter><Enter><Enter> <F6> <snap selection.png> <F7>\n"
                            "<snap picture.png> <Tab> x\n"
                            "<snap listing1.png> x <snap listing2.png> x\n"
                            "<Esc>\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kFarewell);
  GifImage g = readGif(r.dir + "/zorpin01.gif");
  ASSERT_TRUE(g.ok) << g.error;
  expectGifEqualsSnap(g, readPng(r.dir + "/picture.png"));
  const zx::render::PictureDescription q = example(640, 480, zx::render::Coloring::circle);
  ASSERT_TRUE(q.target);
  expectPicture(g, q, 9);
  // Both capture rules show: target-set colours and invariant-circle colours.
  int targetSet = 0, circle = 0;
  for (int row = 0; row < 480; row += 5)
    for (int col = 1; col < 640; col += 5) {
      zx::render::PictureDescription z = q;
      z.target = false;
      const int plain = referenceColor(z, col, row);
      const int full = referenceColor(q, col, row);
      if (full != plain) {
        ++targetSet;
      } else if (plain >= 10 && plain < 32) {
        ++circle;
      }
    }
  EXPECT_GT(targetSet, 100);
  EXPECT_GT(circle, 100);
}

TEST(Program, EscOnTheSelectionScreenAbandonsThePicture) {
  // After Esc the next screen is the mode menu; a Z-mag picture then has no
  // target-set pass although one was confirmed before.
  RunResult r = runZorpinex(kStart + "a a" + kDefaults + "b a <F5><Enter><Enter><Enter><F6> <Esc>" +
                            "a a" + kDefaults + "a a <Tab> x x <Esc>");
  EXPECT_EQ(r.status, 0) << r.err;
  GifImage g = readGif(r.dir + "/zorpin01.gif");
  ASSERT_TRUE(g.ok) << g.error;
  expectPicture(g, example(320, 200), 3);
}

TEST(Program, StartUpThroughHelpPagesToAPicture) {
  RunResult r = runZorpinex(
      "<snap title.png> x <snap help.png> x a a" + kDefaults +
      "b a\n"
      "<F1> <snap help1.png> <Enter> <snap help2.png> <Bksp> <Esc>\n"
      "<snap selection.png> <F7> <Tab> x x x <Esc>\n");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* f : {"title.png", "help.png", "help1.png", "help2.png", "selection.png"}) {
    PngImage s = readPng(r.dir + "/" + f);
    EXPECT_TRUE(s.ok) << f;
    EXPECT_EQ(s.width, 640) << f;
    EXPECT_EQ(s.height, 480) << f;
  }
  GifImage g = readGif(r.dir + "/zorpin01.gif");
  ASSERT_TRUE(g.ok) << g.error;
  expectPicture(g, example(320, 200, zx::render::Coloring::circle, false), 3);
}

TEST(Program, ScriptEndingWhileWaitingEndsTheRun) {
  RunResult r = runZorpinex("x");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "zorpinex: key script ended\n");
  // Cycling with no key for it: ten virtual minutes, then the same end.
  RunResult c = runZorpinex(kStart + "a a" + kDefaults + "a a <Enter> x");
  EXPECT_EQ(c.status, 3);
  EXPECT_EQ(c.err, "zorpinex: key script ended\n");
}

}  // namespace
}  // namespace zxtest
