// The atlas's progress line on a terminal: cells done, percent, rate and
// time left, redrawn in place at most ten times a second on standard error.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

namespace zx::cli {

class AtlasProgress {
 public:
  // enabled: standard error is a terminal and --quiet was not given.
  AtlasProgress(bool enabled, long long totalcells, FILE* out = stderr);
  ~AtlasProgress();
  AtlasProgress(const AtlasProgress&) = delete;
  AtlasProgress& operator=(const AtlasProgress&) = delete;
  void add(long long cells);
  // The last line with its final figures, and a line break.
  void finish();

  // The line for these figures: "cells 1234/65536  1%  12.3 kcell/s  0:42 left".
  static std::string line(long long done, long long total, double cellspersecond, double secondsleft);

 private:
  void draw(bool force);

  bool enabled_;
  FILE* out_;
  long long total_, done_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
  size_t width_ = 0;  // of the line drawn last, to blank what is left of it
  bool drawn_ = false, finished_ = false;
};

}  // namespace zx::cli
