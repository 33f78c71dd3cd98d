// SPDX-License-Identifier: MIT
// Tools of the long-run and fault tests: a child runner with a wall-clock
// limit, resource limits and another user; GIF and PNG readers; reading
// the text the program draws over a picture back out of a screenshot.
#pragma once
#include "cells.h"
#include "images.h"
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace soak {

struct Child {
  std::vector<std::string> args;  // after the binary's own name
  std::string cwd;
  std::vector<std::string> env;   // NAME=value added to (or replacing in) ours
  long fileSizeLimit = -1;        // RLIMIT_FSIZE in bytes, SIGXFSZ ignored
  bool asNobody = false;          // drop to the unprivileged user first
  int timeoutSeconds = 600;       // the child is killed past this
  bool captureFd3 = false;        // a pipe on descriptor 3, read into fd3
  bool xfszDefault = false;       // with fileSizeLimit: SIGXFSZ left at its default, as a shell's ulimit -f
  // Standard output: captured, /dev/full, a pipe nobody reads any more, or closed.
  enum class Out { Capture, Full, BrokenPipe, Closed } stdoutTo = Out::Capture;
  bool stderrClosed = false;      // run with descriptor 2 closed (err stays empty)
  // When the child stops itself (SIGSTOP, the fault shim), this signal is
  // sent and then SIGCONT.
  int signalWhenStopped = 0;
  bool faultShim = false;         // load tests/shim/faultshim with LD_PRELOAD
};

struct ChildResult {
  int status = -1;      // exit status, or 128 + signal
  bool timedOut = false;
  std::string out, err, fd3;
  long maxRssKb = 0;    // peak resident set of the child
  int stops = 0;        // times it stopped itself (signalWhenStopped)
};

ChildResult run(const Child& c);

// The binary of the build being tested.
const char* binary();
// A new scratch directory (mode 0755 so that another user may enter it).
std::string scratch();
std::string slurp(const std::string& path);
void spit(const std::string& path, const std::string& bytes);
// Names in a directory (no . and ..), sorted.
std::vector<std::string> listDir(const std::string& dir);
void removeTree(const std::string& dir);

// Can a child be run as another user here (root with setuid rights)?
bool canDropToNobody();

// GIFs and screenshots, read as every test reads them.
using Gif = zxtest::GifImage;
using Png = zxtest::PngImage;
using zxtest::readGif;
using zxtest::readPng;
using zxtest::readPngBytes;
// PNG files written one after another into one stream.
std::vector<Png> splitPngs(const std::string& stream);

// Whether the GIF is the picture the snap shows: the colour table holds the
// DAC's 6-bit values times four, the snap shows a DAC value c as
// (c * 255 + 31) / 63, so each pixel is compared through its DAC value.
bool gifShowsSnap(const Gif& g, const Png& snap, std::string* why = nullptr);

// The text of len character cells from (col, row), counted from 1, in a
// screenshot: cells of 8 x 16 (fonts of 16 rows) or 8 x 8. A cell that shows
// no glyph in two colours reads as '?'.
using zxtest::readCells;

}  // namespace soak
