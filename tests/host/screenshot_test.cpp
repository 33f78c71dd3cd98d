// SPDX-License-Identifier: MIT
// The window's screenshot files: numbering, the pixel shape viewers are
// told, the 4:3 resampled picture, and what a failed write leaves (nothing).
#include "host/screenshot.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "images.h"
#include "runbinary.h"

namespace {

// A directory iterator gives no set order, so the names are sorted to make the result repeatable.
std::vector<std::string> names(const std::string& dir) {
  std::vector<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n.push_back(e.path().filename());
  std::sort(n.begin(), n.end());
  return n;
}

// Row by row, each pixel is a 24-bit value worked out from its place, so swapped or shifted pixels
// show up in a comparison. At x = 1, y = 2 it is 7 + 262 = 269.
pc::RgbImage picture(int w, int h) {
  pc::RgbImage img;
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.pixels.push_back(uint32_t(x * 7 + y * 131) & 0xFFFFFF);
  return img;
}

// Numbers are compared by value, not by their padding: 07 and 3 give 8. A name counts only if it
// is the prefix, digits and .png with nothing else; the ten-digit number is passed over too, so
// the last list starts again at 1.
TEST(ScreenshotTest, TheNextNumberFollowsTheHighestPresent) {
  const struct {
    std::vector<std::string> present;
    long next;
  } cases[] = {
      {{}, 1},
      {{"zorpinex-001.png", "zorpinex-002.png"}, 3},
      {{"zorpinex-001.png", "zorpinex-005.png"}, 6},  // the gap stays a gap
      {{"zorpinex-9999.png"}, 10000},
      {{"zorpinex-07.png", "zorpinex-3.png"}, 8},
      {{"zorpinex-01a.png", "zorpinex-.png", "zorpinex-004.png.part", "other-009.png",
        "zorpinex-1234567890.png", "zorpinex-004.gif", "."},
       1},
  };
  for (const auto& c : cases) EXPECT_EQ(host::nextScreenshotNumber(c.present), c.next) << c.next;
  EXPECT_EQ(host::screenshotName(7), "zorpinex-007.png");
  EXPECT_EQ(host::screenshotName(12345), "zorpinex-12345.png");
}

// For a w by h screen filling a 4:3 area the shape is 3w : 4h in lowest terms. 720x400 gives 2160
// : 1600, which is 27 : 20.
TEST(ScreenshotTest, PixelShapeOfEachScreenShownAt4To3) {
  const struct {
    int w, h;
    uint32_t x, y;
  } cases[] = {{640, 480, 1, 1}, {320, 200, 6, 5}, {720, 400, 27, 20}, {640, 400, 6, 5}, {1280, 1024, 15, 16}};
  for (const auto& c : cases) {
    const host::PixelAspect a = host::displayAspect(c.w, c.h);
    EXPECT_EQ(a.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(a.y, c.y) << c.w << "x" << c.h;
  }
}

TEST(ScreenshotTest, TheCorrectedPictureIs4To3WithExactAreaAverages) {
  // One side is kept and the other grows to reach 4:3. 320x200 gains rows, 320 * 3 / 4 = 240;
  // 1280x1024 is too narrow and gains columns, 1024 * 4 / 3 = 1365 after rounding.
  const struct {
    int w, h, outW, outH;
  } sizes[] = {{320, 200, 320, 240}, {720, 400, 720, 540}, {640, 480, 640, 480}, {1280, 1024, 1365, 1024}};
  for (const auto& s : sizes) {
    const pc::RgbImage out = host::aspectCorrected(picture(s.w, s.h));
    EXPECT_EQ(out.width, s.outW) << s.w << "x" << s.h;
    EXPECT_EQ(out.height, s.outH) << s.w << "x" << s.h;
  }
  // Five rows become six: each new row is the share of the old ones it covers.
  pc::RgbImage ramp;
  ramp.width = 8;
  ramp.height = 5;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x) ramp.pixels.push_back(uint32_t(y * 50) * 0x010101u);
  // Each new row covers 5/6 of an old one. New row 1 takes 1/6 from the old row 0 (grey 0) and 4/6
  // from the old row 1 (grey 50), so it is (0 + 4 * 50) / 5 = 40.
  const pc::RgbImage out = host::aspectCorrected(ramp);
  ASSERT_EQ(out.width, 8);
  ASSERT_EQ(out.height, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out.pixels[size_t(y * 8 + x)], uint32_t(y * 40) * 0x010101u) << y;
  // A picture already 4:3 comes back as it is.
  const pc::RgbImage same = picture(64, 48);
  EXPECT_EQ(host::aspectCorrected(same).pixels, same.pixels);
}

TEST(ScreenshotTest, WritesTheNextNumberWithItsPixelShape) {
  const std::string dir = zxtest::makeScratchDir();
  std::ofstream(dir + "/zorpinex-003.png") << "older";
  const pc::RgbImage img = picture(320, 200);
  // The order matters: the second write finds the first one's 004 in the directory and so takes
  // 005.
  for (bool corrected : {false, true}) {
    const host::ScreenshotResult r = host::writeScreenshot({dir, corrected}, img);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.path, dir + "/zorpinex-00" + (corrected ? "5" : "4") + ".png");
    const zxtest::PngImage png = zxtest::readPng(r.path);
    ASSERT_TRUE(png.ok);
    EXPECT_TRUE(png.physUnitless);
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, corrected ? 240 : 200);
    // The plain file keeps its 200 rows and tells viewers 6:5; the corrected one already has the
    // shape in its 240 rows, so its pixels are square.
    EXPECT_EQ(png.physX, corrected ? 1u : 6u);
    EXPECT_EQ(png.physY, corrected ? 1u : 5u);
    if (!corrected) {
      EXPECT_EQ(png.rgb, img.pixels);
    }
  }
  EXPECT_EQ(zxtest::readFile(dir + "/zorpinex-003.png"), "older");
  std::filesystem::remove_all(dir);
}

