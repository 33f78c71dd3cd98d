// SPDX-License-Identifier: MIT
// The server's pieces on their own: the tile cache's bound and order, and
// reading a tile's address.
#include <gtest/gtest.h>

#include "cli/serve/tilecache.h"
#include "cli/serve/tilerequest.h"
#include "cli/tiles/view.h"
#include "params/query.h"

namespace {

using namespace zx::serve;

// Calls the tile cache, the tile address reader, the view reader and the query splitter directly,
// with no server process. The readers report through a string, empty for success and otherwise the
// exact message a user sees, so a changed wording fails here. Cache entries are strings of n bytes
// made by this helper, since only their size matters to the bound.
std::shared_ptr<const std::string> png(size_t n) { return std::make_shared<const std::string>(n, 'x'); }

TEST(TileCacheTest, TheLeastRecentlyUsedGoFirstOncePastTheBytes) {
  // Room for three entries of 1000 bytes with their keys and nodes.
  TileCache cache(3 * (1000 + 2 + 128));
  cache.put("a", png(1000));
  cache.put("b", png(1000));
  cache.put("c", png(1000));
  EXPECT_EQ(cache.count(), 3u);
  // A find counts as a use: the order from oldest is now b, c, a, so d pushes out b.
  ASSERT_NE(cache.find("a"), nullptr);  // a is now the most recent
  cache.put("d", png(1000));
  EXPECT_EQ(cache.find("b"), nullptr);
  EXPECT_NE(cache.find("a"), nullptr);
  EXPECT_NE(cache.find("c"), nullptr);
  EXPECT_NE(cache.find("d"), nullptr);
  // A larger one makes room for itself; one larger than all is not kept.
  cache.put("e", png(2000));
  // By the sizes above the bound is 3390 bytes. e takes about 2130 and leaves room for one entry
  // of 1130, so only the newest of the others, d, stays beside it.
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_NE(cache.find("e"), nullptr);
  cache.put("huge", png(10000));
  EXPECT_EQ(cache.find("huge"), nullptr);
  EXPECT_LE(cache.bytes(), size_t(3 * (1000 + 2 + 128)));
  // The same key again replaces the entry and its bytes.
  const size_t before = cache.bytes();
  // Were the old entry's bytes not taken off first, the total would grow with each repeat.
  cache.put("e", png(2000));
  EXPECT_EQ(cache.bytes(), before);
}

TEST(TileRequestTest, AddressesAndQueriesAreReadStrictly) {
  std::string out;
  EXPECT_TRUE(zx::unescaped("a%2Eb%2f%41", out, true));
  EXPECT_EQ(out, "a.b/A");
  // A link someone typed keeps a % that escapes nothing; a request is refused.
  for (const char* bad : {"%", "a%", "a%4", "%g1", "%%41", "%-1"}) {
    EXPECT_FALSE(zx::unescaped(bad, out, true)) << bad;
    // In "%%41" the first % escapes nothing and stays, while %41 is still read as A, which gives
    // "%A".
    EXPECT_EQ(zx::unescaped(bad), std::string(bad) == "%%41" ? "%A" : bad) << bad;
  }

  TileRequest r;
  // The empty item between the two & is skipped, and the path's numbers are zoom, x and y in that
  // order.
  EXPECT_EQ(readtilerequest("/tile/atlas/3/2/1.png?hmin=0.1&&pmax=0.9", r), "");
  EXPECT_EQ(r.view.plane, zx::tiles::Plane::atlas);
  EXPECT_EQ(r.index.z, 3);
  EXPECT_EQ(r.index.x, 2);
  EXPECT_EQ(r.index.y, 1);
  EXPECT_EQ(r.view.atlas.hmin, 0.1);
  EXPECT_EQ(r.view.atlas.pmax, 0.9);
  // Numbers are plain digits, so a sign or a hex prefix is refused. Names keep their case: h=1 is
  // taken before H=1 fails.
  const struct {
    const char* target;
    const char* err;
  } cases[] = {
      {"/tile/phase/1/0.png", "a tile is /tile/PLANE/Z/X/Y.png"},
      {"/tile/phase/1/0/0", "a tile is /tile/PLANE/Z/X/Y.png"},
      {"/tile/phase/+1/0/0.png", "a tile's Z, X and Y are whole numbers"},
      {"/tile/phase/1/0x1/0.png", "a tile's Z, X and Y are whole numbers"},
      {"/tile/phase/61/0/0.png", "zoom 61 is not from 0 to 60"},
      {"/tile/plane/1/0/0.png", "'plane' is not phase or atlas"},
      {"/tile/phase/1/0/0.png?h", "'h' is not NAME=VALUE"},
      {"/tile/phase/1/0/0.png?h=%2", "a % in the query that is not followed by two hex digits"},
      {"/tile/phase/1/0/0.png?h=1&H=1", "unknown name 'H'"},
  };
  for (const auto& c : cases) {
    TileRequest t;
    EXPECT_EQ(readtilerequest(c.target, t), c.err) << c.target;
  }
  // One view, however it is spelled, is one key.
  TileRequest a, b;
  // The key comes from the values read, not from their text: 0.25 and 0.250, or 0.5 and 5e-1, are
  // equal, the order of names does not count, and xside=6 only repeats the default.
  ASSERT_EQ(readtilerequest("/tile/phase/2/1/1.png?h=0.5&p=0.25", a), "");
  ASSERT_EQ(readtilerequest("/tile/phase/2/1/1.png?p=0.250&h=5e-1&xside=6", b), "");
  EXPECT_EQ(tilekey(a), tilekey(b));
  // Only y differs from a, so the tile's index has to be part of the key.
  ASSERT_EQ(readtilerequest("/tile/phase/2/1/0.png?h=0.5&p=0.25", b), "");
  EXPECT_NE(tilekey(a), tilekey(b));
}

}  // namespace

