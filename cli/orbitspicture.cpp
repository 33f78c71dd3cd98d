// SPDX-License-Identifier: MIT
#include "cli/orbitspicture.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/failure.h"
#include "cli/scratch.h"

namespace zx::cli {

namespace {

// Collects the picture as bands of columns and gives it back as rows. Within the budget, band
// copies its piece straight into whole_; beyond it, the bands lie one after another on a scratch
// file and rows gathers a slice of each. Both find a band's place by arithmetic alone, so every
// band but the last must have bandwidth_ columns, and all must be stored before rows is called.
std::string why() { return std::strerror(errno); }

}  // namespace

ColumnPicture::ColumnPicture(int width, int height, int bandwidth, const std::string& path, std::size_t budget)
    : width_(width), height_(height), bandwidth_(bandwidth), path_(path), budget_(budget) {
  const std::size_t bytes = std::size_t(width) * std::size_t(height);
  if (bytes <= budget) whole_.assign(bytes, 0);
  else fd_ = scratchfile(path);
}

ColumnPicture::~ColumnPicture() {
  if (fd_ >= 0) ::close(fd_);
}

void ColumnPicture::band(int band, const std::uint8_t* pixels) {
  const int first = band * bandwidth_, w = std::min(bandwidth_, width_ - first);
  if (!onfile()) {
    for (int r = 0; r < height_; ++r)
      std::memcpy(&whole_[std::size_t(r) * std::size_t(width_) + std::size_t(first)],
                  pixels + std::size_t(r) * std::size_t(w), std::size_t(w));
    return;
  }
  // Each band on the file as it came, rows of the band's width, so that a
  // band of rows reads back as one piece of each band.
  const std::size_t n = std::size_t(w) * std::size_t(height_);
  // The bands before this one fill first columns of full height. With width 10, height 4 and
  // bandwidth 4, band 2 starts at byte 32 and its 2 columns end at 40.
  const off_t at = off_t(first) * off_t(height_);
  for (std::size_t done = 0; done < n;) {
    // A write may take only part of the bytes, so the loop goes on from where it stopped.
    const ssize_t put = ::pwrite(fd_, pixels + done, n - done, at + off_t(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) writefailed("cannot write " + path_ + ": " + why());
    done += std::size_t(put);
  }
}

void ColumnPicture::rows(const std::function<void(const std::uint8_t*)>& each) {
  if (!onfile()) {
    for (int r = 0; r < height_; ++r) each(&whole_[std::size_t(r) * std::size_t(width_)]);
    return;
  }
  // At least one row, even if it alone exceeds the budget. A width of 1000000 with 268435456 bytes
  // gives 268 rows.
  const int tall = int(std::clamp<std::size_t>(budget_ / std::size_t(width_), 1, std::size_t(height_)));
  std::vector<std::uint8_t> rows(std::size_t(tall) * std::size_t(width_));
  std::vector<std::uint8_t> piece(std::size_t(tall) * std::size_t(bandwidth_));
  for (int top = 0; top < height_; top += tall) {
    const int n = std::min(tall, height_ - top);
    for (int first = 0; first < width_; first += bandwidth_) {
      const int w = std::min(bandwidth_, width_ - first);
      const std::size_t want = std::size_t(n) * std::size_t(w);
      // The band's start, then top rows of its own width w: in a band of 2 columns starting at
      // byte 32, row 2 is at 36.
      const off_t at = off_t(first) * off_t(height_) + off_t(top) * off_t(w);
      for (std::size_t done = 0; done < want;) {
        const ssize_t got = ::pread(fd_, piece.data() + done, want - done, at + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 is the end of the file and sets no errno, hence the separate message.
        if (got <= 0) writefailed("cannot write " + path_ + ": " + (got < 0 ? why() : "its scratch file came up short"));
        done += std::size_t(got);
      }
      for (int r = 0; r < n; ++r)
        std::memcpy(&rows[std::size_t(r) * std::size_t(width_) + std::size_t(first)],
                    &piece[std::size_t(r) * std::size_t(w)], std::size_t(w));
    }
    // The pointer holds only during the call, as the next block of rows overwrites the buffer.
    for (int r = 0; r < n; ++r) each(&rows[std::size_t(r) * std::size_t(width_)]);
  }
}

}  // namespace zx::cli
