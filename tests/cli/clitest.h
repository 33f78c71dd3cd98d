// What the command line tests share: runs of `zorpinex render` in a
// scratch directory, and what a run left there.
#pragma once
#include <string>
#include <vector>

#include "cli/parameters.h"
#include "tests/support/images.h"
#include "tests/support/runbinary.h"

namespace clitest {

// zorpinex render ARGS in dir.
zxtest::RunResult render(const std::string& dir, std::vector<std::string> args, long fileLimitBytes = 0);

// zorpinex join ARGS in dir.
zxtest::RunResult join(const std::string& dir, std::vector<std::string> args);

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