namespace {

// One reader, four readings: what each takes of the same items.
TEST(ViewReaderTest, EachSourceTakesItsNames) {
  using zx::tiles::Plane;
  using zx::tiles::View;
  using Source = zx::tiles::ViewReader::Source;
  // The command line refuses repeats and the other plane's names. A tile request takes both, and
  // for the other plane's names it still wants a readable value but lets a range go: hmax=5 passes
  // on phase and fails on atlas. A poster takes hmax=5 even on the atlas.
  const struct {
    Source source;
    Plane plane;
    std::vector<std::pair<std::string, std::string>> items;
    std::string err;
  } cases[] = {
      {Source::commandline, Plane::phase, {{"h", "0.5"}, {"h", "0.6"}}, "h given twice"},
      {Source::commandline, Plane::phase, {{"show", "period"}}, "show is for the atlas"},
      {Source::commandline, Plane::atlas, {{"iterations", "9"}}, "iterations is for the phase plane"},
      {Source::commandline, Plane::atlas, {{"hmax", "5"}}, "hmax: 5 is not from -4 to 4"},
      {Source::tile, Plane::phase, {{"h", "0.5"}, {"h", "0.6"}, {"show", "period"}, {"hmax", "5"}}, ""},
      {Source::tile, Plane::phase, {{"measure", "0"}}, "measure: '0' is not a whole number from 1 to 100000000"},
      {Source::tile, Plane::atlas, {{"hmax", "5"}}, "hmax: 5 is not from -4 to 4"},
      {Source::tile, Plane::atlas, {{"size", "9x9"}}, "size: a tile is always 256x256"},
      {Source::tile, Plane::atlas, {{"overlay", "no"}}, "unknown name 'overlay'"},
      {Source::tile, Plane::atlas, {{"iterations", "x"}}, "iterations: 'x' is not a number"},
      {Source::poster, Plane::atlas, {{"hmax", "5"}, {"size", "9x7"}}, ""},
      {Source::poster, Plane::phase, {{"size", "9x7"}, {"mode", "13h"}}, "give size or mode, not both"},
      {Source::address, Plane::phase, {{"size", "9x7"}, {"hmin", "2"}}, "hmin 2 is not below hmax 1"},
  };
  for (const auto& c : cases) {
    View v;
    // The plane is set before any item is read, because it decides which names and ranges apply.
    v.plane = c.plane;
    zx::tiles::ViewReader reader(v, c.source);
    std::string err;
    for (const auto& [name, value] : c.items)
      if (err.empty()) err = reader.read(name, value);
    // finish() runs only if each item was taken, so err holds the first failure and not a later
    // one.
    if (err.empty()) err = reader.finish();
    EXPECT_EQ(err, c.err) << c.items.front().first << " " << int(c.source);
  }
  // The poster's size is its own plane's.
  View atlas;
  atlas.plane = Plane::atlas;
  ASSERT_EQ(zx::tiles::readviewquery("size=9x7&hmax=5", atlas, Source::poster), "");
  EXPECT_EQ(atlas.atlas.width, 9);
  // The size went to the atlas alone; the phase plane keeps its default width of 640.
  EXPECT_EQ(atlas.phase.width, 640);
}

TEST(QueryItemsTest, LinksAreTakenAsTheyStandRequestsStrictly) {
  auto items = [](std::string_view q, zx::QueryRules rules) {
    std::string out;
    // The callback's result is an error text; the comma expression appends the item and then
    // returns an empty string, which lets the reading go on.
    const std::string err = zx::eachqueryitem(
        q, [&](const std::string& n, const std::string& v) { return out += n + "=" + v + ";", std::string(); },
        rules);
    return err.empty() ? out : "error: " + err;
  };
  // Without strict rules b gets an empty value, %63 becomes the name c, and the unfinished %2
  // stays as typed.
  EXPECT_EQ(items("&&a=1&b&%63=%&d=%41%2", {}), "a=1;b=;c=%;d=A%2;");
  // A limit of 0 means no limit: a=1 passes, and the error is about b's missing value.
  EXPECT_EQ(items("a=1&b", {true, 0}), "error: 'b' is not NAME=VALUE");
  EXPECT_EQ(items("a=%4", {true, 0}), "error: a % in the query that is not followed by two hex digits");
  EXPECT_EQ(items("a=1&&b=2&c=3", {true, 2}), "error: more than 2 items in the query");
  // Empty items do not count towards the limit, so two real ones fit a limit of 2.
  EXPECT_EQ(items("a=1&&b=2", {true, 2}), "a=1;b=2;");
}

}  // namespace
