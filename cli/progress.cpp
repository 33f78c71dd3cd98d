#include "cli/progress.h"

#include <algorithm>
#include <cmath>

#include "cli/outfile.h"

namespace zx::cli {

namespace {
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string clock(double seconds) {
  const long s = long(std::lround(std::max(seconds, 0.0)));
  char buf[32];
  if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}
}  // namespace

Progress::Progress(bool enabled, long long totalpixels, int frames, FILE* out, const char* unit)
    : enabled_(enabled), out_(out), unit_(unit), total_(std::max(totalpixels, 1LL)), frames_(frames),
      start_(std::chrono::steady_clock::now()), last_(start_) {}

std::string Progress::line(int k, int index, int frames, double fraction, double pixelspersecond,
                           double secondsleft, const char* unit) {
  char buf[160];
  const std::string left = secondsleft >= 0 ? clock(secondsleft) + " left" : std::string("--:-- left");
  std::snprintf(buf, sizeof buf, "%s %d (%d/%d)  %3d%%  %.1f Mpixel/s  %s", unit, k, index, frames,
                int(std::floor(fraction * 100)), pixelspersecond / 1e6, left.c_str());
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

void Progress::add(long long pixels) {
  done_ += pixels;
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
  const double left = rate > 0 ? double(total_ - done_) / rate : -1;
  std::string s = line(k_, index_, frames_, fraction, rate, left, unit_);
  const size_t w = s.size();
  if (w < width_) s.append(width_ - w, ' ');
  width_ = w;
  std::fprintf(out_, "\r%s", s.c_str());
  std::fflush(out_);
  setlineopen(true);
}

void Progress::finish() {
  finished_ = true;
  if (!enabled_ || !drawn_) return;
  draw(true);
  std::fputc('\n', out_);
  std::fflush(out_);
  setlineopen(false);
}

}  // namespace zx::cli
