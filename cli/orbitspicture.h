// SPDX-License-Identifier: MIT
// The orbit diagram's picture, which is computed a band of columns at a
// time and written a row at a time. A picture within the memory budget is
// held whole; a larger one keeps its bands on a scratch file beside the
// output and reads them back a band of rows at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zx::cli {

class ColumnPicture {
 public:
  // Bands of bandwidth columns (the last may be narrower); path is the
  // file the picture is for, budget the bytes it may hold in memory.
  ColumnPicture(int width, int height, int bandwidth, const std::string& path, std::size_t budget);
  ~ColumnPicture();
  ColumnPicture(const ColumnPicture&) = delete;
  ColumnPicture& operator=(const ColumnPicture&) = delete;

  // Band number band, in order: its rows from the top, each as wide as
  // the band.
  void band(int band, const std::uint8_t* pixels);
  // Every row of the picture from the top.
  void rows(const std::function<void(const std::uint8_t*)>& each);

  bool onfile() const { return fd_ >= 0; }

 private:
  int width_, height_, bandwidth_;
  std::string path_;
  std::size_t budget_;
  std::vector<std::uint8_t> whole_;
  int fd_ = -1;
};

}  // namespace zx::cli
