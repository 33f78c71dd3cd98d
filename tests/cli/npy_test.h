// SPDX-License-Identifier: MIT
// numpy as the judge of the arrays we write: a script run by the system's
// Python (/usr/bin/python3, which has python3-numpy).
#pragma once
#include <string>

namespace npytest {

struct PythonRun {
  int status = -1;
  std::string out;  // standard output and error together
};

// Runs script in dir (its current folder) with numpy imported as np.
PythonRun python(const std::string& dir, const std::string& script);

}  // namespace npytest
