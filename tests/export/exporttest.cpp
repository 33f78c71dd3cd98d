// SPDX-License-Identifier: MIT
#include "exporttest.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "params/params.h"
#include "display/modes.h"
#include "export/gif.h"
#include "export/save.h"
#include "pc/machine.h"
#include "tests/support/gifcheck.h"
#include "tests/support/runbinary.h"

namespace zxtest {

// Gives each export test a scratch working directory and a virtual PC whose screen and palette it
// can set and read directly, so a saved file can be compared with what was shown. Saves use
// relative names, hence the change of directory, and the zx globals are reset because they outlive
// a test. Call enter first: the picture helpers take their size from xres and yres, and the text
// helpers depend on the mode.
void ExportTest::SetUp() {
  PcTest::SetUp();
  char buf[4096];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  home_ = buf;
  dir_ = makeScratchDir();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  zx::saveflag = 0;
  std::strcpy(zx::gifname, "zorpin01.gif");
}

void ExportTest::TearDown() {
  if (chdir(home_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << home_;
  std::error_code ec;
  // Restores the owner's rights in case a test took them away, since the removal needs them; with
  // ec, failures here do not throw.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(dir_, ec);
  PcTest::TearDown();
}

void ExportTest::enter(int mode) {
  // Mode 13h is plain VGA and needs no VESA probe.
  if (mode != 0x13) {
    ASSERT_EQ(zx::initvesa(), 1);
  }
  zx::mode = mode;
  zx::setmode(mode);
}

std::vector<uint8_t> ExportTest::screen() {
  std::vector<uint8_t> s(size_t(zx::xres) * size_t(zx::yres));
  for (int y = 0; y < zx::yres; ++y)
    for (int x = 0; x < zx::xres; ++x) s[size_t(y) * size_t(zx::xres) + size_t(x)] = pc().vga().readPixel(x, y);
  return s;
}

// The vector must hold at least xres * yres pixels, row after row.
void ExportTest::fill(const std::vector<uint8_t>& pixels) {
  for (int y = 0; y < zx::yres; ++y)
    for (int x = 0; x < zx::xres; ++x) pc().vga().writePixel(x, y, pixels[size_t(y) * size_t(zx::xres) + size_t(x)]);
}

void ExportTest::loadPalette(uint32_t seed) {
  Lcg g{seed};
  for (int i = 0; i < 256; ++i)
    pc().vga().dac().set(i, uint8_t(g.next() % 64), uint8_t(g.next() % 64), uint8_t(g.next() % 64));
  // Full white has the largest possible component sum, 189, so messageColor finds a white entry
  // whatever the seed.
  pc().vga().dac().set(255, 63, 63, 63);
}

std::vector<uint8_t> ExportTest::dacTimes4() {
  std::vector<uint8_t> t;
  // Components are at most 63, and 63 * 4 = 252 still fits a byte.
  for (int i = 0; i < 256; ++i)
    for (uint8_t c : pc().vga().dac().get(i)) t.push_back(uint8_t(c * 4));
  return t;
}

void ExportTest::save() {
  // The key is queued beforehand because the save waits for one at its end.
  host.addKey(0x1C0D);
  zx::save2gif();
}

void ExportTest::save(long limit, std::pmr::memory_resource* heap) {
  host.addKey(0x1C0D);
  zx::savewith([&](zx::gif::Sink& file) {
    // A negative limit becomes LONG_MAX, in effect no limit.
    LimitSink out(file, limit < 0 ? LONG_MAX : limit);
    return zx::writegif(out, zx::xres, zx::yres, zx::xres, zx::yres, heap);
  });
}

void ExportTest::expectChime(size_t first) {
  // Stops before the loop could index past the recorded events.
  ASSERT_GE(host.events.size(), first + 5);
  const char* want[] = {"sound 220", "sound 277", "sound 329", "sound 440", "nosound"};
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(host.events[first + k].what, want[k]) << k;
    // Times count from the first note, so the speaker goes off at 400 ms.
    EXPECT_EQ(host.events[first + k].ms - host.events[first].ms, 100 * k) << k;
  }
}

std::string ExportTest::cells(int col, int row, int len, int fore) {
  return readCells(pc(), col, row, len, fore, 0, zx::mode == 0x13 ? 8 : 16);
}

int ExportTest::messageColor() {
  if (zx::mode == 0x13) return pc().settings().consoleColor & 0x0F;  // standard output draws in it
  int best = 0, sum = 0;
  for (int i = 0; i < 256; ++i) {
    auto c = pc().vga().dac().get(i);
    // The strict comparison keeps the lowest index among equally bright entries.
    if (c[0] + c[1] + c[2] > sum) sum = c[0] + c[1] + c[2], best = i;
  }
  return best;
}

std::string firstDifference(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got, int width) {
  if (want.size() != got.size())
    return "sizes " + std::to_string(want.size()) + " and " + std::to_string(got.size());
  // The index is turned back into a position: at width 320, index 650 is reported as (10, 2).
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] != got[i])
      return "first at (" + std::to_string(i % size_t(width)) + ", " + std::to_string(i / size_t(width)) +
             "): want " + std::to_string(want[i]) + ", got " + std::to_string(got[i]);
  return "none";
}

}  // namespace zxtest
