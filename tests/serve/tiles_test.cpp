// SPDX-License-Identifier: MIT
// `zorpinex tiles`, the real binary: every tile is the render command's
// picture of its rectangle, shards add up to the whole pyramid, nothing is
// replaced unless told to, and bad input writes nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "cli/tiles/scheme.h"
#include "servetest.h"
#include "zorpinex/atlas.h"

namespace {

using namespace servetest;
using zxtest::makeScratchDir;
using zxtest::readFile;

// Runs the tiles command in fresh scratch folders and checks its exit status, its exact error text
// and the files it leaves. Options go through tilesargs, which puts the command name first and
// --quiet last, and results are found through tile. The expected pictures come from a second
// route, either the render command or the atlas library, while the shard and overwrite tests
// compare runs of the command with each other.
std::vector<std::string> tilesargs(std::vector<std::string> args) {
  args.insert(args.begin(), "tiles");
  args.push_back("--quiet");
  return args;
}

// Works only for runs given "-o pyr" in dir. Level 1, x 1, y 0 of the phase plane is
// dir/pyr/phase/1/1/0.png.
std::string tile(const std::string& dir, const std::string& plane, int z, long long x, long long y) {
  return dir + "/pyr/" + plane + "/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png";
}

TEST(TilesCommandTest, EveryTileIsTheRenderCommandsPictureOfItsRectangle) {
  using zx::tiles::Rect;
  // The root repeats what the view says, because the test works out tile rectangles itself. The
  // empty view pins the default rectangle: left 0, width 6, bottom 0, height 4.5.
  const struct {
    std::vector<std::string> view;  // --NAME VALUE, given to both commands
    Rect root;
  } cases[] = {
      {{}, {0, 6, 0, 4.5}},
      {{"--xcorner", "-0.7", "--xside", "3.3", "--ycorner", "0.1", "--yside", "2.9", "--coloring", "circle",
        "--palette", "c", "--cycle", "40", "--iterations", "100", "--h", "0.6", "--p", "0.3"},
       {-0.7, 3.3, 0.1, 2.9}},
  };
  for (const auto& c : cases) {
    const std::string dir = makeScratchDir();
    std::vector<std::string> args = c.view;
    args.insert(args.end(), {"--depth", "3", "-o", "pyr"});
    const auto r = run(dir, tilesargs(args));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // view.json plus 4^z tiles for each level from 0 to 3, 86 files in all.
    EXPECT_EQ(filesunder(dir + "/pyr").size(), size_t(1 + 1 + 4 + 16 + 64));
    // At least one tile from each level, as z, x, y. Unequal x and y, as in 2/0/3, would show the
    // two being swapped, and 3/7/7 is the last corner of the deepest level.
    const zx::tiles::TileIndex picked[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 3}, {3, 5, 2}, {3, 7, 7}};
    for (const auto& t : picked) {
      const Rect rect = zx::tiles::tilerect(c.root, t);
      // The view may hold a rectangle of its own; renderrect puts the tile's after it. r.png is
      // written anew for each tile, so it must be compared before the next turn.
      const std::string want = renderrect(dir, "r.png", rect.left, rect.width, rect.bottom, rect.height, c.view);
      EXPECT_EQ(samepicture(tile(dir, "phase", t.z, t.x, t.y), want), "") << t.z << "/" << t.x << "/" << t.y;
      // The parameters travel with the tile, as with any picture.
      EXPECT_EQ(zxtest::readIndexedPng(tile(dir, "phase", t.z, t.x, t.y)).text, zxtest::readIndexedPng(want).text);
    }
  }
}

