// SPDX-License-Identifier: MIT
// 256-colour pixels: mode 13h directly, the VESA modes through the banked
// window with its cache.
#include "display/pixels.h"

#include <string>
#include <vector>

#include "params/params.h"
#include "platform/bios.h"
#include "display/modes.h"
#include "tests/support/pcfixture.h"

namespace {

class PixelsTest : public zxtest::PcTest {
 protected:
  void picture(int m, const char* adapter = "svga") {
    boot(adapter);
    zx::initvesa();
    zx::mode = m;
    zx::setmode(m);
  }
  uint64_t movesA() { return pc().vga().windowMoves(0); }
  uint64_t movesB() { return pc().vga().windowMoves(1); }
  const std::vector<uint8_t>& fb() { return pc().vga().framebuffer(); }
};

TEST_F(PixelsTest, BankArithmetic) {
  picture(0x103);  // 64 KB window, 4 KB granularity
  zx::vesaplot(736, 81, 200);  // offset 65,536: bank 1, position 16
  EXPECT_EQ(zx::activebank, 1);
  EXPECT_EQ(pc().vga().windowPosition(0), 16u);
  EXPECT_EQ(fb()[65536], 200);
  zx::setmode(0x107);
  zx::vesaplot(320, 781, 9);  // 1,000,000: bank 15, offset 16,960, position 240
  EXPECT_EQ(zx::activebank, 15);
  EXPECT_EQ(pc().vga().windowPosition(0), 240u);
  EXPECT_EQ(fb()[1000000], 9);
  EXPECT_EQ(fb()[15 * 65536 + 16960], 9);
}

TEST_F(PixelsTest, TheWindowMovesOnlyWhenTheBankChanges) {
  picture(0x101);
  for (int i = 0; i < 640; ++i) zx::plot(i, 0, 1);
  EXPECT_EQ(movesA(), 1u);
  for (int i = 0; i < 640; ++i) zx::plot(i, 102, 2);  // crosses into bank 1 at column 256
  EXPECT_EQ(movesA(), 2u);
  // Bank 1 is cached, so window B is not moved: it still shows bank 0,
  // and the load finds row 0's colour at the same offset ...
  EXPECT_EQ(zx::getpixel(300, 102), 1);
  EXPECT_EQ(movesB(), 0u);
  zx::activebank = -1;
  EXPECT_EQ(zx::getpixel(300, 102), 2);  // ... until the cache is reset
  EXPECT_EQ(movesB(), 1u);
  EXPECT_EQ(zx::getpixel(255, 102), 2);  // bank 0 again: window B follows
  EXPECT_EQ(movesB(), 2u);
}

TEST_F(PixelsTest, CacheSharedByBothWindowsCanReadAStaleBank) {
  picture(0x101);
  zx::plot(0, 0, 5);      // bank 0 through window A
  zx::plot(0, 200, 6);    // bank 1 (offset 128,000)
  // Window B still shows bank 0, but the cache says bank 1 is mapped: the
  // load reads bank 0 at the same offset.
  const long offset = 128000 - 65536;
  EXPECT_EQ(zx::getpixel(0, 200), fb()[offset]);
  zx::activebank = -1;
  EXPECT_EQ(zx::getpixel(0, 200), 6);
  EXPECT_EQ(zx::getpixel(0, 0), 5);
}

TEST_F(PixelsTest, SingleWindowAdaptersReadWrongValuesButTheBiosReadsRight) {
  picture(0x101, "svga-single-window");
  zx::plot(10, 150, 77);  // bank 1
  zx::plot(10, 300, 88);  // bank 2, window A left there
  zx::activebank = -1;
  // Window B cannot be moved: the load sees bank 2 at pixel (10, 150)'s
  // offset inside bank 1.
  EXPECT_EQ(zx::getpixel(10, 150), fb()[2 * 65536 + (150 * 640 + 10 - 65536)]);
  EXPECT_NE(zx::getpixel(10, 150), 77);
  EXPECT_EQ(zx::getpixelb(10, 150), 77);
  EXPECT_EQ(zx::getpixelb(10, 300), 88);
}

TEST_F(PixelsTest, ClsCrossingRows) {
  const struct {
    int mode, movesA;
    std::vector<int> crossing;  // rows filled pixel by pixel
  } cases[] = {
      // Rows 0 and 102..409 cross; row 0 starts bank 0.
      {0x101, 1 + 2 + 1 + 1 + 1, {102, 204, 307, 409}},
      // Every 64th row starts a bank; none crosses.
      {0x105, 12, {}},
      {0x107, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    picture(c.mode);
    const uint64_t before = movesA();
    zx::cls(120);
    const size_t size = size_t(zx::xres) * zx::yres;
    for (size_t k = 0; k < size; ++k) ASSERT_EQ(fb()[k], 120) << k;
    for (size_t k = size; k < fb().size(); ++k) ASSERT_EQ(fb()[k], 0) << k;
    if (c.movesA) {
      EXPECT_EQ(movesA() - before, uint64_t(c.movesA));
    }
    EXPECT_EQ(zx::activebank, -1);
  }
  // 1280 x 1024: 16 rows of 1024 cross, each costing one or two moves.
  picture(0x107);
  zx::cls(3);
  int crossing = 0;
  for (int j = 0; j < 1024; ++j) {
    const long first = zx::screentable[j] >> 16, last = (zx::screentable[j] + 1279) >> 16;
    crossing += first != last;
  }
  EXPECT_EQ(crossing, 16);
}

TEST_F(PixelsTest, RowEndingAtABankBoundaryIsOneFill) {
  picture(0x105);
  zx::cls(1);
  // Rows 0, 64, 128 ... start banks 0, 1, 2 ...; after cls the next plot
  // positions window A even for bank 0.
  const uint64_t before = movesA();
  zx::vesaplot(0, 0, 4);
  EXPECT_EQ(movesA(), before + 1);
  EXPECT_EQ(fb()[64 * 1024 - 1], 1);
  EXPECT_EQ(fb()[64 * 1024], 1);
}

TEST_F(PixelsTest, Mode13NeverNeedsTheExtension) {
  picture(0x13, "vga");
  zx::cls(7);
  zx::plot(319, 199, 300);  // low 8 bits
  EXPECT_EQ(zx::getpixel(319, 199), 44);
  EXPECT_EQ(zx::getpixel(0, 0), 7);
  EXPECT_EQ(zx::getpixelb(319, 199), 44);
  EXPECT_EQ(movesA() + movesB(), 0u);
  EXPECT_EQ(pc().vga().linear()[64000], 0);  // cls stops at the picture
}

TEST_F(PixelsTest, ClsbBlanksTheTextScreen) {
  zx::setmode(3);
  pc().setTextCell(40, 12, 'x', 0x4F);
  pc().setCursor(3, 4);
  zx::clsb(0);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) ASSERT_EQ(pc().textAttr(c, r), 0);
  EXPECT_EQ(pc().textChar(40, 12), ' ');
  EXPECT_EQ(pc().cursorCol(), 3);
}

TEST_F(PixelsTest, RowsOutsideTheTableAreHarmless) {
  picture(0x101);
  zx::plot(0, -1, 1);
  zx::plot(0, 5000, 1);
  EXPECT_EQ(zx::getpixel(0, 1024), 0);
  for (uint8_t b : fb()) ASSERT_EQ(b, 0);
}

// A column written in runs leaves exactly what plotting it pixel by pixel
// leaves: the same bytes, the same window moves and position, the same
// cached bank, on windows of every size and granularity, whatever bank
// was cached before, and with rows beyond the table dropped alike.
TEST_F(PixelsTest, ColumnInRunsEqualsPlotByPlot) {
  struct After {
    std::vector<uint8_t> bytes;
    uint64_t moves;
    uint32_t position;
    int activebank;
  };
  auto draw = [&](const char* adapter, int m, bool runs) {
    picture(m, adapter);
    std::vector<uint8_t> colours(size_t(zx::yres) + 12);
    for (int col : {0, 1, zx::xres / 2 + 3, zx::xres - 1}) {
      for (size_t k = 0; k < colours.size(); ++k) colours[k] = uint8_t(k * 7 + size_t(col));
      zx::activebank = col == 1 ? 0 : -1;  // a stale cache, then none
      const int bottom = col == 1 ? zx::yres + 5 : zx::yres - 1;
      const int n = col == 1 ? int(colours.size()) : zx::yres;
      if (runs) {
        zx::plotcolumn(col, bottom, colours.data(), n);
      } else {
        for (int k = 0; k < n; ++k) zx::plot(col, bottom - k, colours[size_t(k)]);
      }
    }
    return After{m == 0x13 ? pc().vga().linear() : fb(), movesA(), pc().vga().windowPosition(0), zx::activebank};
  };
  const struct {
    const char* adapter;
    std::vector<int> modes;
  } kAdapters[] = {
      {"svga", {0x13, 0x101, 0x103, 0x105, 0x107}},
      {"svga-gran64", {0x101, 0x107}},
      {"svga-win4k", {0x101, 0x103, 0x107}},
      {"svga-win16k", {0x105}},
      {"vga", {0x13}},
  };
  for (const auto& a : kAdapters)
    for (int m : a.modes) {
      const After plotted = draw(a.adapter, m, false);
      const After inruns = draw(a.adapter, m, true);
      EXPECT_TRUE(plotted.bytes == inruns.bytes) << a.adapter << " mode " << std::hex << m;
      EXPECT_EQ(plotted.moves, inruns.moves) << a.adapter << " mode " << std::hex << m;
      EXPECT_EQ(plotted.position, inruns.position) << a.adapter << " mode " << std::hex << m;
      EXPECT_EQ(plotted.activebank, inruns.activebank) << a.adapter << " mode " << std::hex << m;
    }
}

}  // namespace

