// SPDX-License-Identifier: MIT
// `zorpinex atlas`, the real binary: pictures equal to their golden files,
// parameters that make a file again byte for byte, bands that are the rows of
// the whole, a figure that is XML holding the picture, and one-line errors.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/atlasoptions.h"
#include "cli/atlasparams.h"
#include "clitest.h"
#include "npy_test.h"

namespace {

using clitest::atlas;
using clitest::entries;
using clitest::lines;
using zxtest::readFile;

// A small atlas that holds all four zones, with runs short enough for a test.
std::vector<std::string> small(std::vector<std::string> more = {}) {
  // The extra words follow the defaults, so a test may give an option again: with {"--size",
  // "40x23"} the command sees 64x48 first and then 40x23, and relies on the later one winning.
  std::vector<std::string> a = {"--size", "64x48", "--transient", "200", "--measure", "200", "--quiet"};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// Golden files are read from, and rewritten in, the source tree, while the runs themselves write
// to scratch directories.
std::string sourcepath(const std::string& rel) { return std::string(ZX_SOURCE_DIR) + "/" + rel; }

// Unset, empty and "0" all mean compare only; any other value turns rewriting on.
bool updating() {
  const char* v = std::getenv("ZX_UPDATE_GOLDENS");
  return v && *v && std::string(v) != "0";
}

TEST(AtlasCommandTest, EachShowEqualsItsGoldenPicture) {
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"zones", {"--show", "zones"}},
      {"zones-overlay", {"--show", "zones", "--overlay"}},
      {"lyapunov", {"--show", "lyapunov"}},
      {"rotation", {"--show", "rotation"}},
      {"period", {"--show", "period", "--overlay"}},
      {"escape", {"--show", "escape"}},
      {"multiplier", {"--show", "multiplier", "--hmin", "-0.25", "--pmax", "1.5"}},
  };
  // One directory serves all the cases, so each needs a name of its own.
  const std::string dir = zxtest::makeScratchDir();
  for (const auto& c : cases) {
    const std::string name = std::string(c.name) + ".png";
    auto args = small(c.args);
    args.insert(args.end(), {"-o", name});
    auto r = atlas(dir, args);
    ASSERT_EQ(r.status, 0) << c.name << r.err;
    const std::string golden = sourcepath("tests/data/atlas/" + name);
    // The golden file is replaced before it is read below, so with the variable set the comparison
    // is of a picture with its own copy and can't reveal a change.
    if (updating()) {
      std::filesystem::create_directories(sourcepath("tests/data/atlas"));
      std::filesystem::copy_file(dir + "/" + name, golden, std::filesystem::copy_options::overwrite_existing);
    }
    // Both files are decoded and compared by pixels, palette and the show text, so a file that
    // only packs the same picture differently still passes.
    const auto got = zxtest::readIndexedPng(dir + "/" + name);
    const auto want = zxtest::readIndexedPng(golden);
    ASSERT_TRUE(got.ok) << c.name;
    ASSERT_TRUE(want.ok) << golden << " (ZX_UPDATE_GOLDENS=1 writes it)";
    EXPECT_EQ(got.width, 64);
    EXPECT_EQ(got.height, 48);
    EXPECT_TRUE(got.pixels == want.pixels) << c.name << ": ZX_UPDATE_GOLDENS=1 rewrites it after an intended change";
    EXPECT_TRUE(got.palette == want.palette) << c.name;
    EXPECT_EQ(got.textOf("show"), want.textOf("show")) << c.name;
  }
}

