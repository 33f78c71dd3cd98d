// SPDX-License-Identifier: MIT
// `zorpinex orbits`, the real binary: the picture against a golden file,
// the diagram's physics across the birth of the invariant circle, the
// arrays against the map stepped again in Python, the same files for any
// number of threads, bands of a large picture on a scratch file, and
// one-line errors that leave nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "cli/orbitspicture.h"
#include "clitest.h"
#include "npy_test.h"

namespace {

using clitest::entries;
using clitest::orbits;
using zxtest::readFile;

// An absolute path from the build, where outputs named in the tests are relative to the scratch
// folder the program runs in.
const std::string kData = std::string(ZX_SOURCE_DIR) + "/tests/data/orbits/";

// The pixel at column c, row r (from the top).
uint8_t at(const zxtest::IndexedPng& png, int c, int r) { return png.pixels[size_t(r) * size_t(png.width) + size_t(c)]; }

TEST(OrbitsCommandTest, TheDiagramEqualsItsGoldenFileAndCarriesItsOptions) {
  const std::string dir = zxtest::makeScratchDir();
  const std::vector<std::string> args = {"--h0", "0.78", "--h1", "0.92", "--size", "96x64", "--transient", "400",
                                         "--measure", "300", "--quiet", "-o", "d.png"};
  const auto r = orbits(dir, args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto png = zxtest::readIndexedPng(dir + "/d.png");
  ASSERT_TRUE(png.ok);
  // With ZX_UPDATE_GOLDENS set, the golden file is replaced before it is read below, so the
  // comparison then passes by construction and the new picture has to be looked at by eye.
  if (std::getenv("ZX_UPDATE_GOLDENS"))
    std::ofstream(kData + "diagram.png", std::ios::binary) << readFile(dir + "/d.png");
  const auto golden = zxtest::readIndexedPng(kData + "diagram.png");
  ASSERT_TRUE(golden.ok) << "no golden file; make it with ZX_UPDATE_GOLDENS=1";
  EXPECT_EQ(png.width, 96);
  EXPECT_EQ(png.height, 64);
  // Palette indexes and colours are compared, not file bytes, so a different compression of the
  // same picture still passes.
  EXPECT_EQ(png.pixels, golden.pixels);
  EXPECT_EQ(png.palette, golden.palette);
  // Black is no point at all; a single point still shows.
  EXPECT_EQ(png.palette[0] + png.palette[1] + png.palette[2], 0);
  // Entry 1 is the faintest one that is not black; its red must stand out from the background.
  // Entry 255 has full red.
  EXPECT_GT(png.palette[3], 32);
  EXPECT_EQ(png.palette[3 * 255], 255);

  // The options left out of args, such as p0, start and range, are expected too: the picture
  // records the values used, defaults included.
  const std::pair<const char*, const char*> text[] = {
      {"h0", "0.78"},      {"p0", "1"},         {"h1", "0.92"},  {"p1", "1"},
      {"start", "1.1,1"},  {"transient", "400"}, {"measure", "300"}, {"show", "r"},
      {"range", "0:2"},    {"size", "96x64"},    {"Software", "zorpinex"}};
  for (const auto& [key, value] : text) EXPECT_EQ(png.textOf(key), value) << key;

  // The chunks as options make the same picture again.
  std::vector<std::string> again = {"--quiet", "-o", "again.png"};
  // Turns each chunk back into an option, so h0 becomes --h0 0.78, with the value read from the
  // picture and not from the table. Software is skipped because it names the program and is no
  // option.
  for (const auto& [key, value] : text)
    if (std::string(key) != "Software") again.insert(again.end(), {std::string("--") + key, png.textOf(key)});
  ASSERT_EQ(orbits(dir, again).status, 0);
  // Whole files are compared here, so the text chunks have to come out the same as well as the
  // pixels.
  EXPECT_EQ(readFile(dir + "/again.png"), readFile(dir + "/d.png"));
}

TEST(OrbitsCommandTest, BelowTheBirthOfTheCircleOrbitsSettleAndAboveItTheyGoRound) {
  // Along p = 1, h from 0.6 to 1 in steps of 0.005.
  const std::string dir = zxtest::makeScratchDir();
  // 81 columns make 80 steps over 0.4, hence 0.005 a column: column 34 is h 0.77, column 44 is
  // 0.82 and column 60 is 0.9.
  const auto r = orbits(dir, {"--size", "81x64", "--transient", "5000", "--measure", "500", "--quiet", "-o", "d.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto png = zxtest::readIndexedPng(dir + "/d.png");
  ASSERT_TRUE(png.ok);
  // Counts the bins of a column that hold at least one point of its orbit.
  auto lit = [&](int c) {
    int n = 0;
    for (int row = 0; row < png.height; ++row) n += at(png, c, row) != 0;
    return n;
  };
  // Columns 35 to 43, h 0.775 to 0.815, lie between the two loops and are held to neither rule.
  // The picture shows r, the distance from (1, 1), over 0 to 2 with low values at the bottom, so
  // each of the 64 rows spans 0.03125 and row 63 holds the orbits nearest the point.
  for (int c = 0; c <= 34; ++c) {  // h up to 0.77: at (1, 1), all in the lowest bin
    EXPECT_EQ(lit(c), 1) << "h " << 0.6 + 0.005 * c;
    // All 500 measured points share one bin, which therefore gets the brightest entry.
    EXPECT_EQ(at(png, c, 63), 255) << "h " << 0.6 + 0.005 * c;
  }
  for (int c = 44; c <= 60; ++c) {  // h 0.82 to 0.9: on the circle, away from (1, 1)
    // A dark bottom row means no measured point came within 0.03125 of (1, 1).
    EXPECT_EQ(at(png, c, 63), 0) << "h " << 0.6 + 0.005 * c;
    // The distance varies along the circle, so several bins are lit; an orbit at rest would light
    // one, and one jumping between two points at most two.
    EXPECT_GE(lit(c), 3) << "h " << 0.6 + 0.005 * c;
  }
}

// The arrays equal the orbits stepped again by Python, operation for
// operation (the step's own order), for each value shown.
TEST(OrbitsCommandTest, TheArraysAreTheOrbitsSteppedAgain) {
  for (const char* show : {"r", "x", "y"}) {
    const std::string dir = zxtest::makeScratchDir();
    const auto r = orbits(dir, {"--h0", "0.7", "--h1", "1", "--p0", "0.9", "--p1", "1", "--start", "1.3,0.8",
                                "--size", "24x40", "--transient", "200", "--measure", "150", "--show", show,
                                "--quiet", "--data", "d.npz", "-o", "d.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Python floats are doubles, so the same operations in the same order give the same bits, and
    // a regrouped sum in step() could fail the byte comparison. The script steps with the h and p
    // stored in the file, so the rounding of the grid between its ends cannot disturb the result.
    // An orbit has escaped once x * x + y * y passes 256, that is 16 from the origin. Its
    // remaining values are NaN: escaping at n = 260 leaves 60 values, from n = 200 to 259, and 90
    // NaN.
    const auto run = npytest::python(
        dir, std::string("show = '") + show +
                 "'\n"
                 "d = np.load('d.npz')\n"
                 "assert sorted(d.files) == ['h', 'p', 'value'], d.files\n"
                 "h, p, v = d['h'], d['p'], d['value']\n"
                 "assert h.dtype == p.dtype == v.dtype == np.float64\n"
                 "assert h.shape == p.shape == (24,) and v.shape == (24, 150), (h.shape, v.shape)\n"
                 "assert h[0] == 0.7 and h[-1] == 1.0 and p[0] == 0.9 and p[-1] == 1.0\n"
                 "assert np.allclose(h, np.linspace(0.7, 1, 24)) and np.allclose(p, np.linspace(0.9, 1, 24))\n"
                 "def step(x, y, p, half):\n"
                 "    xy = x * y; u = x - xy; w = (-y) + xy\n"
                 "    a = p * u + x; b = p * w + y; ab = a * b\n"
                 "    c = ((a - ab) + u) * half + x; e = (((-b) + ab) + w) * half + y\n"
                 "    return c, e, c * c + e * e\n"
                 "escaped = 0\n"
                 "for i in range(24):\n"
                 "    x, y, want = 1.3, 0.8, []\n"
                 "    for n in range(200 + 150):\n"
                 "        x, y, size = step(x, y, float(p[i]), float(h[i]) / 2)\n"
                 "        if size > 256: break\n"
                 "        if n >= 200:\n"
                 "            want.append({'x': x, 'y': y, 'r': np.sqrt((x - 1) * (x - 1) + (y - 1) * (y - 1))}[show])\n"
                 "    escaped += size > 256\n"
                 "    want += [np.nan] * (150 - len(want))\n"
                 "    assert np.array(want).tobytes() == v[i].tobytes(), (i, want[:3], v[i][:3])\n"
                 "print(escaped)\n");
    ASSERT_EQ(run.status, 0) << show << run.out;
    // The script prints just the number of escaped orbits. It is the expected figure for both the
    // message and the picture.
    const int escaped = std::atoi(run.out.c_str());
    // Both kinds of orbit must occur, or the comparison with the black columns would prove little.
    EXPECT_GT(escaped, 0) << "the segment reaches orbits that escape";
    EXPECT_LT(escaped, 24);
    // The count of escaped orbits is reported even under --quiet.
    EXPECT_EQ(r.err, "zorpinex orbits: " + std::to_string(escaped) + " of 24 orbits escaped\n") << show;
    // Their columns are black, the others not.
    const auto png = zxtest::readIndexedPng(dir + "/d.png");
    ASSERT_TRUE(png.ok);
    int black = 0;
    for (int c = 0; c < 24; ++c) {
      bool any = false;
      for (int row = 0; row < 40; ++row) any = any || at(png, c, row) != 0;
      // An escaped orbit leaves its whole column black, even if it gave some values to the array
      // before escaping.
      black += !any;
    }
    EXPECT_EQ(black, escaped) << show;
  }
}

TEST(OrbitsCommandTest, TheFilesAreTheSameForEveryNumberOfThreads) {
  const std::vector<std::string> args = {"--size", "150x50", "--measure", "200", "--quiet", "-o", "d.png",
                                         "--data", "d.npz"};
  // The files of the first run, with one thread, kept as the reference for the other two.
  std::string png, npz;
  for (const char* threads : {"1", "4", "7"}) {
    const std::string dir = zxtest::makeScratchDir();
    // A copy, so that each run gets a single --threads option.
    auto a = args;
    a.insert(a.end(), {"--threads", threads});
    ASSERT_EQ(orbits(dir, a).status, 0) << threads;
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"d.npz", "d.png"}));
    // Still empty means this is the first pass: store and go on. The assertion below keeps an
    // empty read from making the next run the reference in its place.
    if (png.empty()) {
      png = readFile(dir + "/d.png");
      npz = readFile(dir + "/d.npz");
      ASSERT_FALSE(png.empty());
      continue;
    }
    EXPECT_EQ(readFile(dir + "/d.png"), png) << threads;
    EXPECT_EQ(readFile(dir + "/d.npz"), npz) << threads;
  }
}

// A picture over its budget goes through a scratch file, in bands of rows
// read back from bands of columns, and comes out as one held whole.
TEST(OrbitsPictureTest, BandsOnAScratchFileComeBackAsTheRows) {
  // 37 is not a multiple of 5, so there are seven full bands and a last one of 2 columns.
  const int w = 37, h = 23, bandwidth = 5;
  // Rows and columns weigh differently, so swapped indexes show: row 1, column 0 is 31, but row 0,
  // column 1 is 7.
  auto pixel = [](int r, int c) { return uint8_t((r * 31 + c * 7) % 256); };
  const std::string dir = zxtest::makeScratchDir();
  // The budgets hold two rows with some bytes to spare, exactly one row, less than one row, and
  // the whole picture.
  for (const size_t budget : {size_t(100), size_t(w), size_t(1), size_t(1) << 20}) {
    zx::cli::ColumnPicture pic(w, h, bandwidth, dir + "/d.png", budget);
    // The picture takes 37 * 23 = 851 bytes, so the first three budgets need the file and the last
    // does not.
    EXPECT_EQ(pic.onfile(), budget < size_t(w * h));
    for (int band = 0, first = 0; first < w; ++band, first += bandwidth) {
      const int n = std::min(bandwidth, w - first);
      // A band is passed row by row and only as wide as it is: the last one has 2 * 23 = 46 bytes,
      // with no padding to the full width.
      std::vector<uint8_t> tile;
      for (int r = 0; r < h; ++r)
        for (int c = first; c < first + n; ++c) tile.push_back(pixel(r, c));
      pic.band(band, tile.data());
    }
    int r = 0;
    pic.rows([&](const uint8_t* row) {
      // A failed ASSERT_EQ returns from the lambda only. rows() then carries on with r not
      // advanced, so the count below falls short too.
      for (int c = 0; c < w; ++c) ASSERT_EQ(row[c], pixel(r, c)) << budget << " row " << r << " column " << c;
      ++r;
    });
    EXPECT_EQ(r, h);
    // Checked while pic is still alive, so the file must have lost its name already and cannot be
    // left over if the program dies.
    EXPECT_TRUE(entries(dir).empty()) << "the scratch file has no name";
  }
}

TEST(OrbitsCommandTest, BadInputIsOneLineWithStatusTwoAndNothingWritten) {
  // Each case has one mistake and the exact words for it. An option takes the next word as its
  // value even if it looks like an option, so --h1 is told that '-o' is no number. 12,12 is
  // refused because 144 + 144 = 288 is above 16 * 16 = 256, though each number alone would do.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } kCases[] = {
      {{"--h0", "5", "-o", "d.png"}, "--h0: '5' is not a number from 0 to 4"},
      {{"--p1", "x", "-o", "d.png"}, "--p1: 'x' is not a number from 0 to 4"},
      {{"--h1", "-o", "d.png"}, "--h1: '-o' is not a number from 0 to 4"},
      {{"--start", "1", "-o", "d.png"}, "--start: '1' is not two numbers X,Y"},
      {{"--start", "12,12", "-o", "d.png"}, "--start: 12,12 is more than 16 from the origin"},
      {{"--transient", "-1", "-o", "d.png"}, "--transient: '-1' is not a whole number from 0 to 1000000000"},
      {{"--measure", "0", "-o", "d.png"}, "--measure: '0' is not a whole number from 1 to 10000000"},
      {{"--show", "z", "-o", "d.png"}, "--show: 'z' is not x, y or r"},
      {{"--range", "2:1", "-o", "d.png"}, "--range: 2:1 is not a range from low to high"},
      {{"--range", "0-2", "-o", "d.png"}, "--range: '0-2' is not two numbers LO:HI"},
      {{"--size", "0x10", "-o", "d.png"}, "--size: '0x10' is not WxH with each from 1 to 1000000"},
      {{"--threads", "2000", "-o", "d.png"}, "--threads: '2000' is not a whole number from 0 to 1024"},
      {{"--quiet=1", "-o", "d.png"}, "--quiet takes no value"},
      {{"-o"}, "-o needs a value"},
      {{"--bogus", "-o", "d.png"}, "unknown option --bogus (see zorpinex orbits --help)"},
      {{"d.png"}, "unexpected argument 'd.png' (see zorpinex orbits --help)"},
      {{"--quiet"}, "no output file (-o FILE.png or --data FILE.npz; see zorpinex orbits --help)"},
      {{"-o", "d.gif"}, "d.gif: unknown extension (use .png)"},
      {{"--data", "d.npy"}, "d.npy: unknown extension (use .npz)"},
      {{"-o", "none/d.png"}, "cannot write in none: No such file or directory"},
      {{"-o", "taken.png"}, "taken.png exists (use --force to replace it)"},
      {{"-o", "d.png", "--data", "taken.npz"}, "taken.npz exists (use --force to replace it)"},
  };
  for (const auto& c : kCases) {
    // Each case gets a fresh folder holding both taken files, so the listing after the run must
    // show these two and nothing else.
    const std::string dir = zxtest::makeScratchDir();
    { std::ofstream(dir + "/taken.png") << "mine"; }
    { std::ofstream(dir + "/taken.npz") << "mine"; }
    const auto r = orbits(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    // The whole of the error output is compared, so a second line of any kind fails the test.
    EXPECT_EQ(r.err, std::string("zorpinex orbits: ") + c.message + "\n");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"taken.npz", "taken.png"})) << c.message;
    EXPECT_EQ(readFile(dir + "/taken.png"), "mine");
  }
}

