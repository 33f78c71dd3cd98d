// SPDX-License-Identifier: MIT
// A view of tiles: the plane, and the root rectangle with what else the
// pictures take. The phase plane's are the parameter set's names (the
// render command's, but for the size: a tile is 256 x 256); the atlas's are
// its region, hmin to hmax across and pmin to pmax up.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/tiles/scheme.h"
#include "params/codec.h"
#include "params/set.h"

namespace zx::tiles {

enum class Plane { phase, atlas };
const char* planename(Plane plane);
bool planenamed(std::string_view name, Plane& plane);

struct AtlasRegion {
  double hmin = 0, hmax = 1, pmin = 0, pmax = 1;
};
// How far out the atlas's region may reach, either way.
constexpr double kAtlasReach = 4;

struct View {
  Plane plane = Plane::phase;
  Parameters phase = defaultparameters();  // as given; corrected as the render command corrects it
  AtlasRegion atlas;
};

// NAME VALUE items of a view, each name once.
class ViewReader {
 public:
  explicit ViewReader(View& v) : view_(v), phase_(v.phase, ParameterReader::Repeats::refused) {}
  // Empty, or one line: "unknown name 'hue'", "h: 'abc' is not a number",
  // "hmin is for the atlas".
  std::string read(std::string_view name, std::string_view value);
  // Empty, or what is wrong with the items together ("hmin 1 is not below
  // hmax 0.5").
  std::string finish() const;

 private:
  View& view_;
  ParameterReader phase_;
  std::set<std::string, std::less<>> seen_;
};

bool isatlasname(std::string_view name);

// The phase plane's parameters as the render command corrects them.
Parameters rootparameters(const View& v);
// The root rectangle of the view's plane.
Rect rootrect(const View& v);

// The view's items as NAME and VALUE text, corrected, in a fixed order:
// what a link to its tiles carries, and what view.json records.
std::vector<std::pair<std::string, std::string>> viewitems(const View& v);

}  // namespace zx::tiles
