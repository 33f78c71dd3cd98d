// SPDX-License-Identifier: MIT
// The options of `zorpinex render`, and its --help.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "cli/sweep.h"

namespace zx::cli {

struct Options {
  // Parameters as given, by name, in order; they override a parameter file.
  std::vector<std::pair<std::string, std::string>> set;
  std::string params, from, writeparams, output;
  Sweep sweep;
  bool framesgiven = false;
  int delayms = 100;
  bool delaygiven = false;
  bool cycleanimation = false;
  Selection selection;
  bool shardgiven = false;
  bool force = false, skipexisting = false, quiet = false, help = false;
  int threads = 0;  // 0: one per core
};

// args are what follows "render". Returns an empty string or one line.
std::string parseoptions(const std::vector<std::string>& args, Options& o);
const char* helptext();

}  // namespace zx::cli
