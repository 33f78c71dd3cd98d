// SPDX-License-Identifier: MIT
// An atlas as a figure for a paper, in SVG: the picture embedded as a PNG
// (a data: URI, streamed in as base64 while it is computed), axes with
// ticks and labels (h across, p up), the curve where (1, 1) stops
// attracting, the diagonal and the tongue tips as vector paths on the axes'
// scales, and a legend or a colour bar.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "cli/atlascolours.h"
#include "cli/figurebase64.h"
#include "zorpinex/atlas.h"

namespace zx::cli {

struct FigureContent {
  atlas::AtlasDescription atlas;
  Legend legend;
  Colours colours;
  std::string title;        // "zorpinex atlas: zones"
  std::string description;  // the parameters, as --write-params writes them
};

class Figure {
 public:
  // Writes everything up to the picture's data; name is for messages.
  Figure(FILE* f, const std::string& name, const FigureContent& desc);
  // Where the embedded PNG goes, as it is written.
  FILE* raster() { return base64_->stream(); }
  // Ends the picture and writes the axes, the lines and the legend.
  void finish();

 private:
  FILE* f_;
  std::string name_;
  FigureContent desc_;
  std::unique_ptr<Base64Stream> base64_;
};

// Ticks for the range lo to hi: multiples of 1, 2 or 5 times a power of
// ten, about five of them, and the decimals their labels need.
struct Ticks {
  double first = 0, step = 1;
  int count = 0, decimals = 0;
};
Ticks ticksfor(double lo, double hi);

}  // namespace zx::cli
