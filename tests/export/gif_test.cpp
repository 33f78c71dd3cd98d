// SPDX-License-Identifier: MIT
// The save's GIF: files decoded by giflib (and walked code by code by a
// plain LZW decoder) against the screen and the colour registers they came
// from, the stripes, and what a full disk or a full heap leave behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "params/params.h"
#include "display/modes.h"
#include "display/pixels.h"
#include "export/gif.h"
#include "export/save.h"
#include "exporttest.h"
#include "gifcheck.h"

namespace {

using zxtest::Code;
using zxtest::CodeStream;
using zxtest::GifPicture;

// Flat areas, bands, gradients and noisy patches, as rendered pictures have.
std::vector<uint8_t> busyPicture(int w, int h, uint32_t seed) {
  zxtest::Lcg g{seed};
  std::vector<uint8_t> p(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int v;
      switch ((x / 96 + y / 80) % 4) {
        case 0: v = int(g.next()); break;
        case 1: v = 120; break;
        case 2: v = (x + 2 * y) / 9; break;
        default: v = (x * x + y * y) >> 10; break;
      }
      p[size_t(y) * size_t(w) + size_t(x)] = uint8_t(v);
    }
  return p;
}

class Gif : public zxtest::ExportTest {
 protected:
  std::vector<uint8_t> bytes(const char* name = "zorpin01.gif") { return zxtest::fileBytes(name); }
};

struct ModeCase {
  int mode;
  int stripe;  // width of each progress stripe
};

class GifModes : public Gif, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(GifModes, FileHoldsTheScreenAndTheColourRegisters) {
  const ModeCase mc = GetParam();
  enter(mc.mode);
  const int w = zx::xres, h = zx::yres;
  fill(busyPicture(w, h, uint32_t(mc.mode)));
  loadPalette(uint32_t(mc.mode) * 7);
  const std::vector<uint8_t> before = screen(), table = dacTimes4();
  const int fore = messageColor();

  save();
  EXPECT_EQ(zx::saveflag, 1);
  EXPECT_EQ(host.keysLeft(), 0u) << "one key awaited at the end";
  expectChime();

