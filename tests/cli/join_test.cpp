// SPDX-License-Identifier: MIT
// Bands of one picture's rows (`zorpinex render --shard K/N` on a single
// picture) and `zorpinex join`, the real binary: the bands put together in
// any order are the file one run writes, byte for byte; bands that do not
// make one picture are refused before anything is written; a band found
// damaged while it is joined leaves no file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "cli/bandfile.h"
#include "cli/join.h"
#include "cli/pngfile.h"
#include "cli/sweep.h"
#include "clitest.h"

namespace {

using namespace clitest;
using zxtest::readFile;

const std::vector<std::string> kPicture = {"--size", "200x151", "--coloring", "circle", "--palette", "c",
                                           "--cycle", "5", "--iterations", "120", "--quiet"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// Bands 0 to n-1 of the picture in dir, as pattern names them; their names.
std::vector<std::string> renderbands(const std::string& dir, const std::vector<std::string>& picture, int n,
                                     const std::string& pattern) {
  std::vector<std::string> names;
  for (int k = 0; k < n; ++k) {
    const auto r = render(dir, with(picture, {"--shard", zx::cli::bandvalue(k, n), "-o", pattern}));
    EXPECT_EQ(r.status, 0) << r.err;
    names.push_back(zx::cli::framename(pattern, k));
  }
  return names;
}

TEST(JoinTest, BandsInAnyOrderJoinIntoTheFileOneRunWrites) {
  const std::string wholedir = zxtest::makeScratchDir();
  ASSERT_EQ(render(wholedir, with(kPicture, {"-o", "whole.png"})).status, 0);
  const std::string whole = readFile(wholedir + "/whole.png");
  const auto picture = zxtest::readIndexedPng(wholedir + "/whole.png");
  ASSERT_TRUE(picture.ok);
  // One band, a few, and one a row.
  for (int n : {1, 3, 7, 151}) {
    const std::string dir = zxtest::makeScratchDir();
    auto names = renderbands(dir, kPicture, n, "band-%03d.png");
    int top = 0;
    for (int k = 0; k < n; ++k) {
      // Each band is its rows of the picture, with its chunks and one more.
      const auto band = zxtest::readIndexedPng(dir + "/" + names[size_t(k)]);
      ASSERT_TRUE(band.ok) << names[size_t(k)];
      const int bottom = int((long long)(k + 1) * 151 / n);
      EXPECT_EQ(band.width, 200);
      ASSERT_EQ(band.height, bottom - top) << k << "/" << n;
      EXPECT_TRUE(std::equal(band.pixels.begin(), band.pixels.end(), picture.pixels.begin() + 200 * top))
          << k << "/" << n;
      EXPECT_EQ(band.palette, picture.palette);
      auto text = picture.text;
      text.emplace_back("band", std::to_string(k) + "/" + std::to_string(n));
      EXPECT_EQ(band.text, text) << k << "/" << n;
      top = bottom;
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(unsigned(n)));
    auto r = join(dir, with({"-o", "joined.png", "--quiet"}, names));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(readFile(dir + "/joined.png") == whole) << n << " bands";
    EXPECT_EQ(entries(dir).size(), size_t(n) + 1);  // the bands and the picture, nothing half done
  }
}

TEST(JoinTest, APictureOfManyDeflatedGroupsJoinsTheSameOnAnyThreads) {
  // About four groups of rows for the threads to deflate, bands that cut
  // through them, and bands and picture on different numbers of threads.
  const std::vector<std::string> picture = {"--size", "1000x803", "--iterations", "40", "--quiet"};
  const std::string wholedir = zxtest::makeScratchDir();
  ASSERT_EQ(render(wholedir, with(picture, {"--threads", "1", "-o", "whole.png"})).status, 0);
  const std::string whole = readFile(wholedir + "/whole.png");
  for (const std::string threads : {"3", "8"}) {
    const std::string dir = zxtest::makeScratchDir();
    const auto names = renderbands(dir, with(picture, {"--threads", threads}), 3, "band-%d.png");
    ASSERT_EQ(join(dir, with({"-o", "joined.png", "--quiet"}, names)).status, 0);
    EXPECT_TRUE(readFile(dir + "/joined.png") == whole) << threads << " threads";
    // And the picture's parameters read back make it again.
    ASSERT_EQ(render(dir, {"--from", "joined.png", "--threads", threads, "--quiet", "-o", "again.png"}).status, 0);
    EXPECT_TRUE(readFile(dir + "/again.png") == whole) << threads << " threads";
  }
}

TEST(JoinTest, BandFilesDecodeElsewhereAsTheirRowsWithTheirBandChunk) {
  int st = 0;
  shell("identify -version >/dev/null 2>&1", st);
  if (st != 0) GTEST_SKIP() << "ImageMagick's identify is not installed";
  const std::string dir = zxtest::makeScratchDir();
  ASSERT_EQ(render(dir, with(kPicture, {"-o", "whole.png"})).status, 0);
  renderbands(dir, kPicture, 7, "band-%d.png");
  for (int k = 0; k < 7; ++k) {
    const auto rows = zx::cli::bandrange(k, 7, 151);
    const std::string name = dir + "/band-" + std::to_string(k) + ".png";
    const std::string got = shell("identify -format '%w %h %[band] %[size] %#' '" + name + "'", st);
    ASSERT_EQ(st, 0) << got;
    // The same rows cut from the whole picture by ImageMagick.
    const std::string cut = shell("convert '" + dir + "/whole.png' -crop 200x" + std::to_string(rows.count) +
                                      "+0+" + std::to_string(rows.top) + " +repage -format '%#' info:",
                                  st);
    ASSERT_EQ(st, 0) << cut;
    EXPECT_EQ(got, "200 " + std::to_string(rows.count) + " " + std::to_string(k) + "/7 200x151 " + cut) << k;
  }
}

TEST(JoinTest, ABandIsWrittenAsAnyPictureIs) {
  const std::string dir = zxtest::makeScratchDir();
  std::ofstream(dir + "/b-1.png") << "keep";
  const auto band = with(kPicture, {"--frames", "1", "--shard", "1/2", "-o", "b-%d.png"});
  auto r = render(dir, band);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("b-1.png exists"), std::string::npos) << r.err;
  EXPECT_EQ(render(dir, with(band, {"--skip-existing"})).status, 0);
  EXPECT_EQ(readFile(dir + "/b-1.png"), "keep");
  EXPECT_EQ(render(dir, with(band, {"--force"})).status, 0);
  const auto png = zxtest::readIndexedPng(dir + "/b-1.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.height, 151 - 75);
  EXPECT_EQ(png.textOf("band"), "1/2");
  EXPECT_EQ(entries(dir), std::vector<std::string>{"b-1.png"});
}

// A file with these chunks and colours and the first rows of a band 200
// wide (width 200 or more, height at most its own), as a band gone wrong.
void writepng(const std::string& path, int width, int height, const zx::cli::TextChunks& text,
              const zx::cli::Colours& colours, const std::vector<uint8_t>& pixels) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  zx::cli::PngWriter w(f, path, width, height, colours, text);
  std::vector<uint8_t> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    std::copy_n(pixels.begin() + 200 * y, 200, row.begin());
    w.row(row.data());
  }
  w.finish();
  std::fclose(f);
}

