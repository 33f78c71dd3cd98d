// SPDX-License-Identifier: MIT
// The atlas's colours: for each thing it can show, the rule that gives a
// cell its colour index and the 256 colours of the picture, and the scale
// a figure's colour bar or legend draws. Pure: no files, no state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cli/atlasparams.h"
#include "cli/colours.h"
#include "zorpinex/atlas.h"

namespace zx::cli {

// The overlay's own entries, at the top of every palette.
constexpr uint8_t kCurveIndex = 253, kDiagonalIndex = 254, kTipIndex = 255;
// With the overlay the periods keep below its entries.
constexpr int kOverlayMaxPeriod = kCurveIndex - 1;

// Empty when the atlas's periods leave the overlay's colours free, or why
// not, the names written with dashes as given ("--" on the command line,
// "" in an address).
std::string overlayclash(const AtlasParameters& p, const std::string& dashes);

// The scales run through these values; beyond them the end colours.
constexpr double kLyapunovClip = 0.5;   // per step, either side of 0
constexpr double kMultiplierSpan = 0.25;  // |lambda| either side of 1

// A value's colour index on a scale of equal bins: count indices from
// first, lo in the first bin, hi at the end of the last.
struct Bins {
  double lo = 0, hi = 1;
  int first = 1, count = 1;
  bool cyclic = false;  // values wrap round from hi to lo
  int index(double v) const;
  double value(int index) const;  // the lower edge of the index's bin
};

// What a figure draws beside the picture: a legend of entries, or a colour
// bar of bins with ticks, and what they stand for.
struct Legend {
  std::string title;
  struct Entry {
    uint8_t index;
    std::string label;
  };
  std::vector<Entry> entries;  // the legend, or the bar's extra entries (none, NaN)
  bool bar = false;
  Bins bins;
  std::vector<double> ticks;
  std::vector<double> marks;  // values marked across the bar (1 of |lambda|)
};

// The index of a cell on a picture of show.
uint8_t atlasindex(AtlasShow show, const atlas::Cell& cell);
// The picture's colours, 6 bits a channel as a colour register holds them.
Colours atlaspalette(AtlasShow show, int maxperiod, bool overlay);
Legend atlaslegend(AtlasShow show, int maxperiod);

}  // namespace zx::cli
