// SPDX-License-Identifier: MIT
// A stream that writes what it is given to another one as base64, a few
// bytes behind: for a PNG embedded in an SVG as a data: URI without holding
// the PNG.
#pragma once
#include <cstdio>
#include <string>

namespace zx::cli {

class Base64Stream {
 public:
  // name is for messages. Failing to make the stream throws Failure (1).
  Base64Stream(FILE* to, const std::string& name);
  ~Base64Stream();
  Base64Stream(const Base64Stream&) = delete;
  Base64Stream& operator=(const Base64Stream&) = delete;

  FILE* stream() { return in_; }
  // Writes what is left with its padding. Throws Failure (1) if any write
  // to the other stream failed.
  void finish();

 private:
  static ssize_t onwrite(void* self, const char* data, size_t n);
  bool put(const unsigned char* data, size_t n);

  FILE* to_;
  FILE* in_ = nullptr;
  std::string name_;
  unsigned char carry_[3] = {};
  size_t carried_ = 0;
  bool failed_ = false;
};

// The base64 of bytes, padded (for tests and small things).
std::string base64(const std::string& bytes);

}  // namespace zx::cli