TEST(TilesCommandTest, AnAtlasTileIsTheAtlasOfItsRegionByZone) {
  const std::string dir = makeScratchDir();
  const auto r = run(dir, tilesargs({"--plane", "atlas", "--hmin", "0.25", "--hmax", "1", "--pmin", "0", "--pmax",
                                     "1.5", "--depth", "1", "-o", "pyr"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto png = zxtest::readIndexedPng(tile(dir, "atlas", 1, 1, 0));
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, 256);
  zx::atlas::AtlasDescription region;
  // Tile 1/1/0 is the right half in h, from (0.25 + 1) / 2 = 0.625, and the upper half in p, from
  // 1.5 / 2 = 0.75, since y counts from the top.
  region.hmin = 0.625, region.hmax = 1, region.pmin = 0.75, region.pmax = 1.5;
  region.width = region.height = 256;
  region.starts = zx::atlas::defaultstarts();
  zx::render::RenderSettings rs;
  rs.threads = 8;
  std::vector<uint8_t> zones;
  // Rows are appended as they arrive, so the comparison relies on getting them one at a time and
  // top row first, even with 8 threads set.
  zx::atlas::renderatlas(region, rs, [&](const zx::atlas::Cell* row) {
    for (int i = 0; i < 256; ++i) zones.push_back(row[i].zone);
  });
  // The tile's palette indices are the zone numbers themselves, so no mapping is needed.
  EXPECT_EQ(png.pixels, zones);
  // Zone 1 light red, 2 light blue, 3 green, 4 brown.
  const std::vector<uint8_t> chart = {0, 0, 0, 255, 85, 85, 85, 85, 255, 0, 170, 0, 170, 85, 0};
  // Fifteen bytes are five colours of three bytes, for indices 0 to 4, with 0 black. Later palette
  // entries are not checked.
  EXPECT_EQ(std::vector<uint8_t>(png.palette.begin(), png.palette.begin() + 15), chart);
  EXPECT_NE(readFile(dir + "/pyr/view.json").find("\"plane\": \"atlas\""), std::string::npos);
}

TEST(TilesCommandTest, ShardsMakeTheWholePyramid) {
  const std::string whole = makeScratchDir(), shards = makeScratchDir();
  const std::vector<std::string> view = {"--xcorner", "1", "--xside", "2", "--iterations", "64", "--depth", "3",
                                         "-o", "pyr"};
  ASSERT_EQ(run(whole, tilesargs(view)).status, 0);
  auto shard = view;
  // The shard value must stay the last argument, because the second run swaps it through back().
  shard.insert(shard.end(), {"--shard", "0/2"});
  ASSERT_EQ(run(shards, tilesargs(shard)).status, 0);
  const auto half = filesunder(shards + "/pyr");
  // Shard 0 of 2 gets 43 of the 85 tiles, which leaves 42 for shard 1.
  EXPECT_EQ(half.size(), size_t(1 + 43));  // view.json and every other of 85 tiles
  shard.back() = "1/2";
  // This run writes into a folder that already has a view.json, without --force: the same view and
  // depth must be accepted there.
  const auto second = run(shards, tilesargs(shard));
  ASSERT_EQ(second.status, 0) << second.err;
  const auto files = filesunder(whole + "/pyr");
  // The lists must agree before the files are compared, or a missing tile would show up only as a
  // difference in content. The byte comparison covers view.json too, so it can't depend on the
  // shard.
  ASSERT_EQ(filesunder(shards + "/pyr"), files);
  for (const auto& f : files)
    EXPECT_EQ(readFile(shards + "/pyr/" + f), readFile(whole + "/pyr/" + f)) << f;
}

TEST(TilesCommandTest, ExistingTilesAreKeptSkippedOrReplacedAsTold) {
  const std::string dir = makeScratchDir();
  const std::vector<std::string> view = {"--iterations", "32", "--depth", "1", "-o", "pyr"};
  ASSERT_EQ(run(dir, tilesargs(view)).status, 0);
  const std::string planted = tile(dir, "phase", 1, 1, 1);
  // Text that is no PNG tells the outcomes apart: it survives a skip, and the file decodes again
  // only once it has been replaced.
  std::ofstream(planted) << "mine";
  ::unlink(tile(dir, "phase", 1, 0, 0).c_str());

  auto again = run(dir, tilesargs(view));
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err, "zorpinex tiles: pyr/phase/0/0/0.png exists (use --force to replace it, or --skip-existing "
                       "to keep it)\n");
  auto skip = view;
  skip.push_back("--skip-existing");
  // One run has to do both: leave the planted file alone and fill the gap left by the removed
  // tile.
  ASSERT_EQ(run(dir, tilesargs(skip)).status, 0);
  EXPECT_EQ(readFile(planted), "mine");
  EXPECT_TRUE(zxtest::readIndexedPng(tile(dir, "phase", 1, 0, 0)).ok);

  // Another view over this one's tiles needs --force, which redoes them all.
  auto other = view;
  // The overwrite option goes last so that back() can turn it into --force below. --skip-existing
  // alone must be refused here, or tiles of two views would end up in one pyramid.
  other.insert(other.end(), {"--h", "0.5", "--skip-existing"});
  again = run(dir, tilesargs(other));
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err, "zorpinex tiles: pyr/view.json describes another view or depth (use --force to replace it)\n");
  other.back() = "--force";
  ASSERT_EQ(run(dir, tilesargs(other)).status, 0);
  EXPECT_TRUE(zxtest::readIndexedPng(planted).ok);
  EXPECT_NE(readFile(dir + "/pyr/view.json").find("\"h\": \"0.5\""), std::string::npos);
  // Looks for leftover names that start with a dot. For view.json, which has no slash, rfind gives
  // npos, and npos + 1 wraps to 0, the first character.
  for (const auto& f : filesunder(dir + "/pyr")) EXPECT_NE(f[f.rfind('/') + 1], '.') << f;
}

