// SPDX-License-Identifier: MIT
// GIF files of pictures: a still as the program saves it, an animation of a
// sweep, or the colour cycling of one picture.
#pragma once
#include <string>
#include <vector>

#include "cli/bands.h"
#include "cli/parameters.h"
#include "cli/progress.h"
#include "zorpinex/gifwriter.h"

namespace zx::cli {

constexpr int kGifMaxSide = gif::kMaxSide;

struct GifFrame {
  int k;  // the frame's number in the sweep
  Parameters parameters;  // corrected
};

struct GifJob {
  std::string name;
  bool force = false;
  bool keeptaken = false;       // a file that takes the name meanwhile is kept (--skip-existing)
  bool animation = false;       // GIF89a, looping
  bool cycleanimation = false;  // the frames are the 255 steps of the colour cycling
  int delayms = 100;
  std::vector<GifFrame> frames;
};

// index counts this run's frames for the progress line.
void writegif(const GifJob& job, const render::RenderSettings& bands, Progress& progress, int& index);

}  // namespace zx::cli
