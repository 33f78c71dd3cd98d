// SPDX-License-Identifier: MIT
#include "cli/bandfile.h"

namespace zx::cli {

namespace {

// Digits only, no sign, no leading zero but in 0 itself, from lo to hi.
bool wholenumber(std::string_view s, long lo, long hi, int& out) {
  // At most seven digits keeps v below 10000000, so the sum cannot overflow even a long of 32
  // bits.
  if (s.empty() || s.size() > 7 || (s.size() > 1 && s[0] == '0')) return false;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = int(v);
  return true;
}

}  // namespace

render::RowRange bandrange(int k, int n, int height) {
  // Each band's bottom is computed just as the next one's top, so bands neither overlap nor leave
  // gaps: height 10 in 3 bands gives edges 0, 3, 6, 10. The product is taken in long long to avoid
  // overflow.
  const long long top = (long long)k * height / n, bottom = (long long)(k + 1) * height / n;
  return {int(top), int(bottom - top)};
}

std::string bandvalue(int k, int n) { return std::to_string(k) + "/" + std::to_string(n); }

bool parseband(std::string_view text, int& k, int& n) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  int kk, nn;
  // Read into locals, so k and n change only on success.
  if (!wholenumber(text.substr(0, slash), 0, kMaxBands - 1, kk) ||
      !wholenumber(text.substr(slash + 1), 1, kMaxBands, nn) || kk >= nn)
    return false;
  k = kk;
  n = nn;
  return true;
}

bool parsesize(std::string_view text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  // width may already be set when the height is refused; use both only after true.
  return wholenumber(text.substr(0, x), 1, render::kMaxSide, width) &&
         wholenumber(text.substr(x + 1), 1, render::kMaxSide, height);
}

TextChunks bandchunks(TextChunks picture, int k, int n) {
  picture.emplace_back(std::string(kBandKey), bandvalue(k, n));
  return picture;
}

}  // namespace zx::cli
