/*
 * Turns text into numbers and back with from_chars and to_chars, which ignore the locale, and
 * accepts a text only when the conversion reaches its last character.
 */
#include "cli/numbers.h"

#include <charconv>
#include <cmath>

namespace zx::cli {

bool parsereal(std::string_view s, double& v) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // from_chars takes no leading +, so it is dropped first; without this test "+-5" would read as
    // -5.
    if (!s.empty() && s.front() == '-') return false;
  }
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

bool parsecount(std::string_view s, long lo, long hi, long& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '-') return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && v >= lo && v <= hi;
}

std::string shortest(double v) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace zx::cli
