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
};

// Runs zorpinex --headless --keys <script> <args...> in a new scratch
// directory (or in dir when given).
RunResult runZorpinex(const std::string& script, const std::vector<std::string>& args = {},
                      const std::string& dir = "");
std::string makeScratchDir();

// What a run that the user quits leaves on the terminal, without and with
// the program's g switch.
extern const std::string kFarewell;
extern const std::string kFarewellG;
std::string readFile(const std::string& path);

}  // namespace zxtest
