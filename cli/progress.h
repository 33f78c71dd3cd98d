// SPDX-License-Identifier: MIT
// The progress line on a terminal: what is done, percent, rate and time
// left, redrawn in place at most ten times a second on standard error.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

namespace zx::cli {

// What the line counts, and so how it reads.
enum class Counting {
  frames,  // a run's frames, by their pixels: "frame 12 (3/40)  45%  1.2 Mpixel/s  0:42 left"
  bands,   // the bands a join puts together, by their pixels: "band 2 (3/3) ..."
  cells,   // an atlas's cells: "cells 1234/65536    1%  12.3 kcell/s  0:42 left"
};

class Progress {
 public:
  // enabled: standard error is a terminal and --quiet was not given.
  // total: the pixels or cells of the whole run; parts: its frames or bands.
  Progress(bool enabled, Counting counting, long long total, int parts = 1, FILE* out = stderr);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Frame (or band) number k, the index-th of this run's (from 1).
  void frame(int k, int index);
  void add(long long done);
  // A frame of `pixels` that another run wrote meanwhile: out of the count.
  void skipped(long long pixels);
  // The last line with its final figures, and a line break.
  void finish();

  // The line for these figures (for tests): "frame 12 (3/40)  45%  1.2 Mpixel/s  0:42 left".
  static std::string line(int k, int index, int frames, double fraction, double pixelspersecond,
                          double secondsleft, const char* unit = "frame");
  // The line of cells: "cells 1234/65536    1%  12.3 kcell/s  0:42 left".
  static std::string cellline(long long done, long long total, double cellspersecond, double secondsleft);

 private:
  void draw(bool force);

  bool enabled_;
  Counting counting_;
  FILE* out_;
  long long total_, done_ = 0;
  int frames_, k_ = 0, index_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
  size_t width_ = 0;  // of the line drawn last, to blank what is left of it
  bool drawn_ = false, finished_ = false;
};

}  // namespace zx::cli
