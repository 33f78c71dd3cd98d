// The progress line on a terminal: frame, percent, rate and time left,
// redrawn in place at most ten times a second on standard error.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

namespace zx::cli {

class Progress {
 public:
  // enabled: standard error is a terminal and --quiet was not given.
  // unit: what the line counts ("frame", or "band" for the join).
  Progress(bool enabled, long long totalpixels, int frames, FILE* out = stderr, const char* unit = "frame");
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Frame number k, the index-th of this run's frames (from 1).
  void frame(int k, int index);
  void add(long long pixels);
  // The last line with its final figures, and a line break.
  void finish();

  // The line for these figures (for tests): "frame 12 (3/40)  45%  1.2 Mpixel/s  0:42 left".
  static std::string line(int k, int index, int frames, double fraction, double pixelspersecond,
                          double secondsleft, const char* unit = "frame");

 private:
  void draw(bool force);

  bool enabled_;
  FILE* out_;
  const char* unit_;
  long long total_, done_ = 0;
  int frames_, k_ = 0, index_ = 0;
  std::chrono::steady_clock::time_point start_, last_;
  size_t width_ = 0;  // of the line drawn last, to blank what is left of it
  bool drawn_ = false, finished_ = false;
};

}  // namespace zx::cli