TEST(JoinTest, BandsThatAreNotOnePictureAreRefusedInOneLine) {
  const std::string dir = zxtest::makeScratchDir();
  const auto a = renderbands(dir, kPicture, 3, "a-%d.png");
  renderbands(dir, with(kPicture, {"--h", "0.6"}), 3, "b-%d.png");
  renderbands(dir, kPicture, 4, "c-%d.png");
  ASSERT_EQ(render(dir, with(kPicture, {"--shard", "6/7", "-o", "d-%d.png"})).status, 0);
  ASSERT_EQ(render(dir, with(kPicture, {"-o", "whole.png"})).status, 0);
  std::ofstream(dir + "/text.png") << "not a picture";
  std::ofstream(dir + "/taken.png") << "mine";
  {
    const auto one = zxtest::readIndexedPng(dir + "/a-1.png");
    ASSERT_TRUE(one.ok);
    const zx::cli::Colours colours = zx::cli::cycledcolours(2, 4);
    auto relabelled = one.text;
    for (auto& [key, value] : relabelled)
      if (key == "band") value = "3/3";
    writepng(dir + "/short.png", 200, 10, one.text, colours, one.pixels);
    writepng(dir + "/wide.png", 201, 50, one.text, colours, one.pixels);
    writepng(dir + "/badband.png", 200, 50, relabelled, colours, one.pixels);
    writepng(dir + "/colours.png", 200, 50, one.text, zx::cli::Colours{}, one.pixels);
    // The band as it was written comes back from the same colours.
    writepng(dir + "/same.png", 200, 50, one.text, colours, one.pixels);
    ASSERT_EQ(readFile(dir + "/same.png"), readFile(dir + "/a-1.png"));
    std::remove((dir + "/same.png").c_str());
  }
  expectbadinput("join", dir, {
      {{"-o", "j.png", "a-0.png", "a-2.png"}, "band 1/3 is missing"},
      {{"-o", "j.png", "a-2.png"}, "bands 0/3 and 1/3 are missing"},
      {{"-o", "j.png", "c-3.png"}, "bands 0/4, 1/4 and 2/4 are missing"},
      {{"-o", "j.png", "d-6.png"}, "bands 0/7, 1/7, 2/7 and 3 more are missing"},
      {{"-o", "j.png", "a-0.png", "a-1.png", "a-2.png", "a-1.png"}, "band 1/3 is given twice: a-1.png and a-1.png"},
      {{"-o", "j.png", "a-0.png", "b-1.png", "a-2.png"}, "a-0.png and b-1.png differ in the chunk 'h'"},
      {{"-o", "j.png", "a-0.png", "c-1.png", "a-2.png"}, "c-1.png is band 1/4 and a-0.png one of 3"},
      {{"-o", "j.png", "a-0.png", "colours.png", "a-2.png"}, "a-0.png and colours.png differ in their palettes"},
      {{"-o", "j.png", "whole.png"}, "whole.png is not a band of a picture (it has no band chunk"},
      {{"-o", "j.png", "a-0.png", "text.png"}, "text.png is not a PNG file"},
      {{"-o", "j.png", "a-0.png", "none.png"}, "cannot read none.png: No such file or directory"},
      {{"-o", "j.png", "short.png"}, "short.png has 10 rows; band 1/3 of a picture of 151 rows has 50"},
      {{"-o", "j.png", "wide.png"}, "wide.png is 201 pixels wide; its size says 200"},
      {{"-o", "j.png", "badband.png"}, "badband.png: band '3/3' is not K/N with 0 <= K < N"},
      {with({"-o", "taken.png"}, a), "taken.png exists (use --force to replace it)"},
      {with({"--force", "-o", "a-1.png"}, a), "a-1.png is one of the bands"},
      {with({"-o", "j.gif"}, a), "j.gif: the joined picture is a PNG"},
      {with({"-o", "no/such/j.png"}, a), "cannot write in no/such: No such file or directory"},
      {a, "no output file (-o FILE.png"},
      {{"-o", "j.png"}, "no band files to join"},
      {{"-o"}, "-o needs a value"},
      {with({"--bogus", "-o", "j.png"}, a), "unknown option --bogus"},
      {with({"--quiet=1", "-o", "j.png"}, a), "--quiet takes no value"},
  });
  EXPECT_EQ(readFile(dir + "/taken.png"), "mine");
}

