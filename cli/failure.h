// SPDX-License-Identifier: MIT
// How the command ends when it cannot go on: one line and an exit status.
#pragma once
#include <string>

namespace zx::cli {

constexpr int kStatusWriteFailed = 1;  // the work was good, the disk or the signal was not
constexpr int kStatusBadInput = 2;     // nothing was written

struct Failure {
  int status;
  std::string message;
};

[[noreturn]] inline void badinput(const std::string& message) { throw Failure{kStatusBadInput, message}; }
[[noreturn]] inline void writefailed(const std::string& message) {
  throw Failure{kStatusWriteFailed, message};
}

}  // namespace zx::cli