TEST(TilesCommandTest, BadInputIsOneLineAndWritesNothing) {
  // Each row holds the options and the message expected after the "zorpinex tiles: " prefix. In
  // the row with left edge 12, the root starts at 4 and is 16 wide, so the right half begins at 4
  // + 8 = 12.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"-o", "pyr"}, "no depth (--depth D; see zorpinex tiles --help)"},
      {{"--depth", "1"}, "no output folder (-o DIR; see zorpinex tiles --help)"},
      {{"--depth", "13", "-o", "pyr"}, "--depth: '13' is not a whole number from 0 to 12"},
      {{"--depth", "1", "-o", "pyr", "--hue", "3"}, "unknown option --hue (see zorpinex tiles --help)"},
      {{"--depth", "1", "-o", "pyr", "--size", "10x10"}, "--size: a tile is always 256x256"},
      {{"--depth", "1", "-o", "pyr", "--h", "x"}, "--h: 'x' is not a number"},
      {{"--depth", "1", "-o", "pyr", "--h", "0.5", "--h", "0.6"}, "--h given twice"},
      {{"--depth", "1", "-o", "pyr", "--hmin", "0.5"}, "--hmin is for the atlas"},
      {{"--plane", "atlas", "--depth", "1", "-o", "pyr", "--h", "0.5"}, "--h is for the phase plane"},
      {{"--plane", "atlas", "--depth", "1", "-o", "pyr", "--hmin", "1"}, "hmin 1 is not below hmax 1"},
      {{"--plane", "atlas", "--depth", "1", "-o", "pyr", "--pmax", "9"}, "--pmax: 9 is not from -4 to 4"},
      // The atlas command's other names, but for what is not a tile's.
      {{"--depth", "1", "-o", "pyr", "--show", "period"}, "--show is for the atlas"},
      {{"--plane", "atlas", "--depth", "1", "-o", "pyr", "--show", "hue"},
       "--show: 'hue' is not one of zones, lyapunov, rotation, period, escape, multiplier"},
      {{"--plane", "atlas", "--depth", "1", "-o", "pyr", "--measure", "1", "--measure", "2"}, "--measure given twice"},
      {{"--plane", "atlas", "--depth", "1", "-o", "pyr", "--overlay", "yes"},
       "unknown option --overlay (see zorpinex tiles --help)"},
      {{"--plane", "torus", "--depth", "1", "-o", "pyr"}, "--plane: 'torus' is not phase or atlas"},
      {{"--depth", "1", "-o", "pyr", "--shard", "2/2"}, "--shard: '2/2' is not K/N with 0 <= K < N"},
      {{"--depth", "1", "-o", "pyr", "--force", "--skip-existing"}, "give --force or --skip-existing, not both"},
      // The right half's tiles would start past 8, where no picture starts.
      {{"--xcorner", "4", "--xside", "16", "--depth", "1", "-o", "pyr"},
       "tile 1/1/0: the tile's left edge 12 is outside -8 to 8, where pictures start"},
      {{"--depth", "1", "-o", "pyr", "extra"}, "unexpected argument 'extra' (see zorpinex tiles --help)"},
  };
  for (const auto& c : cases) {
    const std::string dir = makeScratchDir();
    const auto r = run(dir, tilesargs(c.args));
    EXPECT_EQ(r.status, 2) << c.err;
    // Comparing the whole text, with its single newline at the end, also proves that nothing else
    // was printed to standard error.
    EXPECT_EQ(r.err, std::string("zorpinex tiles: ") + c.err + "\n");
    struct stat st;
    // stat has to fail: even an empty pyr folder would count as something written.
    EXPECT_NE(::stat((dir + "/pyr").c_str(), &st), 0) << c.err;
  }
  // Called without tilesargs, so --help is the only option given.
  const auto help = run(makeScratchDir(), {"tiles", "--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the start, so this checks the first line of the help
  // and leaves the rest free to change.
  EXPECT_EQ(help.out.rfind("usage: zorpinex tiles [options] --depth D -o DIR\n", 0), 0u);
}

}  // namespace