TEST(AtlasCommandTest, FromAndParameterFilesMakeThePictureAgainByteForByte) {
  const std::string dir = zxtest::makeScratchDir();
  // The long decimals test the number format: 0.30000000000000004 is the double next to 0.3, so
  // parameters written with too few digits would read back as another number.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--show", "rotation", "--overlay", "--hmin", "0.1", "--hmax", "0.9000000000000001", "--pmin", "0.3"},
      {"--show", "lyapunov", "--starts", "1.1,1;0.30000000000000004,2.5", "--max-period", "7", "--size", "33x17"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The names carry the case number, and the checks after the loop depend on it: t2.txt and
    // a2.png belong to the third case, so a case put in front of it changes what they read.
    const std::string a = "a" + std::to_string(n) + ".png", b = "b" + std::to_string(n) + ".png",
                      t = "t" + std::to_string(n) + ".txt", d = "d" + std::to_string(n) + ".png";
    ++n;
    auto args = small(c);
    args.insert(args.end(), {"-o", a, "--write-params", t});
    ASSERT_EQ(atlas(dir, args).status, 0);
    // Size and run lengths are not given again, so the 64x48 cells and the 200 steps can only come
    // from the parameters inside the first picture.
    auto r = atlas(dir, {"--from", a, "--quiet", "-o", b});
    ASSERT_EQ(r.status, 0) << r.err;
    // Equal bytes also mean equal stored parameters, so a remade file can itself be remade.
    EXPECT_EQ(readFile(dir + "/" + a), readFile(dir + "/" + b)) << a;
    r = atlas(dir, {"--params", t, "--quiet", "-o", d});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir + "/" + a), readFile(dir + "/" + d)) << t;
  }
  // What the file says, and an option over it.
  const std::string text = readFile(dir + "/t2.txt");
  EXPECT_NE(text.find("starts = 1.1,1;0.30000000000000004,2.5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("max-period = 7\n"), std::string::npos) << text;
  // An option given beside --from replaces just that parameter: the show turns from lyapunov to
  // zones, while the size and the starts must stay those of a2.png.
  auto r = atlas(dir, {"--from", "a2.png", "--show", "zones", "--quiet", "-o", "z.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto z = zxtest::readIndexedPng(dir + "/z.png");
  EXPECT_EQ(z.textOf("show"), "zones");
  EXPECT_EQ(z.textOf("size"), "33x17");
  EXPECT_EQ(z.textOf("starts"), "1.1,1;0.30000000000000004,2.5");
}

TEST(AtlasCommandTest, BandsAreTheRowsOfTheWholePicture) {
  const std::string dir = zxtest::makeScratchDir();
  ASSERT_EQ(atlas(dir, small({"--show", "period", "--overlay", "--size", "40x23", "-o", "whole.png"})).status, 0);
  const auto whole = zxtest::readIndexedPng(dir + "/whole.png");
  ASSERT_TRUE(whole.ok);
  // The counts cover the whole picture as one band, uneven bands, and 23 bands of a single row
  // each.
  for (int n : {1, 3, 7, 23}) {
    int next = 0;
    for (int k = 0; k < n; ++k) {
      const std::string name = "b" + std::to_string(n) + "-" + std::to_string(k) + ".png";
      // The %d in the output name becomes the band number, so band 2 of 7 given as b7-%d.png is
      // looked for as b7-2.png.
      auto r = atlas(dir, small({"--show", "period", "--overlay", "--size", "40x23", "--shard",
                                 std::to_string(k) + "/" + std::to_string(n), "-o",
                                 "b" + std::to_string(n) + "-%d.png"}));
      ASSERT_EQ(r.status, 0) << r.err;
      const auto band = zxtest::readIndexedPng(dir + "/" + name);
      ASSERT_TRUE(band.ok) << name;
      // Whole-number division spreads the remainder over the bands. For n = 7 they start at rows
      // 0, 3, 6, 9, 13, 16 and 19, so bands 3 and 6 have four rows and the others three.
      const int top = k * 23 / n, rows = (k + 1) * 23 / n - top;
      // Each band must start where the one before it ended, so that no row is missing or drawn
      // twice.
      EXPECT_EQ(top, next) << name;
      next = top + rows;
      EXPECT_EQ(band.height, rows) << name;
      // The stored size is that of the whole atlas, not of the band, which together with the band
      // text is what --from needs to make the band again.
      EXPECT_EQ(band.textOf("size"), "40x23") << name;
      EXPECT_EQ(band.textOf("band"), std::to_string(k) + "/" + std::to_string(n)) << name;
      EXPECT_TRUE(band.palette == whole.palette) << name;
      // A pixel is one palette index and a row has 40 of them, so band 3 of 7, starting at row 9,
      // is compared from index 360 on.
      EXPECT_TRUE(std::equal(band.pixels.begin(), band.pixels.end(), whole.pixels.begin() + 40 * top)) << name;
      // A band made again from itself is itself; --shard 0/1 makes the whole.
      r = atlas(dir, {"--from", name, "--quiet", "-o", "again.png", "--force"});
      // Every round writes the same again.png, so --force is needed from the second one on.
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(readFile(dir + "/again.png"), readFile(dir + "/" + name)) << name;
      // With one band the file holds every row, so the refusal of a figure tested below doesn't
      // apply to it.
      if (n == 1) continue;
      r = atlas(dir, {"--from", name, "--figure", "again.svg"});
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(name + " is band " + std::to_string(k) + "/" + std::to_string(n) + " of an atlas"),
                std::string::npos)
          << r.err;
    }
    EXPECT_EQ(next, 23);
  }
  // The one band of one is every row, with its figure and arrays.
  auto r = atlas(dir, {"--from", "b7-3.png", "--shard", "0/1", "--quiet", "-o", "all.png", "--figure", "all.svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto all = zxtest::readIndexedPng(dir + "/all.png");
  // b7-3.png itself has only four rows; its parameters describe the full atlas, and --shard 0/1
  // overrides the band they name.
  EXPECT_TRUE(all.pixels == whole.pixels);
  EXPECT_EQ(all.textOf("band"), "0/1");
}

TEST(AtlasCommandTest, JoinedBandsAreTheWholePictureByteForByte) {
  const std::string dir = zxtest::makeScratchDir();
  // Neither side divides evenly: 29 rows in 5 bands start at 0, 5, 11, 17 and 23, so join has to
  // cope with a first band of 5 rows followed by bands of 6.
  const auto args = small({"--show", "rotation", "--overlay", "--size", "37x29", "--hmin", "0.05"});
  auto whole = args;
  whole.insert(whole.end(), {"-o", "whole.png"});
  ASSERT_EQ(atlas(dir, whole).status, 0);
  for (int k = 0; k < 5; ++k) {
    auto band = args;
    // The loop runs the command once per band with the same options as the whole picture, since
    // only the shard may differ among files that are to be joined.
    band.insert(band.end(), {"--shard", std::to_string(k) + "/5", "-o", "band-%d.png"});
    ASSERT_EQ(atlas(dir, band).status, 0);
  }
  // In any order.
  auto r = zxtest::runArgs({"join", "--quiet", "-o", "joined.png", "band-3.png", "band-0.png", "band-4.png",
                            "band-1.png", "band-2.png"},
                           dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir + "/joined.png"), readFile(dir + "/whole.png"));
}

TEST(AtlasCommandTest, TheDataLoadInNumpyWithTheirNamesShapesAndValues) {
  const std::string dir = zxtest::makeScratchDir();
  // Three starts are given so that the last axis of fate has length 3, which can't be mistaken for
  // the 30 rows or the 40 columns.
  auto r = atlas(dir, small({"--size", "40x30", "--starts", "1.1,1;1.470269,0.549898;2.5,0.5", "--hmin", "0.05",
                             "--pmax", "1.2", "-o", "zones.png", "--data", "cells.npz"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // The picture's indices, as a decoder we did not write reads them.
  const auto png = zxtest::readIndexedPng(dir + "/zones.png");
  ASSERT_TRUE(png.ok);
  {
    // The inner block closes the stream, and so flushes it, before Python opens the file.
    std::ofstream raw(dir + "/zones.raw", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(png.pixels.data()), std::streamsize(png.pixels.size()));
  }
  // The axes hold cell centres. A column is 0.95 / 40 wide, so h[0] lies half of that above 0.05,
  // at 0.061875; a row is 1.2 / 30 high, so p[0] is 1.2 - 0.02 = 1.18. The multiplier is
  // recomputed from h and p alone, and a fate of 0 counts as an escaped start.
  const auto py = npytest::python(dir, R"(
import math, numpy as np
a = np.load('cells.npz')
want = {'zone': ('u1', (30, 40)), 'lyapunov': ('f8', (30, 40)), 'rotation': ('f8', (30, 40)),
        'period': ('u1', (30, 40)), 'escape': ('f8', (30, 40)), 'multiplier': ('f8', (30, 40)),
        'fate': ('u1', (30, 40, 3)), 'h': ('f8', (40,)), 'p': ('f8', (30,))}
assert sorted(a.files) == sorted(want), a.files
for name, (dtype, shape) in want.items():
    assert a[name].dtype == np.dtype(dtype), (name, a[name].dtype)
    assert a[name].shape == shape, (name, a[name].shape)
h, p = a['h'], a['p']
assert abs(h[0] - (0.05 + 0.95 / 80)) < 1e-15 and abs(p[0] - (1.2 - 1.2 / 60)) < 1e-15, (h[0], p[0])
assert np.all(np.diff(h) > 0) and np.all(np.diff(p) < 0)  # h across, p falling down the rows
for j, i in ((0, 0), (7, 31), (29, 39), (15, 3)):
    a1 = 1 - h[i] * p[j] / 2
    assert abs(a['multiplier'][j, i] - math.sqrt(a1 * a1 + h[i] * h[i])) < 1e-15, (j, i)
zone = a['zone']
assert np.array_equal(zone, np.fromfile('zones.raw', np.uint8).reshape(30, 40))
assert zone.min() >= 1 and zone.max() <= 4
assert set(np.unique(a['fate'])) <= {0, 1, 2, 3, 4}
# Every start escapes exactly where the zone says so, and the fraction agrees.
escaped = (a['fate'] == 0).sum(axis=2)
assert np.array_equal(escaped == 3, zone == 4)
assert np.allclose(a['escape'], escaped / 3)
assert np.all(np.isnan(a['lyapunov'][zone == 4]))
)");
  // A failed assert ends Python with a nonzero status, and its output then names the value that
  // was wrong.
  EXPECT_EQ(py.status, 0) << py.out;
}

TEST(AtlasCommandTest, TheThreadCountChangesNoByte) {
  const std::string dir = zxtest::makeScratchDir();
  // All three outputs are made in each run, so an order of writing that depended on the threads
  // would show in any of them.
  for (const std::string t : {"1", "4"}) {
    auto r = atlas(dir, small({"--show", "lyapunov", "--size", "71x45", "--threads", t, "-o", "t" + t + ".png",
                               "--figure", "t" + t + ".svg", "--data", "t" + t + ".npz"}));
    ASSERT_EQ(r.status, 0) << r.err;
  }
  EXPECT_EQ(readFile(dir + "/t1.png"), readFile(dir + "/t4.png"));
  EXPECT_EQ(readFile(dir + "/t1.svg"), readFile(dir + "/t4.svg"));
  EXPECT_EQ(readFile(dir + "/t1.npz"), readFile(dir + "/t4.npz"));
}

TEST(AtlasCommandTest, TheFigureIsXmlWithThePictureTheLinesAndTheAxes) {
  const std::string dir = zxtest::makeScratchDir();
  for (const char* show : {"zones", "multiplier"}) {
    const std::string svg = std::string(show) + ".svg", png = std::string(show) + ".png";
    // The figure is made with --overlay and the picture below without it. The two rasters can then
    // be equal only if the figure keeps the curves out of its embedded picture.
    auto r = atlas(dir, small({"--show", show, "--figure", svg, "--overlay"}));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(atlas(dir, small({"--show", show, "-o", png})).status, 0);
    // The script decodes the embedded PNG into raster.png for the comparison below. It looks up
    // the curves by their ids, so renaming an id in the figure breaks this test even when the
    // drawing is unchanged.
    const auto py = npytest::python(dir, R"(
import base64, xml.etree.ElementTree as ET
S = '{http://www.w3.org/2000/svg}'
root = ET.parse(')" + svg + R"(').getroot()
assert root.tag == S + 'svg', root.tag
image = root.find(S + 'image')
href = image.get('{http://www.w3.org/1999/xlink}href')
assert href.startswith('data:image/png;base64,'), href[:40]
open('raster.png', 'wb').write(base64.b64decode(href.split(',', 1)[1], validate=True))
paths = {p.get('id'): p.get('d') for p in root.iter(S + 'path') if p.get('id')}
assert paths['curve'].startswith('M') and paths['curve'].count('L') > 100, paths['curve'][:80]
assert paths['diagonal'].count('L') == 1, paths['diagonal']
assert paths['tips'].count('M') >= 2 * 10, paths['tips'][:80]
axes = root.find(S + "g[@id='axes']")
assert axes is not None and axes.find(S + 'rect') is not None
texts = [t.text for t in root.iter(S + 'text')]
for want in ('h', 'p', '0.0', '0.2', '1.0'):
    assert want in texts, (want, texts)
legend = root.find(S + "g[@id='legend']")
assert legend is not None and len(list(legend.iter(S + 'rect'))) >= 4
)");
    EXPECT_EQ(py.status, 0) << py.out;
    // The raster is the plain picture, byte for byte (the figure draws the
    // lines itself).
    EXPECT_EQ(readFile(dir + "/raster.png"), readFile(dir + "/" + png)) << show;
  }
}

TEST(AtlasCommandTest, BadInputIsOneLineStatusTwoAndNothingWritten) {
  const std::string dir = zxtest::makeScratchDir();
  std::ofstream(dir + "/bad.txt") << "hmin = 0.5\nh = 1\n";
  std::ofstream(dir + "/text.png") << "not a picture";
  std::ofstream(dir + "/taken.png") << "mine";
  // This is a proper PNG made by another command, for the case where --from gets a readable
  // picture without atlas parameters; text.png covers a file that is no PNG at all.
  ASSERT_EQ(zxtest::runArgs({"render", "--size", "4x4", "--quiet", "-o", "phase.png"}, dir).status, 0);
  // Repeats the start 1,1 seventeen times, one more than the 16 allowed.
  const std::string seventeen = [] {
    std::string s = "1,1";
    for (int i = 1; i < 17; ++i) s += ";1,1";
    return s;
  }();
  // Each row gives the words after the command and a piece of the message they must cause. Many
  // sit just past a limit: 256 for a period up to 255, 49 bands for 48 rows, shard 2/2 where K
  // must be below N, and --hmin equal to --hmax.
  clitest::expectbadinput("atlas", dir, {
      {{"--bogus", "-o", "a.png"}, "unknown option --bogus"},
      {{"stray", "-o", "a.png"}, "unexpected argument 'stray'"},
      {{"-o"}, "-o needs a value"},
      {{"--hmin", "abc", "-o", "a.png"}, "--hmin: 'abc' is not a number"},
      {{"--hmin", "1", "-o", "a.png"}, "--hmin 1 is not below --hmax 1"},
      {{"--pmin", "0.5", "--pmax", "0.25", "-o", "a.png"}, "--pmin 0.5 is not below --pmax 0.25"},
      {{"--hmin", "-1e308", "--hmax", "1e308", "-o", "a.png"}, "too wide a range"},
      {{"--starts", "1,2;3", "-o", "a.png"}, "--starts: start 2 '3' is not two numbers X,Y"},
      {{"--starts", "1,2;inf,3", "-o", "a.png"}, "--starts: start 2 'inf,3' is not two numbers"},
      {{"--starts", "", "-o", "a.png"}, "--starts: start 1 '' is not two numbers"},
      {{"--starts", seventeen, "-o", "a.png"}, "--starts: more than 16 starts"},
      {{"--transient", "-1", "-o", "a.png"}, "--transient: '-1' is not a whole number from 0 to 100000000"},
      {{"--measure", "0", "-o", "a.png"}, "--measure: '0' is not a whole number from 1"},
      {{"--max-period", "256", "-o", "a.png"}, "--max-period: '256' is not a whole number from 1 to 255"},
      {{"--size", "0x10", "-o", "a.png"}, "--size: '0x10' is not WIDTHxHEIGHT"},
      {{"--size", "1000001x1", "-o", "a.png"}, "sides from 1 to 1000000"},
      {{"--show", "hue", "-o", "a.png"}, "--show: 'hue' is not one of zones, lyapunov"},
      {{"--overlay=yes", "-o", "a.png"}, "--overlay takes no value"},
      {{"--show", "period", "--overlay", "--max-period", "253", "-o", "a.png"}, "--max-period up to 252"},
      {{"-o", "a.bmp"}, "a.bmp: unknown extension"},
      {{"--figure", "a.png"}, "a.png: unknown extension (--figure writes .svg)"},
      {{"--data", "a.npy"}, "a.npy: unknown extension (--data writes .npz)"},
      {{"-o", "a%s.png"}, "a%s.png: a % in the file name must be"},
      {{}, "no output file (-o FILE.png"},
      {{"-o", "a.png", "--figure", "f.svg", "--write-params", "a.png"}, "a.png is named for two outputs"},
      {{"--shard", "2/2", "-o", "a.png"}, "--shard: '2/2' is not K/N with 0 <= K < N"},
      {{"--shard", "0/2", "-o", "a.png", "--figure", "f.svg"}, "leave out --figure and --data"},
      {{"--shard", "0/49", "--size", "4x48", "-o", "a%d.png"}, "more bands than the 48 rows"},
      {{"--threads", "-1", "-o", "a.png"}, "--threads: '-1' is not a whole number from 0 to 1024"},
      {{"--params", "missing.txt", "-o", "a.png"}, "cannot read missing.txt: No such file or directory"},
      {{"--params", "bad.txt", "-o", "a.png"}, "bad.txt: line 2: unknown name 'h'"},
      {{"--from", "phase.png", "-o", "a.png"}, "phase.png has no zorpinex atlas parameters"},
      {{"--from", "text.png", "-o", "a.png"}, "text.png is not a PNG file"},
      {{"--from", "phase.png", "--params", "bad.txt", "-o", "a.png"}, "give --params or --from, not both"},
      {{"--force", "--skip-existing", "-o", "a.png"}, "give --force or --skip-existing, not both"},
      {{"-o", "taken.png"}, "taken.png exists (use --force to replace it"},
      {{"-o", "no/such/a.png"}, "cannot write in no/such: No such file or directory"},
      {{"--figure", "taken.png/f.svg"}, "cannot write in taken.png: Not a directory"},
  });
  // Several rows name taken.png as an output or as part of a path, and none of them may have
  // touched it.
  EXPECT_EQ(readFile(dir + "/taken.png"), "mine");
}

TEST(AtlasCommandTest, ExistingFilesAreKeptUnlessReplacedOnPurpose) {
  const std::string dir = zxtest::makeScratchDir();
  // The text is no PNG, so it shows whether the file was kept or replaced.
  std::ofstream(dir + "/a.png") << "mine";
  // --skip-existing keeps a.png and writes the figure beside it.
  auto r = atlas(dir, small({"-o", "a.png", "--figure", "a.svg", "--skip-existing"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir + "/a.png"), "mine");
  // The exact list also rules out a temporary file left beside the two outputs.
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"a.png", "a.svg"}));
  // Nothing left to write: nothing is computed, nothing changes.
  r = atlas(dir, small({"-o", "a.png", "--figure", "a.svg", "--skip-existing"}));
  // Having nothing to do counts as success, so repeating a finished command doesn't fail.
  EXPECT_EQ(r.status, 0);
  r = atlas(dir, small({"-o", "a.png", "--force"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // The old content could not be read as a PNG, so a readable file proves that --force replaced
  // it.
  EXPECT_TRUE(zxtest::readIndexedPng(dir + "/a.png").ok);
}

TEST(AtlasCommandTest, AFailedWriteLeavesNoFileUnderTheNameNorATemporaryOne) {
  for (const std::string flag : {"-o", "--figure", "--data"}) {
    // Each flag gets a new directory, so that after the failure it must be completely empty.
    const std::string dir = zxtest::makeScratchDir();
    const std::string name = flag == "-o" ? "big.png" : flag == "--figure" ? "big.svg" : "big.npz";
    // Rows of cells that differ, so that the file outgrows the limit.
    auto args = small({"--show", "multiplier", "--size", "900x600", "--transient", "0", "--measure", "1", flag, name});
    // The last argument is the file size limit the run is held to, far below what 540000 cells
    // need. The multiplier follows from h and p alone, so the cells differ even though --transient
    // 0 and --measure 1 keep the run short.
    auto r = atlas(dir, args, 20000);
    // Status 1 stands for a failure during the work, as opposed to status 2 for bad input.
    EXPECT_EQ(r.status, 1) << name << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(": File too large"), std::string::npos) << r.err;
    EXPECT_EQ(entries(dir), std::vector<std::string>{}) << name;
  }
}

TEST(AtlasCommandTest, AStoppedRunLeavesNoFileNorATemporaryOne) {
  // Long enough on one thread to be stopped half way, with all three files
  // being written at once.
  const std::string dir = zxtest::makeScratchDir();
  // The command is started without waiting for it, because the test has to act while it is still
  // running.
  const pid_t pid = clitest::startbinary(dir, {"atlas", "--size", "400x300", "--threads", "1", "--quiet", "-o",
                                               "a.png", "--figure", "a.svg", "--data", "a.npz"});
  // Stop it once the picture's temporary file is there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Any entry in the directory ends the wait. The deadline of 60 seconds keeps the test from
  // hanging if the run never creates a file.
  while (entries(dir).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The picture's file may be the first of three, so a little more time lets the others be opened
  // too.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, SIGTERM);
  int st = 0;
  // The process must be gone before the directory is listed, or its files could still be on their
  // way out.
  waitpid(pid, &st, 0);
  // The run has to die of the signal itself. Cleaning up and then exiting normally would fail
  // here, just as a run that finished too early does.
  ASSERT_TRUE(WIFSIGNALED(st)) << "the run ended before it was stopped";
  EXPECT_EQ(entries(dir), std::vector<std::string>{});
}

TEST(AtlasCommandTest, AWideAtlasTakesMemoryByItsWidth) {
  // 100 MB of cells at once; in bands the run needs a few MB.
  const std::string dir = zxtest::makeScratchDir();
  // A million cells with one start and one measured step each: the width is what strains the
  // memory, while the work stays small.
  auto r = atlas(dir, {"--size", "40000x25", "--transient", "0", "--measure", "1", "--starts", "1.1,1", "--threads",
                       "2", "--quiet", "-o", "wide.png", "--figure", "wide.svg", "--data", "wide.npz"});
  ASSERT_EQ(r.status, 0) << r.err;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The limit is 64 MB, counted in KB. It is left out under the address and thread sanitizers,
  // whose own bookkeeping adds to the memory of the process.
  EXPECT_LT(r.maxRssKb, 64 * 1024);
#endif
  EXPECT_TRUE(zxtest::readIndexedPng(dir + "/wide.png").ok);
}

TEST(AtlasCommandTest, HelpListsEveryOptionAndTheMainHelpTheCommand) {
  auto r = zxtest::runArgs({"atlas", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, zx::cli::atlashelptext());
  // These two are looked for anywhere in the text, while the options in the next list must have
  // two spaces before them, as at the start of an entry.
  for (const char* o : {"--hmax", "--pmax"}) EXPECT_NE(r.out.find(o), std::string::npos) << o;
  for (const char* o : {"--hmin", "--pmin", "--starts", "--transient", "--measure",
                        "--max-period", "--size", "--show", "--overlay", "--figure", "--data", "-o FILE.png",
                        "--params", "--write-params", "--from", "--force", "--skip-existing", "--shard", "--threads",
                        "--quiet", "--help"})
    EXPECT_NE(r.out.find(std::string("  ") + o), std::string::npos) << o;
  // The default starts as --starts reads them, once the line breaks are out.
  std::string flat;
  // Takes the text from the first --starts up to the first --transient, so the help must list them
  // in that order; otherwise nothing is copied and the check below fails.
  for (size_t at = r.out.find("--starts"); at < r.out.find("--transient"); ++at)
    if (r.out[at] != '\n' && r.out[at] != ' ') flat += r.out[at];
  EXPECT_NE(flat.find(zx::cli::startstext(zx::atlas::defaultstarts())), std::string::npos) << flat;
  EXPECT_NE(zxtest::runArgs({"--help"}).out.find("zorpinex atlas --help"), std::string::npos);
}

TEST(AtlasCommandTest, ProgressCountsCellsOnlyOnATerminal) {
  const std::string dir = zxtest::makeScratchDir();
  auto args = small({"-o", "p.png"});
  // small() adds --quiet, and with it an empty stderr would prove nothing about the terminal
  // check. The erase relies on the word being there, since erasing the end iterator is undefined.
  args.erase(std::find(args.begin(), args.end(), "--quiet"));
  auto r = atlas(dir, args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");  // not a terminal
  int st = 0;
  const std::string seen = clitest::onterminal(dir, "atlas --size 64x48 --transient 200 --measure 200 -o t.png", st);
  // 127 is the shell's status for a command it can't find, so a system without script skips the
  // rest instead of failing.
  if (WIFEXITED(st) && WEXITSTATUS(st) == 127) GTEST_SKIP() << "no script(1) to give the run a terminal";
  EXPECT_EQ(st, 0) << seen;
  // rfind with position 0 tests only the beginning of the text: the first thing on the terminal
  // must be a carriage return and the counter.
  EXPECT_EQ(seen.rfind("\rcells ", 0), 0u) << seen;
  // 64 times 48 is 3072, so the last count shown must be the full number of cells.
  EXPECT_NE(seen.find("cells 3072/3072  100%"), std::string::npos) << seen;
  // The counter is redrawn in place with carriage returns, so however often it changes it takes up
  // a single line.
  EXPECT_EQ(lines(seen), 1) << seen;
}

}  // namespace