// What a whole row read back gives and does to the windows: the save reads
// rows, and each must be the pixels getpixel reads one by one, from the
// same banks, moving window B at the same places (a stale bank included).
TEST_F(PixelsTest, ARowReadsAsItsPixelsOneByOne) {
  struct Read {
    std::vector<uint8_t> pixels;
    uint64_t movesB;
    int activebank;
  };
  auto readback = [&](int m, const char* adapter, int startbank, bool rows) {
    picture(m, adapter);
    for (int j = 0; j < zx::yres; ++j)
      for (int i = 0; i < zx::xres; ++i) zx::plot(i, j, (i * 7 + j * 13) & 255);
    zx::activebank = startbank;
    const uint64_t before = movesB();
    Read r;
    r.pixels.resize(size_t(zx::xres) * size_t(zx::yres + 2));
    // One row beyond each end of the row table reads as 0s.
    for (int j = -1; j <= zx::yres; ++j) {
      uint8_t* row = r.pixels.data() + size_t(j + 1) * size_t(zx::xres);
      if (rows) {
        zx::getpixelrow(j, zx::xres, row);
      } else {
        for (int i = 0; i < zx::xres; ++i) row[i] = uint8_t(zx::getpixel(i, j));
      }
    }
    r.movesB = movesB() - before;
    r.activebank = zx::activebank;
    return r;
  };
  const struct {
    int mode;
    const char* adapter;
    int startbank;
  } cases[] = {
      {0x13, "vga", -1},          {0x101, "svga", -1},         {0x101, "svga", 3},
      {0x103, "svga", -1},        {0x105, "svga", -1},         {0x107, "svga", 0},
      {0x101, "svga-single-window", -1}, {0x105, "svga-1mb", -1}, {0x103, "svga-gran64", -1},
      {0x101, "svga-win4k", -1},  {0x107, "svga-win16k", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.adapter) + " mode " + std::to_string(c.mode) + " bank " + std::to_string(c.startbank));
    const Read one = readback(c.mode, c.adapter, c.startbank, false);
    const Read whole = readback(c.mode, c.adapter, c.startbank, true);
    EXPECT_TRUE(one.pixels == whole.pixels);
    EXPECT_EQ(one.movesB, whole.movesB);
    EXPECT_EQ(one.activebank, whole.activebank);
  }
}
