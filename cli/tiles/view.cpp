// SPDX-License-Identifier: MIT
#include "cli/tiles/view.h"

#include <cmath>

#include "params/decimal.h"

namespace zx::tiles {

namespace {

constexpr const char* kAtlasNames[] = {"hmin", "hmax", "pmin", "pmax"};

double& atlasfield(AtlasRegion& r, std::string_view name) {
  return name == "hmin" ? r.hmin : name == "hmax" ? r.hmax : name == "pmin" ? r.pmin : r.pmax;
}

}  // namespace

const char* planename(Plane plane) { return plane == Plane::atlas ? "atlas" : "phase"; }

bool planenamed(std::string_view name, Plane& plane) {
  if (name == "phase") plane = Plane::phase;
  else if (name == "atlas") plane = Plane::atlas;
  else return false;
  return true;
}

bool isatlasname(std::string_view name) {
  for (const char* n : kAtlasNames)
    if (name == n) return true;
  return false;
}

std::string ViewReader::read(std::string_view name, std::string_view value) {
  const bool atlas = view_.plane == Plane::atlas;
  if (isatlasname(name)) {
    if (!atlas) return std::string(name) + " is for the atlas";
    if (!seen_.insert(std::string(name)).second) return std::string(name) + " given twice";
    double v;
    if (!parsereal(value, v)) return std::string(name) + ": '" + std::string(value) + "' is not a number";
    if (!(std::fabs(v) <= kAtlasReach))
      return std::string(name) + ": " + std::string(value) + " is not from -" + shortest(kAtlasReach) + " to " +
             shortest(kAtlasReach);
    atlasfield(view_.atlas, name) = v;
    return "";
  }
  if (name == "size" || name == "mode") return std::string(name) + ": a tile is always 256x256";
  if (atlas && isparametername(name)) return std::string(name) + " is for the phase plane";
  return phase_.read(name, value);
}

std::string ViewReader::finish() const {
  const AtlasRegion& r = view_.atlas;
  if (view_.plane != Plane::atlas) return "";
  if (!(r.hmin < r.hmax)) return "hmin " + shortest(r.hmin) + " is not below hmax " + shortest(r.hmax);
  if (!(r.pmin < r.pmax)) return "pmin " + shortest(r.pmin) + " is not below pmax " + shortest(r.pmax);
  return "";
}

Parameters rootparameters(const View& v) {
  Parameters p = corrected(v.phase, nullptr);
  p.width = p.height = kTileSide;
  return p;
}

Rect rootrect(const View& v) {
  if (v.plane == Plane::atlas) {
    const AtlasRegion& a = v.atlas;
    return {a.hmin, a.hmax - a.hmin, a.pmin, a.pmax - a.pmin};
  }
  const Parameters p = rootparameters(v);
  return {p.xcorner, p.xside, p.ycorner, p.yside};
}

std::vector<std::pair<std::string, std::string>> viewitems(const View& v) {
  std::vector<std::pair<std::string, std::string>> items;
  if (v.plane == Plane::atlas) {
    AtlasRegion r = v.atlas;
    for (const char* n : kAtlasNames) items.emplace_back(n, shortest(atlasfield(r, n)));
    return items;
  }
  const Parameters p = rootparameters(v);
  for (const auto& n : parameternames())
    if (n != "size") items.emplace_back(n, valuetext(p, n));
  return items;
}

}  // namespace zx::tiles
