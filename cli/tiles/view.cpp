// SPDX-License-Identifier: MIT
#include "cli/tiles/view.h"

#include <cmath>

#include "params/decimal.h"
#include "params/query.h"

namespace zx::tiles {

namespace {

// Turns names and values from a command line or a query into a View, and a View back into
// rectangles, parameters and lists of names and values. ViewReader::read sends each item to the
// atlas or the phase reader by its name, the plane and the source; finish belongs after the last
// item, because it checks the atlas values together. On the way back, rootparameters supplies the
// corrected phase values that rootrect and viewitems build on.
constexpr const char* kRegionNames[] = {"hmin", "hmax", "pmin", "pmax"};

bool isregionname(std::string_view name) {
  for (const char* n : kRegionNames)
    if (name == n) return true;
  return false;
}

// Only for names that isregionname accepts: anything else would come back as pmax.
double regionvalue(const cli::AtlasParameters& a, std::string_view name) {
  return name == "hmin" ? a.hmin : name == "hmax" ? a.hmax : name == "pmin" ? a.pmin : a.pmax;
}

}  // namespace

const char* planename(Plane plane) { return plane == Plane::atlas ? "atlas" : "phase"; }

bool planenamed(std::string_view name, Plane& plane) {
  if (name == "phase") plane = Plane::phase;
  else if (name == "atlas") plane = Plane::atlas;
  else return false;
  return true;
}

bool isatlasname(std::string_view name) { return name != "size" && name != "overlay" && cli::isatlasname(name); }

// The view's plane has to be set before the first read, which looks at it for each item. Values go
// into the view as they are read, so an error leaves the earlier ones in place.
ViewReader::ViewReader(View& v, Source source)
    : view_(v),
      source_(source),
      phase_(v.phase, source == Source::commandline ? ParameterReader::Repeats::refused
                                                    : ParameterReader::Repeats::lastcounts) {}

std::string ViewReader::read(std::string_view name, std::string_view value) {
  const bool commandline = source_ == Source::commandline, atlas = view_.plane == Plane::atlas;
  const std::string n(name);
  if (name == "size" || name == "mode") {
    // Returning the bare name first lets the command line put its dashes in front.
    if (commandline || source_ == Source::tile) return n + ": a tile is always 256x256";
    // An atlas poster's size is its own; the mode stands for a phase picture's.
    if (source_ == Source::poster && atlas && name == "size") {
      const std::string err = cli::setatlasvalue(view_.atlas, name, value);
      return err.empty() ? err : n + ": " + err;
    }
    return phase_.read(name, value);
  }
  // The page draws the overlay over its own atlas tiles; its address keeps it.
  if (name == "overlay" && source_ == Source::address) {
    const std::string err = cli::setatlasvalue(view_.atlas, name, value);
    return err.empty() ? err : n + ": " + err;
  }
  if (isatlasname(name)) {
    if (commandline && !atlas) return n + " is for the atlas";
    // Repeats are refused for the command line alone; from other sources a later atlas value is
    // simply set over the earlier one.
    if (commandline && !seen_.insert(n).second) return n + " given twice";
    if (std::string err = cli::setatlasvalue(view_.atlas, name, value); !err.empty()) return n + ": " + err;
    // An atlas's tiles keep to where the map is worth looking at; a poster
    // is the atlas command's, anywhere.
    const bool tiled = commandline || source_ == Source::tile;
    // The test is a negated <=, so a value that is not a number would fail it too. It reads the
    // value back from the view, where it has already been stored.
    if (tiled && atlas && isregionname(name) && !(std::fabs(regionvalue(view_.atlas, name)) <= kAtlasReach))
      return n + ": " + std::string(value) + " is not from -" + shortest(kAtlasReach) + " to " + shortest(kAtlasReach);
    return "";
  }
  if (commandline && atlas && isparametername(name)) return n + " is for the phase plane";
  return phase_.read(name, value);
}

std::string ViewReader::finish() const {
  // The atlas command's words name its options; here they are names.
  std::string err = cli::checkatlas(view_.atlas);
  // Erases one pair of dashes a round until none is left, so --hmin reads as hmin.
  for (size_t at; (at = err.find("--")) != std::string::npos;) err.erase(at, 2);
  return err;
}

std::string readviewquery(std::string_view query, View& v, ViewReader::Source source) {
  // More items than a view has names is never a view.
  const QueryRules rules{true, 64};
  ViewReader reader(v, source);
  const std::string err = eachqueryitem(
      query, [&](const std::string& name, const std::string& value) { return reader.read(name, value); }, rules);
  return err.empty() ? reader.finish() : err;
}

// Corrects a copy, so the view keeps its values as given, and sets the tile's size over whatever
// size they hold.
Parameters rootparameters(const View& v) {
  Parameters p = corrected(v.phase, nullptr);
  p.width = p.height = kTileSide;
  return p;
}

Rect rootrect(const View& v) {
  if (v.plane == Plane::atlas) {
    const cli::AtlasParameters& a = v.atlas;
    // The atlas keeps two edges where Rect wants an edge and a length: hmin 0.25 and hmax 1 give
    // left 0.25 and width 0.75.
    return {a.hmin, a.hmax - a.hmin, a.pmin, a.pmax - a.pmin};
  }
  const Parameters p = rootparameters(v);
  return {p.xcorner, p.xside, p.ycorner, p.yside};
}

std::vector<std::pair<std::string, std::string>> viewitems(const View& v) {
  std::vector<std::pair<std::string, std::string>> items;
  if (v.plane == Plane::atlas) {
    const cli::AtlasParameters plain;
    for (const auto& n : cli::atlasnames()) {
      if (!isatlasname(n)) continue;
      const std::string value = cli::atlasvalue(v.atlas, n);
      // The region is listed even at its defaults; the other atlas names only where their text
      // differs from a default atlas's. The phase plane below lists its names whatever their
      // values, except size.
      if (isregionname(n) || value != cli::atlasvalue(plain, n)) items.emplace_back(n, value);
    }
    return items;
  }
  const Parameters p = rootparameters(v);
  for (const auto& n : parameternames())
    if (n != "size") items.emplace_back(n, valuetext(p, n));
  return items;
}

}  // namespace zx::tiles
