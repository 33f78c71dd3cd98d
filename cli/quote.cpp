// SPDX-License-Identifier: MIT
#include "cli/quote.h"

#include <cstdint>
#include <cstdio>

namespace zx::cli {

namespace {

// Length of the UTF-8 character at s[i] when it is one that prints, or 0.
size_t printablecharacter(std::string_view s, size_t i) {
  const auto b = uint8_t(s[i]);
  if (b >= 0x20 && b < 0x7F) return 1;
  const int more = b < 0xC2 ? -1 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF5 ? 3 : -1;
  if (more < 0 || i + size_t(more) >= s.size()) return 0;
  uint32_t u = b & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    const auto c = uint8_t(s[i + size_t(k)]);
    if ((c & 0xC0) != 0x80) return 0;
    u = u << 6 | (c & 0x3F);
  }
  const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
  if (u < least[more] || u > 0x10FFFF || (u >= 0xD800 && u < 0xE000)) return 0;
  if (u < 0xA0) return 0;  // C1 controls
  return size_t(more) + 1;
}

// The first `most` characters of s, printable; through `end` the bytes they
// took.
std::string printableprefix(std::string_view s, size_t most, size_t& end) {
  std::string out;
  size_t i = 0;
  for (size_t n = 0; i < s.size() && n < most; ++n) {
    if (const size_t len = printablecharacter(s, i)) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", unsigned(uint8_t(s[i])));
      out += esc;
      ++i;
    }
  }
  end = i;
  return out;
}

}  // namespace

std::string printable(std::string_view s) {
  size_t end;
  return printableprefix(s, s.size(), end);
}

std::string quoted(std::string_view s) {
  size_t end;
  const std::string head = printableprefix(s, kQuotedMax, end);
  if (end == s.size()) return "'" + head + "'";
  return "'" + head + "...' (" + std::to_string(s.size()) + " bytes)";
}

std::string tidied(std::string_view message) {
  const size_t first = message.find('\'');
  const size_t last = message.rfind('\'');
  if (first == std::string_view::npos || last == first) return printable(message);
  return printable(message.substr(0, first)) + quoted(message.substr(first + 1, last - first - 1)) +
         printable(message.substr(last + 1));
}

}  // namespace zx::cli
