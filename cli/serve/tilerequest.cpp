// SPDX-License-Identifier: MIT
#include "cli/serve/tilerequest.h"

#include "params/decimal.h"

namespace zx::serve {

namespace {

constexpr std::string_view kPrefix = "/tile/";
// The path up to the next '/', or to the end, taken off it.
std::string_view nextname(std::string_view& path) {
  // Without a slash the whole rest is the name and path becomes empty, so missing parts show up as
  // empty names.
  const auto slash = path.find('/');
  const std::string_view name = path.substr(0, slash);
  path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  return name;
}

bool number(std::string_view s, long long& v) {
  long n;
  // Digits alone; more digits than 2^60 has are never a tile.
  if (s.empty() || s.size() > 19) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  if (!parsecount(s, 0, 999999999999999999L, n)) return false;
  v = n;
  return true;
}

}  // namespace

// substr clamps its length, so a target shorter than the prefix just compares unequal.
bool istilepath(std::string_view target) { return target.substr(0, kPrefix.size()) == kPrefix; }

// Fills r as it goes, so after an error r may be partly written and must not be used.
std::string readtilerequest(std::string_view target, TileRequest& r) {
  const auto q = target.find('?');
  std::string_view path = target.substr(0, q), query = q == std::string_view::npos ? "" : target.substr(q + 1);
  if (!istilepath(path)) return "not a tile";
  path.remove_prefix(kPrefix.size());
  // Each call takes one name off path, so the order of these declarators is the order in the
  // address: atlas/3/5/2.png gives "atlas", "3", "5" and leaves "2.png" for y.
  const std::string_view plane = nextname(path), z = nextname(path), x = nextname(path);
  std::string_view y = path;
  // Five characters are the least: one digit and ".png".
  if (y.find('/') != std::string_view::npos || y.size() < 5 || y.substr(y.size() - 4) != ".png")
    return "a tile is /tile/PLANE/Z/X/Y.png";
  y.remove_suffix(4);
  if (!tiles::planenamed(plane, r.view.plane)) return "'" + std::string(plane) + "' is not phase or atlas";
  long long zv, xv, yv;
  if (!number(z, zv) || !number(x, xv) || !number(y, yv)) return "a tile's Z, X and Y are whole numbers";
  // Checked before zv is narrowed to int below. X and Y are not compared with the zoom here; the
  // server does that with checkindex.
  if (zv > tiles::kMaxZoom) return "zoom " + std::string(z) + " is not from 0 to " + std::to_string(tiles::kMaxZoom);
  r.index = {int(zv), xv, yv};

  return tiles::readviewquery(query, r.view, tiles::ViewReader::Source::tile);
}

// Built from the parsed values, not the address text; each item ends in "&", so neighbouring items
// stay apart.
std::string tilekey(const TileRequest& r) {
  std::string key = std::string(tiles::planename(r.view.plane)) + "/" + std::to_string(r.index.z) + "/" +
                    std::to_string(r.index.x) + "/" + std::to_string(r.index.y) + "?";
  for (const auto& [name, value] : tiles::viewitems(r.view)) key += name + "=" + value + "&";
  return key;
}

}  // namespace zx::serve
