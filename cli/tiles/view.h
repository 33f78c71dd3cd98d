// SPDX-License-Identifier: MIT
// A view of tiles: the plane, and the root rectangle with what else the
// pictures take. The phase plane's are the parameter set's names (the
// render command's, but for the size: a tile is 256 x 256); the atlas's are
// the atlas command's (its region, hmin to hmax across and pmin to pmax up,
// the starts, the run's lengths, what it shows), but for the size and the
// overlay. The explorer's address carries both planes' names, and is read
// here for its panes, its tiles and its posters alike.
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/atlasparams.h"
#include "cli/tiles/scheme.h"
#include "params/codec.h"
#include "params/set.h"

namespace zx::tiles {

enum class Plane { phase, atlas };
const char* planename(Plane plane);
bool planenamed(std::string_view name, Plane& plane);

// How far out an atlas's tiles may reach, either way.
constexpr double kAtlasReach = 4;

struct View {
  Plane plane = Plane::phase;
  Parameters phase = defaultparameters();  // as given; corrected as the render command corrects it
  cli::AtlasParameters atlas;              // its size only for a poster
};

// NAME VALUE items of a view.
class ViewReader {
 public:
  enum class Source {
    // `zorpinex tiles`: the plane's own names alone, each once.
    commandline,
    // The explorer's address (a name given again counts the last time):
    // both planes' names, each read and checked, the other plane's then
    // left alone. A tile's takes no size; a poster's size is its own
    // plane's; the address's own is the phase picture's.
    tile,
    poster,
    address,
  };
  ViewReader(View& v, Source source);
  // Empty, or one line: "unknown name 'hue'", "h: 'abc' is not a number",
  // "hmin is for the atlas".
  std::string read(std::string_view name, std::string_view value);
  // Empty, or what is wrong with the items together ("hmin 1 is not below
  // hmax 0.5").
  std::string finish() const;

 private:
  View& view_;
  Source source_;
  ParameterReader phase_;
  std::set<std::string, std::less<>> seen_;
};

// The items of a request's query into v, read strictly: every % escapes two
// hex digits, every item is NAME=VALUE, 64 of them at most, then finish.
// Empty, or why the query is refused in one line.
std::string readviewquery(std::string_view query, View& v, ViewReader::Source source);

// The atlas names a view takes.
bool isatlasname(std::string_view name);

// The phase plane's parameters as the render command corrects them.
Parameters rootparameters(const View& v);
// The root rectangle of the view's plane.
Rect rootrect(const View& v);

// The view's items as NAME and VALUE text, corrected, in a fixed order:
// what a link to its tiles carries, and what view.json records. An atlas's
// names past its region are listed when they are not the atlas command's
// defaults, so that a pyramid of the plain atlas reads as it always has.
std::vector<std::pair<std::string, std::string>> viewitems(const View& v);

}  // namespace zx::tiles
