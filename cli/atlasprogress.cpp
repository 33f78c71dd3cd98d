/*
 * Counts finished cells and rewrites a single status line in place from that count. Each add
 * raises the count and asks for a redraw, which is passed over if the last was under 100 ms ago;
 * finish forces one more and ends the line. The average rate since construction gives the time
 * left. Every drawing calls setlineopen with true, and the line break from finish or the
 * destructor is followed by a call with false.
 */
#include "cli/atlasprogress.h"

#include <algorithm>
#include <cmath>

#include "cli/outfile.h"

namespace zx::cli {

namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string clock(double seconds) {
  // Rounded before it is split, so 59.6 seconds shows as 1:00 and not 0:60.
  const long s = long(std::lround(std::max(seconds, 0.0)));
  char buf[32];
  if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}
}  // namespace

AtlasProgress::AtlasProgress(bool enabled, long long totalcells, FILE* out)
    : enabled_(enabled), out_(out), total_(std::max(totalcells, 1LL)), start_(std::chrono::steady_clock::now()),
      last_(start_) {}

AtlasProgress::~AtlasProgress() {
  // Ended by an error: the message that follows gets a line of its own.
  if (drawn_ && !finished_) {
    std::fputc('\n', out_);
    std::fflush(out_);
    setlineopen(false);
  }
}

std::string AtlasProgress::line(long long done, long long total, double cellspersecond, double secondsleft) {
  char buf[160];
  const std::string left = secondsleft >= 0 ? clock(secondsleft) + " left" : std::string("--:-- left");
  // Rounded down, so 100% appears only when all is done: 65535 of 65536 is still 99%.
  const int percent = int(std::floor(100.0 * double(done) / double(std::max(total, 1LL))));
  std::snprintf(buf, sizeof buf, "cells %lld/%lld  %3d%%  %.1f kcell/s  %s", done, total, percent,
                cellspersecond / 1e3, left.c_str());
  return buf;
}

void AtlasProgress::add(long long cells) {
  done_ += cells;
  draw(false);
}

void AtlasProgress::draw(bool force) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && drawn_ && now - last_ < kRedrawEvery) return;
  last_ = now;
  drawn_ = true;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const double rate = elapsed > 0 ? double(done_) / elapsed : 0;
  // Without a rate yet, -1 makes line show dashes for the time.
  const double left = rate > 0 ? double(total_ - done_) / rate : -1;
  std::string s = line(done_, total_, rate, left);
  const size_t w = s.size();
  if (w < width_) s.append(width_ - w, ' ');
  // The width without padding is kept: the blanks have already wiped the longer line's tail.
  width_ = w;
  std::fprintf(out_, "\r%s", s.c_str());
  std::fflush(out_);
  setlineopen(true);
}

void AtlasProgress::finish() {
  finished_ = true;
  // If nothing was drawn, there is no line to end.
  if (!enabled_ || !drawn_) return;
  draw(true);
  std::fputc('\n', out_);
  std::fflush(out_);
  setlineopen(false);
}

}  // namespace zx::cli
