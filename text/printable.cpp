// SPDX-License-Identifier: MIT
#include "text/printable.h"

#include <cstdint>
#include <cstdio>

namespace zx::text {

size_t printablelength(std::string_view s, size_t i) {
  const auto b = uint8_t(s[i]);
  if (b >= 0x20 && b < 0x7F) return 1;
  // Control bytes, 0x7F, stray continuation bytes and the leads 0xC0, 0xC1 and 0xF5 up all give
  // -1.
  const int more = b < 0xC2 ? -1 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF5 ? 3 : -1;
  if (more < 0 || i + size_t(more) >= s.size()) return 0;
  // Keeps the lead's payload bits: E2 82 AC starts as 0x2 and ends as 0x20AC.
  uint32_t u = b & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    const auto c = uint8_t(s[i + size_t(k)]);
    if ((c & 0xC0) != 0x80) return 0;
    u = u << 6 | (c & 0x3F);
  }
  const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, such as E0 80 80, and surrogates.
  if (u < least[more] || u > 0x10FFFF || (u >= 0xD800 && u < 0xE000)) return 0;
  if (u < 0xA0) return 0;  // C1 controls
  return size_t(more) + 1;
}

std::string printableprefix(std::string_view s, size_t most, size_t& end) {
  std::string out;
  size_t i = 0;
  for (size_t n = 0; i < s.size() && n < most; ++n) {
    if (const size_t len = printablelength(s, i)) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", unsigned(uint8_t(s[i])));
      out += esc;
      // Steps one byte only, so the bytes after a bad lead are tried afresh.
      ++i;
    }
  }
  end = i;
  return out;
}

std::string printable(std::string_view s) {
  size_t end;
  // A character takes at least one byte, so a limit of s.size() cannot cut the text short.
  return printableprefix(s, s.size(), end);
}

}  // namespace zx::text
