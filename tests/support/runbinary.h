// SPDX-License-Identifier: MIT
// Whole-program runs: the real binary, headless, with a key script, in a
// scratch directory of its own.
#pragma once
#include <string>
#include <vector>

namespace zxtest {

struct RunResult {
  int status = -1;
  std::string out, err;
  std::string dir;  // the run's current directory (kept for inspection)
  long maxRssKb = 0;  // the run's peak resident memory
};

// Runs zorpinex --headless --keys <script> <args...> in a new scratch
// directory (or in dir when given).
RunResult runZorpinex(const std::string& script, const std::vector<std::string>& args = {},
                      const std::string& dir = "");
std::string makeScratchDir();

// Runs zorpinex with exactly these arguments (no key script) in dir, or in
// a new scratch directory. fileLimitBytes > 0 limits the size of any file
// the run writes, as `ulimit -f` does.
RunResult runArgs(const std::vector<std::string>& args, const std::string& dir = "",
                  long fileLimitBytes = 0);

// What a run that the user quits leaves on the terminal, without and with
// the program's g switch.
extern const std::string kFarewell;
extern const std::string kFarewellG;
std::string readFile(const std::string& path);

}  // namespace zxtest