TEST(JoinTest, ADamagedBandFailsTheJoinAndLeavesNoFile) {
  const std::string dir = zxtest::makeScratchDir();
  const auto names = renderbands(dir, kPicture, 3, "band-%d.png");
  const std::string good = readFile(dir + "/band-1.png");
  const size_t idat = good.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  const size_t length = size_t(uint8_t(good[idat - 4])) << 24 | size_t(uint8_t(good[idat - 3])) << 16 |
                        size_t(uint8_t(good[idat - 2])) << 8 | size_t(uint8_t(good[idat - 1]));
  std::string data = good, crc = good, cut = good.substr(0, good.size() - 30);
  data[idat + 100] = char(data[idat + 100] ^ 0x40);
  crc[idat + 4 + length] = char(crc[idat + 4 + length] ^ 0x01);
  const std::pair<std::string, std::string> cases[] = {
      {data, "band-1.png is damaged (IDAT: "},  // as zlib finds it
      {crc, "band-1.png is damaged (IDAT: CRC error)\n"},
      {cut, "band-1.png is damaged (it ends early)\n"},
  };
  for (const auto& [bytes, says] : cases) {
    std::ofstream(dir + "/band-1.png", std::ios::binary) << bytes;
    auto r = join(dir, with({"-o", "joined.png"}, names));
    EXPECT_EQ(r.status, 1) << says;
    EXPECT_EQ(r.err.rfind("zorpinex join: " + says, 0), 0u) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_EQ(entries(dir), names);  // no picture, no temporary file
    // Nor is a file that --force was to replace touched.
    std::ofstream(dir + "/joined.png") << "keep";
    r = join(dir, with({"--force", "-o", "joined.png"}, names));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readFile(dir + "/joined.png"), "keep");
    std::remove((dir + "/joined.png").c_str());
  }
}

