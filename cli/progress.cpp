// SPDX-License-Identifier: MIT
#include "cli/progress.h"

#include <algorithm>
#include <cmath>

#include "cli/outfile.h"

namespace zx::cli {

namespace {
// Keeps running figures and redraws one line over itself. frame, add and skipped change the
// figures and then call draw, which limits how often it prints but loses no count; finish forces
// the last line out. line and cellline only build text from the figures they are given.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string clock(double seconds) {
  // A negative time becomes 0; 75.4 gives 1:15 and 3725 gives 1:02:05.
  const long s = long(std::lround(std::max(seconds, 0.0)));
  char buf[32];
  if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}
}  // namespace

// total_ is at least 1 because draw divides by it; last_ may copy start_ since it is declared
// after it.
Progress::Progress(bool enabled, Counting counting, long long total, int parts, FILE* out)
    : enabled_(enabled), counting_(counting), out_(out), total_(std::max(total, 1LL)), frames_(parts),
      start_(std::chrono::steady_clock::now()), last_(start_) {}

std::string Progress::line(int k, int index, int frames, double fraction, double pixelspersecond,
                           double secondsleft, const char* unit) {
  char buf[160];
  const std::string left = secondsleft >= 0 ? clock(secondsleft) + " left" : std::string("--:-- left");
  // Rounded down, so 100% shows only when all is done: 0.999 gives 99.
  std::snprintf(buf, sizeof buf, "%s %d (%d/%d)  %3d%%  %.1f Mpixel/s  %s", unit, k, index, frames,
                int(std::floor(fraction * 100)), pixelspersecond / 1e6, left.c_str());
  return buf;
}

std::string Progress::cellline(long long done, long long total, double cellspersecond, double secondsleft) {
  char buf[160];
  const std::string left = secondsleft >= 0 ? clock(secondsleft) + " left" : std::string("--:-- left");
  const int percent = int(std::floor(100.0 * double(done) / double(std::max(total, 1LL))));
  std::snprintf(buf, sizeof buf, "cells %lld/%lld  %3d%%  %.1f kcell/s  %s", done, total, percent,
                cellspersecond / 1e3, left.c_str());
  return buf;
}

Progress::~Progress() {
  // Ended by an error: the message that follows gets a line of its own.
  if (drawn_ && !finished_) {
    std::fputc('\n', out_);
    std::fflush(out_);
    setlineopen(false);
  }
}

void Progress::frame(int k, int index) {
  k_ = k;
  index_ = index;
  draw(false);
}

void Progress::add(long long done) {
  done_ += done;
  draw(false);
}

void Progress::skipped(long long pixels) {
  // A skipped frame leaves the total instead of joining done_, so the rate counts only work done
  // here.
  total_ = std::max(total_ - pixels, 1LL);
  frames_ = std::max(frames_ - 1, 0);
  draw(false);
}

void Progress::draw(bool force) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && drawn_ && now - last_ < kRedrawEvery) return;
  last_ = now;
  drawn_ = true;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const double fraction = double(done_) / double(total_);
  const double rate = elapsed > 0 ? double(done_) / elapsed : 0;
  // 2000000 of 10000000 done in 4 s is a rate of 500000 and 16 s left; with no rate yet, -1 shows
  // as --:--.
  const double left = rate > 0 ? double(total_ - done_) / rate : -1;
  std::string s = counting_ == Counting::cells
                      ? cellline(done_, total_, rate, left)
                      : line(k_, index_, frames_, fraction, rate, left, counting_ == Counting::bands ? "band" : "frame");
  // The length is taken before padding: 47 characters after 50 get three spaces, and width_
  // becomes 47.
  const size_t w = s.size();
  if (w < width_) s.append(width_ - w, ' ');
  width_ = w;
  std::fprintf(out_, "\r%s", s.c_str());
  std::fflush(out_);
  setlineopen(true);
}

void Progress::finish() {
  // Set even when nothing was drawn; it keeps the destructor from adding a second line break.
  finished_ = true;
  if (!enabled_ || !drawn_) return;
  draw(true);
  std::fputc('\n', out_);
  std::fflush(out_);
  setlineopen(false);
}

}  // namespace zx::cli