  const GifPicture gif = zxtest::decodeGif("zorpin01.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.width, w);
  EXPECT_EQ(gif.height, h);
  EXPECT_EQ(gif.images, 1);
  EXPECT_EQ(gif.imageWidth, w);
  EXPECT_EQ(gif.imageHeight, h);
  EXPECT_FALSE(gif.interlaced);
  EXPECT_EQ(gif.colors, 256);
  EXPECT_TRUE(gif.palette == table) << "colour table is not the registers times 4";
  EXPECT_TRUE(gif.pixels == before) << zxtest::firstDifference(before, gif.pixels, w);

  const std::vector<uint8_t> f = bytes();
  ASSERT_GT(f.size(), 800u);
  const std::vector<uint8_t> head = {'G', 'I', 'F', '8', '7', 'a', uint8_t(w), uint8_t(w >> 8),
                                     uint8_t(h), uint8_t(h >> 8), 0xF7, 0, 0};
  EXPECT_TRUE(std::vector<uint8_t>(f.begin(), f.begin() + 13) == head);
  EXPECT_TRUE(std::vector<uint8_t>(f.begin() + 13, f.begin() + 781) == table);
  const std::vector<uint8_t> desc = {',', 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0, 8};
  EXPECT_TRUE(std::vector<uint8_t>(f.begin() + 781, f.begin() + 792) == desc);
  EXPECT_EQ(f[793], 0x00) << "the first code is the clear code, 256 in 9 bits";
  EXPECT_EQ(f[794] & 1, 1);

  const CodeStream cs = zxtest::readCodes(f);
  ASSERT_EQ(cs.error, "");
  EXPECT_EQ(cs.codes.front().value, 256);
  EXPECT_EQ(cs.codes.front().width, 9);
  EXPECT_EQ(cs.codes.back().value, 257);
  EXPECT_TRUE(cs.pixels == before);
  for (size_t b = 0; b + 1 < cs.blocks.size(); ++b)
    ASSERT_TRUE(cs.blocks[b] == 251 || cs.blocks[b] == 252) << "sub-block " << b << ": " << cs.blocks[b];
  EXPECT_GE(cs.blocks.back(), 1);
  EXPECT_LE(cs.blocks.back(), 253);
  int longest = 0;
  for (const Code& c : cs.codes) longest = std::max(longest, c.length);
  EXPECT_LE(longest, 96);
  ASSERT_EQ(cs.end + 1, f.size()) << "terminator, then only the trailer";
  EXPECT_EQ(f[f.size() - 2], 0);
  EXPECT_EQ(f.back(), ';');

  // The stripes: (3 + row / 4) mod 256 at both edges, the rest untouched
  // but for the message box (cells 5..36 of rows 13..16).
  const int cellh = mc.mode == 0x13 ? 8 : 16;
  const std::vector<uint8_t> after = screen();
  for (int y = 0; y < h; ++y) {
    const uint8_t bar = uint8_t(3 + y / 4);
    for (int i = 0; i < mc.stripe; ++i) {
      ASSERT_EQ(after[size_t(y) * size_t(w) + size_t(i)], bar) << "row " << y << " column " << i;
      ASSERT_EQ(after[size_t(y) * size_t(w) + size_t(w - 1 - i)], bar) << "row " << y;
    }
    for (int x = mc.stripe; x < w - mc.stripe; ++x) {
      if (y >= 12 * cellh && y < 16 * cellh && x >= 32 && x < 36 * 8) continue;
      ASSERT_EQ(after[size_t(y) * size_t(w) + size_t(x)], before[size_t(y) * size_t(w) + size_t(x)])
          << "(" << x << ", " << y << ")";
    }
  }
  if (mc.mode == 0x13) {
    EXPECT_EQ(after[199 * 320 + 0], 52);
    EXPECT_EQ(after[199 * 320 + 1], 52);
    EXPECT_EQ(after[199 * 320 + 318], 52);
  }

  EXPECT_EQ(cells(5, 13, 32, fore), std::string(32, ' '));
  EXPECT_EQ(cells(5, 14, 32, fore), "  Image saved as zorpin01.gif;  ");
  EXPECT_EQ(cells(5, 15, 32, fore), "  Limit: 9 zorpin0X.gif files.  ");
  EXPECT_EQ(cells(5, 16, 32, fore), std::string(32, ' '));
}

INSTANTIATE_TEST_SUITE_P(Modes, GifModes,
                         ::testing::Values(ModeCase{0x13, 2}, ModeCase{0x101, 3}, ModeCase{0x103, 3},
                                           ModeCase{0x105, 4}, ModeCase{0x107, 5}),
                         [](const auto& param) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Mode%Xh", param.param.mode);
                           return std::string(name);
                         });

TEST_F(Gif, OneColourGrowsStringsToNinetySixPixels) {
  enter(0x13);
  zx::cls(77);
  save();
  ASSERT_EQ(zx::saveflag, 1);
  const GifPicture gif = zxtest::decodeGif("zorpin01.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_TRUE(gif.pixels == std::vector<uint8_t>(64000, 77));

  const CodeStream cs = zxtest::readCodes(bytes());
  ASSERT_EQ(cs.error, "");
  // Clear, 96 codes of 1..96 pixels, then the 96-pixel string over and
  // over: its 97-pixel extension is stored, so it is never emitted, yet
  // every code uses up a code number.
  ASSERT_GT(cs.codes.size(), 100u);
  for (size_t k = 1; k + 2 < cs.codes.size(); ++k) {
    const Code& c = cs.codes[k];
    ASSERT_NE(c.value, 256) << "no reset in 64000 pixels of one colour";
    if (k <= 96) {
      ASSERT_EQ(c.length, int(k)) << k;
      ASSERT_EQ(c.value, k == 1 ? 77 : int(256 + k)) << k;
    } else {
      ASSERT_EQ(c.value, 352) << k;
    }
  }
  EXPECT_EQ(cs.codes[cs.codes.size() - 2].length, (64000 - 96 * 97 / 2) % 96);
}

TEST_F(Gif, ResetOnTheLastPixel) {
  // One colour: code 3837 after a clear (string 4094) falls on pixel
  // 4656 + 3741 * 96 + 1 = 363,793 = 779 x 467.
  enter(0x103);
  zx::cls(200);
  host.setKeys({0x1C0D});
  zx::savewith([](zx::gif::Sink& out) { return zx::writegif(out, zx::xres, zx::yres, 779, 467); });
  ASSERT_EQ(zx::saveflag, 1);
  const GifPicture gif = zxtest::decodeGif("zorpin01.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.imageWidth, 779);
  EXPECT_EQ(gif.imageHeight, 467);
  EXPECT_TRUE(gif.pixels == std::vector<uint8_t>(779 * 467, 200));

  const CodeStream cs = zxtest::readCodes(bytes());
  ASSERT_EQ(cs.error, "");
  ASSERT_GE(cs.codes.size(), 4u);
  const Code* last = &cs.codes[cs.codes.size() - 4];
  EXPECT_EQ(last[0].length, 96);
  EXPECT_EQ(last[1].value, 200) << "the last pixel's one-pixel code";
  EXPECT_EQ(last[1].width, 12);
  EXPECT_EQ(last[2].value, 256);
  EXPECT_EQ(last[2].width, 12);
  EXPECT_EQ(last[2].sinceClear, 3839);
  EXPECT_EQ(last[3].value, 257);
  EXPECT_EQ(last[3].width, 9);
  EXPECT_EQ(cs.pixels.size(), 779u * 467u);
}

// Noise first, then runs of three colours: the string store fills up right
// after the 1791st code of the first table and after the 767th of the third,
// where a decoder has just widened its codes to 12 and 11 bits.
std::vector<uint8_t> storeLimitPicture() {
  zxtest::Lcg g{13};
  std::vector<uint8_t> p;
  while (p.size() < 1200) p.push_back(uint8_t(g.next() % 256));
  while (p.size() < 64000) {
    const uint8_t c = uint8_t(g.next() % 3);
    for (uint32_t run = 1 + g.next() % 50; run > 0 && p.size() < 64000; --run) p.push_back(c);
  }
  return p;
}

TEST_F(Gif, StoreLimitResetWhereADecoderWidens) {
  enter(0x13);
  fill(storeLimitPicture());
  const std::vector<uint8_t> before = screen();
  save();
  ASSERT_EQ(zx::saveflag, 1);
  const GifPicture gif = zxtest::decodeGif("zorpin01.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_TRUE(gif.pixels == before) << zxtest::firstDifference(before, gif.pixels, 320);

  const CodeStream cs = zxtest::readCodes(bytes());
  ASSERT_EQ(cs.error, "");
  EXPECT_TRUE(cs.pixels == before);
  std::vector<std::pair<int, int>> clears;  // codes before it, width
  for (const Code& c : cs.codes)
    if (c.value == 256) clears.push_back({c.sinceClear - 1, c.width});
  ASSERT_GE(clears.size(), 4u);
  EXPECT_EQ(clears[1], std::make_pair(1791, 12));
  EXPECT_EQ(clears[3], std::make_pair(767, 11));
}

TEST_F(Gif, PaletteIsReadAtSaveTime) {
  enter(0x13);
  fill(busyPicture(320, 200, 5));
  loadPalette(3);
  // Rotate the registers, as colour cycling leaves them.
  std::vector<std::array<uint8_t, 3>> was;
  for (int i = 0; i < 256; ++i) was.push_back(pc().vga().dac().get(i));
  for (int i = 0; i < 256; ++i) pc().vga().dac().set(i, was[size_t((i + 1) % 256)][0],
                                                     was[size_t((i + 1) % 256)][1], was[size_t((i + 1) % 256)][2]);
  const std::vector<uint8_t> table = dacTimes4(), before = screen();
  save();
  const GifPicture gif = zxtest::decodeGif("zorpin01.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_TRUE(gif.palette == table);
  EXPECT_TRUE(gif.pixels == before);
  EXPECT_EQ(gif.palette[3 * 254], 252) << "63 becomes 252";
}

// A card without window B: loads see window A, which only writes move.
// Without the switch the writer reads the rows that cross into a new bank
// (102, 204, 307, 409 at 640 x 480) past the boundary from the bank before;
// the BIOS read path reads every pixel right.
TEST_F(Gif, SingleWindowCardNeedsTheBiosReadPath) {
  boot("svga-single-window");
  enter(0x101);
  fill(busyPicture(640, 480, 11));
  const std::vector<uint8_t> before = screen();

  zx::altgetpixel = 0;
  save();
  ASSERT_EQ(zx::saveflag, 1);
  // What the earlier rows showed when they were read again: the picture and
  // their stripes (3 pixels wide at 640).
  std::vector<uint8_t> shown = before;
  for (int y = 0; y < 480; ++y)
    for (int x : {0, 1, 2, 637, 638, 639}) shown[size_t(y * 640 + x)] = uint8_t(3 + y / 4);
  std::vector<uint8_t> want = before;
  for (long l = 0; l < 640L * 480L; ++l) {
    const long row = l / 640, rowstart = row * 640;
    const bool crossing = (rowstart >> 16) != ((rowstart + 639) >> 16);
    if (crossing && (l >> 16) != (rowstart >> 16)) want[size_t(l)] = shown[size_t(l - 65536)];
  }
  GifPicture gif = zxtest::decodeGif("zorpin01.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_FALSE(gif.pixels == before);
  EXPECT_TRUE(gif.pixels == want) << zxtest::firstDifference(want, gif.pixels, 640);

  zx::altgetpixel = 1;
  const std::vector<uint8_t> now = screen();
  save();
  ASSERT_EQ(zx::saveflag, 1);
  gif = zxtest::decodeGif("zorpin02.gif");
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_TRUE(gif.pixels == now) << zxtest::firstDifference(now, gif.pixels, 640);
}

TEST_F(Gif, MemoryRefusedLeavesHeaderTableAndTrailer) {
  enter(0x101);
  fill(busyPicture(640, 480, 2));
  const int fore = messageColor();
  const std::vector<uint8_t> before = screen(), table = dacTimes4();
  zxtest::FullHeap full;
  save(-1, &full);
  EXPECT_EQ(zx::saveflag, 4);
  EXPECT_EQ(host.keysLeft(), 0u);
  expectChime();
  const std::vector<uint8_t> f = bytes();
  ASSERT_EQ(f.size(), 782u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF87a");
  EXPECT_TRUE(std::vector<uint8_t>(f.begin() + 13, f.begin() + 781) == table);
  EXPECT_EQ(f.back(), ';');
  EXPECT_EQ(pc().vga().readPixel(0, 0), before[0]) << "no stripes";
  EXPECT_EQ(cells(5, 14, 32, fore), std::string(32, ' '));
  EXPECT_EQ(cells(5, 15, 32, fore), "  Not enough memory to save.    ");
}

// The file takes only so many bytes: wherever the write falls short, from
// the header to the trailer, the save says so, and what is there is the
// start of the right file.
TEST_F(Gif, ShortWriteAnywhereIsReported) {
  enter(0x101);
  const std::vector<uint8_t> picture = busyPicture(640, 480, 4);
  fill(picture);
  const int fore = messageColor();
  save();
  ASSERT_EQ(zx::saveflag, 1);
  const std::vector<uint8_t> good = bytes();
  ASSERT_EQ(::unlink("zorpin01.gif"), 0);
  const long n = long(good.size());
  for (long limit : {0L, 12L, 500L, 781L, 790L, 792L, 5000L, n - 2, n - 1}) {
    SCOPED_TRACE(limit);
    fill(picture);  // the last message is part of the screen
    save(limit);
    EXPECT_EQ(zx::saveflag, 5);
    EXPECT_EQ(cells(5, 15, 32, fore), "  Couldn't write to save file.  ");
    EXPECT_EQ(cells(5, 14, 32, fore), std::string(32, ' '));
    const std::vector<uint8_t> f = bytes();
    ASSERT_LE(long(f.size()), limit);
    if (!f.empty()) {
      EXPECT_TRUE(std::equal(f.begin(), f.end() - 1, good.begin()));
      if (long(f.size()) < limit) {
        EXPECT_EQ(f.back(), ';') << "the trailer follows what was written";
      } else {
        EXPECT_TRUE(f.back() == ';' || f.back() == good[f.size() - 1]);
      }
    }
    ASSERT_EQ(::unlink("zorpin01.gif"), 0);
  }
}

// A real short write: the file size limit of the process (with SIGXFSZ
// ignored the write just fails), in a child so the limit stays there. The
// last case only fails when the stream is closed.
TEST_F(Gif, FileSizeLimitIsReported) {
  enter(0x105);
  const std::vector<uint8_t> picture = busyPicture(1024, 768, 6);
  fill(picture);
  save();
  ASSERT_EQ(zx::saveflag, 1);
  const long n = long(bytes().size());
  ASSERT_EQ(::unlink("zorpin01.gif"), 0);
  for (long limit : {100L, 20000L, n - 1}) {
    SCOPED_TRACE(limit);
    fill(picture);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit rl{rlim_t(limit), rlim_t(limit)};
      std::signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(99);
      try {
        save();
      } catch (...) {
        _exit(98);
      }
      _exit(zx::saveflag);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 5);
    struct stat sb;
    ASSERT_EQ(::stat("zorpin01.gif", &sb), 0);
    EXPECT_LE(long(sb.st_size), limit);
    ASSERT_EQ(::unlink("zorpin01.gif"), 0);
  }
}

}  // namespace
