// SPDX-License-Identifier: MIT
// One atlas of the command line by its names: the (h, p) rectangle, the
// starts, the run's lengths, the size and what the picture shows. The same
// names serve the options (with "--"), parameter files and a PNG's text
// chunks, and every value reads back as the number it was.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "zorpinex/atlas.h"

namespace zx::cli {

// What the picture's colours tell, one palette and rule each.
enum class AtlasShow { zones, lyapunov, rotation, period, escape, multiplier };
constexpr AtlasShow kAtlasShows[] = {AtlasShow::zones,  AtlasShow::lyapunov, AtlasShow::rotation,
                                     AtlasShow::period, AtlasShow::escape,   AtlasShow::multiplier};
const char* atlasshowname(AtlasShow s);

namespace atlaslimits {
constexpr long kStepsMax = 100000000;  // --transient and --measure
constexpr int kDefaultSide = 1024;
}  // namespace atlaslimits

struct AtlasParameters {
  double hmin = 0, hmax = 1, pmin = 0, pmax = 1;
  std::vector<atlas::Start> starts = atlas::defaultstarts();
  int transient = 1000, measure = 1000, maxperiod = 32;
  int width = atlaslimits::kDefaultSide, height = atlaslimits::kDefaultSide;
  AtlasShow show = AtlasShow::zones;
  bool overlay = false;
};

// The names in the order a written set lists them.
const std::vector<std::string>& atlasnames();
bool isatlasname(std::string_view name);
std::string atlasvalue(const AtlasParameters& p, std::string_view name);
// Sets one value. Returns an empty string or what is wrong with it
// ("'abc' is not a number").
std::string setatlasvalue(AtlasParameters& p, std::string_view name, std::string_view text);

// "X,Y;X,Y;..." as --starts takes it.
std::string parsestarts(std::string_view text, std::vector<atlas::Start>& starts);
std::string startstext(const std::vector<atlas::Start>& starts);

// Reads "name = value" lines; # starts a comment, blank lines are skipped.
// Returns an empty string or "line N: what is wrong". Every name at most once.
std::string readatlastext(AtlasParameters& p, std::string_view text);
// "name = value" lines of every name, with a comment line on top.
std::string atlastext(const AtlasParameters& p);

// What no single value shows: hmin below hmax, pmin below pmax, cells of
// a size a double can tell apart. Empty, or one line naming the options.
std::string checkatlas(const AtlasParameters& p);

atlas::AtlasDescription atlasdescription(const AtlasParameters& p);

}  // namespace zx::cli
