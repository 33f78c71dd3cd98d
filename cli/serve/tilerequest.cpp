// SPDX-License-Identifier: MIT
#include "cli/serve/tilerequest.h"

#include "params/decimal.h"

namespace zx::serve {

namespace {

constexpr std::string_view kPrefix = "/tile/";
// More items than a view has names is never a view.
constexpr int kMaxItems = 64;

int hexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path up to the next '/', or to the end, taken off it.
std::string_view nextname(std::string_view& path) {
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

bool istilepath(std::string_view target) { return target.substr(0, kPrefix.size()) == kPrefix; }

bool percentdecoded(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int hi = hexdigit(text[i + 1]), lo = hexdigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += char(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string readtilerequest(std::string_view target, TileRequest& r) {
  const auto q = target.find('?');
  std::string_view path = target.substr(0, q), query = q == std::string_view::npos ? "" : target.substr(q + 1);
  if (!istilepath(path)) return "not a tile";
  path.remove_prefix(kPrefix.size());
  const std::string_view plane = nextname(path), z = nextname(path), x = nextname(path);
  std::string_view y = path;
  if (y.find('/') != std::string_view::npos || y.size() < 5 || y.substr(y.size() - 4) != ".png")
    return "a tile is /tile/PLANE/Z/X/Y.png";
  y.remove_suffix(4);
  if (!tiles::planenamed(plane, r.view.plane)) return "'" + std::string(plane) + "' is not phase or atlas";
  long long zv, xv, yv;
  if (!number(z, zv) || !number(x, xv) || !number(y, yv)) return "a tile's Z, X and Y are whole numbers";
  if (zv > tiles::kMaxZoom) return "zoom " + std::string(z) + " is not from 0 to " + std::to_string(tiles::kMaxZoom);
  r.index = {int(zv), xv, yv};

  tiles::ViewReader reader(r.view);
  int items = 0;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (item.empty()) continue;
    if (++items > kMaxItems) return "more than " + std::to_string(kMaxItems) + " items in the query";
    const auto eq = item.find('=');
    if (eq == std::string_view::npos) return "'" + std::string(item.substr(0, 40)) + "' is not NAME=VALUE";
    std::string name, value;
    if (!percentdecoded(item.substr(0, eq), name) || !percentdecoded(item.substr(eq + 1), value))
      return "a % in the query that is not followed by two hex digits";
    if (std::string err = reader.read(name, value); !err.empty()) return err;
  }
  return reader.finish();
}

std::string tilekey(const TileRequest& r) {
  std::string key = std::string(tiles::planename(r.view.plane)) + "/" + std::to_string(r.index.z) + "/" +
                    std::to_string(r.index.x) + "/" + std::to_string(r.index.y) + "?";
  for (const auto& [name, value] : tiles::viewitems(r.view)) key += name + "=" + value + "&";
  return key;
}

}  // namespace zx::serve
