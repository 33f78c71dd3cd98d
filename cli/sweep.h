// SPDX-License-Identifier: MIT
// Sweeps: frames whose parameters move in equal steps, the frames one run
// renders (a range, a shard), and the numbered file names they go to.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "cli/parameters.h"

namespace zx::cli {

struct Vary {
  std::string name;
  double from = 0, to = 0;
};

struct Sweep {
  int frames = 1;
  std::vector<Vary> vary;
};

// NAME=FROM:TO. Returns an empty string or what is wrong. A number past a
// double's range reads as an infinity of its sign (one too small as 0), as
// the options' numbers do; boundvary() corrects it.
std::string parsevary(std::string_view text, Vary& v);

// An infinite FROM or TO becomes the bound of NAME's range it is past, as
// the form corrects an option's value; a line for each ("--vary: h inf is
// above 1; using 1"). Finite ends stay: each frame's value is corrected.
std::vector<std::string> boundvary(Sweep& sweep);

// FROM + (TO - FROM) * k / (frames - 1); the first frame is FROM and the
// last TO exactly. One frame takes FROM.
double sweepvalue(double from, double to, int k, int frames);

// Frame k's parameters, before the ranges are applied.
Parameters frameparameters(const Parameters& base, const Sweep& sweep, int k);

// Which frames this run renders: first to last (both counted from 0), and of
// those the ones with k % shards == shard.
struct Selection {
  int first = 0;
  int last = -1;  // -1: the last frame
  int shard = 0, shards = 1;
};
std::vector<int> selectedframes(int frames, const Selection& s);

// A file name with one frame number in it: %d, or %0Nd for N digits
// (N from 1 to 9); %% is a percent sign, in a name with a number or
// without. Returns an empty string, or what is wrong.
std::string checkpattern(std::string_view pattern, bool& numbered);
std::string framename(std::string_view pattern, int k);
// Whether framename(pattern, k) is name for some k at or above 0; cut: or
// begins with name (name is a longer one's first bytes).
bool couldbeframename(std::string_view pattern, std::string_view name, bool cut);

}  // namespace zx::cli
