// SPDX-License-Identifier: MIT
// The server's pieces on their own: the tile cache's bound and order, and
// reading a tile's address.
#include <gtest/gtest.h>

#include "cli/serve/tilecache.h"
#include "cli/serve/tilerequest.h"
#include "params/query.h"

namespace {

using namespace zx::serve;

std::shared_ptr<const std::string> png(size_t n) { return std::make_shared<const std::string>(n, 'x'); }

TEST(TileCacheTest, TheLeastRecentlyUsedGoFirstOncePastTheBytes) {
  // Room for three entries of 1000 bytes with their keys and nodes.
  TileCache cache(3 * (1000 + 2 + 128));
  cache.put("a", png(1000));
  cache.put("b", png(1000));
  cache.put("c", png(1000));
  EXPECT_EQ(cache.count(), 3u);
  ASSERT_NE(cache.find("a"), nullptr);  // a is now the most recent
  cache.put("d", png(1000));
  EXPECT_EQ(cache.find("b"), nullptr);
  EXPECT_NE(cache.find("a"), nullptr);
  EXPECT_NE(cache.find("c"), nullptr);
  EXPECT_NE(cache.find("d"), nullptr);
  // A larger one makes room for itself; one larger than all is not kept.
  cache.put("e", png(2000));
  EXPECT_EQ(cache.count(), 2u);
  EXPECT_NE(cache.find("e"), nullptr);
  cache.put("huge", png(10000));
  EXPECT_EQ(cache.find("huge"), nullptr);
  EXPECT_LE(cache.bytes(), size_t(3 * (1000 + 2 + 128)));
  // The same key again replaces the entry and its bytes.
  const size_t before = cache.bytes();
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
    EXPECT_EQ(zx::unescaped(bad), std::string(bad) == "%%41" ? "%A" : bad) << bad;
  }

  TileRequest r;
  EXPECT_EQ(readtilerequest("/tile/atlas/3/2/1.png?hmin=0.1&&pmax=0.9", r), "");
  EXPECT_EQ(r.view.plane, zx::tiles::Plane::atlas);
  EXPECT_EQ(r.index.z, 3);
  EXPECT_EQ(r.index.x, 2);
  EXPECT_EQ(r.index.y, 1);
  EXPECT_EQ(r.view.atlas.hmin, 0.1);
  EXPECT_EQ(r.view.atlas.pmax, 0.9);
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
  ASSERT_EQ(readtilerequest("/tile/phase/2/1/1.png?h=0.5&p=0.25", a), "");
  ASSERT_EQ(readtilerequest("/tile/phase/2/1/1.png?p=0.250&h=5e-1&xside=6", b), "");
  EXPECT_EQ(tilekey(a), tilekey(b));
  ASSERT_EQ(readtilerequest("/tile/phase/2/1/0.png?h=0.5&p=0.25", b), "");
  EXPECT_NE(tilekey(a), tilekey(b));
}

}  // namespace
