// SPDX-License-Identifier: MIT
// The options of `zorpinex atlas`, and its --help.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zx::cli {

struct AtlasOptions {
  // Atlas values as given, by name, in order; they override a parameter file.
  std::vector<std::pair<std::string, std::string>> set;
  std::string params, from, writeparams, output, figure, data;
  bool shardgiven = false;
  bool bandfrom = false;  // the band is --from's file's own
  int shard = 0, shards = 1;
  bool force = false, skipexisting = false, quiet = false, help = false;
  int threads = 0;  // 0: one per core
};

// args are what follows "atlas". Returns an empty string or one line.
std::string parseatlasoptions(const std::vector<std::string>& args, AtlasOptions& o);
const char* atlashelptext();

}  // namespace zx::cli