TEST(JoinTest, AWidePictureIsJoinedInMemoryByItsWidth) {
  const std::vector<std::string> wide = {"--size", "48000x1000", "--iterations", "8", "--threads", "2", "--quiet"};
  const std::string dir = zxtest::makeScratchDir();
  ASSERT_EQ(render(dir, with(wide, {"-o", "whole.png"})).status, 0);
  const auto names = renderbands(dir, wide, 4, "band-%d.png");
  const auto r = join(dir, with({"-o", "joined.png", "--quiet"}, names));
  ASSERT_EQ(r.status, 0) << r.err;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // 48 MB of pixels, of which the join holds a row: against the join of a
  // picture a hundredth as wide (the program's own libraries, whatever they
  // take, are in both), it takes no more than a few rows' worth.
  const std::vector<std::string> narrow = {"--size", "480x1000", "--iterations", "8", "--threads", "2", "--quiet"};
  const std::string small = zxtest::makeScratchDir();
  const auto few = renderbands(small, narrow, 4, "band-%d.png");
  const auto base = join(small, with({"-o", "joined.png", "--quiet"}, few));
  ASSERT_EQ(base.status, 0) << base.err;
  EXPECT_LT(r.maxRssKb - base.maxRssKb, 4 * 1024) << r.maxRssKb << " KB against " << base.maxRssKb << " KB";
  for (const auto& n : entries(small)) std::remove((small + "/" + n).c_str());
#endif
  EXPECT_TRUE(readFile(dir + "/joined.png") == readFile(dir + "/whole.png"));
  for (const auto& n : entries(dir)) std::remove((dir + "/" + n).c_str());
}

TEST(JoinTest, HelpAndProgressTellTheTruth) {
  auto r = zxtest::runArgs({"join", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, zx::cli::joinhelptext());
  EXPECT_EQ(r.out, readFile(std::string(ZX_SOURCE_DIR) + "/tests/data/cli/join-help.txt"));

  // On a terminal, one line redrawn in place, by band, ended once.
  const std::string dir = zxtest::makeScratchDir();
  const auto names = renderbands(dir, kPicture, 3, "band-%d.png");
  int st = 0;
  const std::string seen = onterminal(dir, "join -o joined.png band-2.png band-0.png band-1.png", st);
  if (WIFEXITED(st) && WEXITSTATUS(st) == 127) GTEST_SKIP() << "no script(1) to give the run a terminal";
  EXPECT_EQ(st, 0) << seen;
  EXPECT_EQ(seen.rfind("\rband 0 (1/3)", 0), 0u) << seen;
  EXPECT_NE(seen.find("band 2 (3/3)  100%"), std::string::npos) << seen;
  EXPECT_EQ(lines(seen), 1) << seen;
}

}  // namespace
