// SPDX-License-Identifier: MIT
#include "cli/tiles/viewjson.h"

#include "params/decimal.h"

namespace zx::tiles {

namespace {

// Only the quote and the backslash gain a backslash, so a"b comes out as "a\"b"; control
// characters pass through unescaped.
std::string quoted(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

}  // namespace

std::string viewjson(const View& v, int depth) {
  const Rect r = rootrect(v);
  std::string j = "{\n";
  j += "  \"plane\": " + quoted(planename(v.plane)) + ",\n";
  j += "  \"tilesize\": " + std::to_string(kTileSide) + ",\n";
  j += "  \"depth\": " + std::to_string(depth) + ",\n";
  // The rectangle holds a corner and a size, so the far edges are sums: left -1 with width 4 gives
  // right 3.
  j += "  \"bounds\": {\"left\": " + shortest(r.left) + ", \"bottom\": " + shortest(r.bottom) +
       ", \"right\": " + shortest(r.left + r.width) + ", \"top\": " + shortest(r.bottom + r.height) + "},\n";
  j += "  \"parameters\": {";
  bool first = true;
  for (const auto& [name, value] : viewitems(v)) {
    // The separator goes before each item, so no comma trails the last. Numeric values are quoted
    // too, as strings.
    j += std::string(first ? "\n" : ",\n") + "    " + quoted(name) + ": " + quoted(value);
    first = false;
  }
  return j + "\n  }\n}\n";
}

}  // namespace zx::tiles