TEST(OrbitsCommandTest, AFailedWriteIsStatusOneAndLeavesNoFile) {
  // "File too large" is the system's text for a write past the file size limit. The array passes
  // 20000 bytes early, since one column of 2000 doubles takes 16000. The picture is compressed, so
  // it is made large and set where orbits go round the circle, which lights many pixels.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } kCases[] = {
      {{"--data", "d.npz"}, "cannot write d.npz: File too large"},
      {{"-o", "d.png", "--h0", "0.82", "--h1", "0.9", "--size", "400x400"}, "cannot write d.png: File too large"},
  };
  for (const auto& c : kCases) {
    const std::string dir = zxtest::makeScratchDir();
    auto args = c.args;
    // No transient keeps these runs short; they are meant to fail in writing, not in computing.
    args.insert(args.end(), {"--quiet", "--measure", "2000", "--transient", "0"});
    const auto r = orbits(dir, args, 20000);
    // Status 1 is for a failure while working, where bad arguments give 2.
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, std::string("zorpinex orbits: ") + c.message + "\n");
    EXPECT_TRUE(entries(dir).empty()) << c.message;
  }
}

TEST(OrbitsCommandTest, StoppedBySignalItLeavesNothing) {
  const std::string dir = zxtest::makeScratchDir();
  // A billion steps before the first measured point keep the program busy long after the signal
  // arrives.
  const pid_t pid = clitest::startbinary(
      dir, {"orbits", "--transient", "1000000000", "--threads", "2", "-o", "d.png", "--data", "d.npz"});
  // Gives the program time to start and open its outputs; a signal sent at once could arrive
  // before there was anything to clean up.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  int st = 0;
  waitpid(pid, &st, 0);
  // The process has to die of the signal itself. A normal exit, whatever its code, fails here,
  // whether it came too early or in answer to the signal.
  ASSERT_TRUE(WIFSIGNALED(st)) << "it ended before it was stopped";
  EXPECT_TRUE(entries(dir).empty());
}

TEST(OrbitsCommandTest, HelpIsItsGoldenTextAndTheProgramListsTheCommand) {
  const auto r = orbits("", {"--help"});
  EXPECT_EQ(r.status, 0);
  // As with the diagram, the golden text is rewritten before it is compared.
  if (std::getenv("ZX_UPDATE_GOLDENS")) std::ofstream(kData + "help.txt", std::ios::binary) << r.out;
  EXPECT_EQ(r.out, readFile(kData + "help.txt"));
  EXPECT_EQ(r.err, "");
  // The program's own help, without a command, has to mention orbits as well.
  const auto top = zxtest::runArgs({"--help"});
  EXPECT_NE(top.out.find("zorpinex orbits [options]"), std::string::npos) << top.out;
}

}  // namespace