// A write that fails after the file was made (here a file-size limit, as a
// full disk): the file goes again, the reason is the one line, and no
// further name is tried.
TEST(ScreenshotTest, AFailedWriteLeavesNothingAndSaysWhy) {
  const std::string dir = zxtest::makeScratchDir();
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  // The size limit holds for a whole process, so it is set in a child, where it cannot cut short
  // the files of the test run itself. The limit does not apply to pipes, so the message still gets
  // back.
  const pid_t pid = fork();
  if (pid == 0) {
    // By default this signal ends the process. Ignored, it lets the write fail with EFBIG, whose
    // text is "File too large".
    signal(SIGXFSZ, SIG_IGN);
    const rlimit rl{100, 100};
    setrlimit(RLIMIT_FSIZE, &rl);
    const std::string err = host::writeScreenshot({dir, false}, picture(640, 480)).error;
    if (write(pipefd[1], err.data(), err.size()) < 0) _exit(2);
    // Leaves without running the exit handlers or flushing the stdio buffers that fork copied from
    // the parent.
    _exit(0);
  }
  // While the parent holds this end open, read never reports the end of the data and the loop
  // below would hang once the child is gone.
  close(pipefd[1]);
  std::string err;
  char buf[512];
  for (ssize_t n; (n = read(pipefd[0], buf, sizeof buf)) > 0;) err.append(buf, size_t(n));
  close(pipefd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_EQ(err, "cannot write " + dir + "/zorpinex-001.png: File too large");
  EXPECT_TRUE(names(dir).empty());
  std::filesystem::remove_all(dir);

  // A directory that is not there.
  EXPECT_NE(host::writeScreenshot({"/nonexistent/shots", false}, picture(4, 3)).error.find("No such file"),
            std::string::npos);
}

}  // namespace
