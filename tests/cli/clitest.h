// SPDX-License-Identifier: MIT
// What the command line tests share: runs of `zorpinex render`, `atlas`,
// `orbits` and `join` in a scratch directory, and what a run left there.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "cli/parameters.h"
#include "tests/support/images.h"
#include "tests/support/runbinary.h"

namespace clitest {

// zorpinex NAME ARGS in dir; fileLimitBytes > 0 caps the files it writes.
zxtest::RunResult command(const std::string& name, const std::string& dir, std::vector<std::string> args,
                          long fileLimitBytes = 0);
zxtest::RunResult render(const std::string& dir, std::vector<std::string> args, long fileLimitBytes = 0);
zxtest::RunResult atlas(const std::string& dir, std::vector<std::string> args, long fileLimitBytes = 0);
zxtest::RunResult orbits(const std::string& dir, std::vector<std::string> args, long fileLimitBytes = 0);
zxtest::RunResult join(const std::string& dir, std::vector<std::string> args);

// Bad input to zorpinex NAME: for every case, status 2, one line on
// standard error that starts "zorpinex NAME: " and holds says, nothing on
// standard output, and dir as it was.
struct BadInput {
  std::vector<std::string> args;
  const char* says;
};
void expectbadinput(const std::string& name, const std::string& dir, const std::vector<BadInput>& cases);

// What `zorpinex ARGS` (a shell's words) shows on a terminal that script(1)
// gives it, run in dir; the shell's status in status (127: no script).
std::string onterminal(const std::string& dir, const std::string& args, int& status);

// zorpinex ARGS started in dir with standard error to /dev/null, for the
// test to stop by a signal; its process id.
pid_t startbinary(const std::string& dir, std::vector<std::string> args);

// What a shell command prints on standard output; its status in status.
std::string shell(const std::string& command, int& status);

// The names in dir, hidden ones too, but not the run's own captured output.
std::vector<std::string> entries(const std::string& dir);

int lines(const std::string& s);

// The picture at once, rows from the top: on the plain loop, or (fast) on
// the fastest path with every core.
std::vector<uint8_t> atonce(const zx::cli::Parameters& p, bool fast = false);

// Every frame of a GIF as giflib decodes it.
struct GifFrame {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> colors;  // the table it is shown in, 256 x RGB
  bool local = false;           // its own table
  int delay = -1;               // hundredths of a second; -1: no control block
};
struct GifAnimation {
  bool ok = false;
  std::string signature;  // GIF87a or GIF89a
  int width = 0, height = 0;
  int loops = -1;  // the NETSCAPE2.0 loop count, -1 when there is none
  std::vector<GifFrame> frames;
};
GifAnimation readAnimation(const std::string& path);

// The parameters a PNG carries in its text chunks.
zx::cli::Parameters pngparameters(const zxtest::IndexedPng& png);

}  // namespace clitest
