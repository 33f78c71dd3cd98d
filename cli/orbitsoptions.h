// SPDX-License-Identifier: MIT
// The options of `zorpinex orbits`, and its --help.
#pragma once
#include <string>
#include <vector>

#include "cli/orbitscolumn.h"

namespace zx::cli {

struct OrbitsOptions {
  double h0 = 0.6, p0 = 1.0, h1 = 1.0, p1 = 1.0;
  OrbitSetup orbit;  // start, transient, measure, show, range and bins
  bool rangegiven = false;
  int width = 1024;  // parameter values; orbit.bins is the height
  std::string output, data;
  int threads = 0;  // 0: one per core
  bool force = false, quiet = false, help = false;
};

// The value axis --show takes without --range.
void defaultrange(Show show, double& lo, double& hi);
const char* showname(Show show);

// args are what follows "orbits". Returns an empty string or one line.
std::string parseorbitsoptions(const std::vector<std::string>& args, OrbitsOptions& o);
const char* orbitshelptext();

}  // namespace zx::cli
