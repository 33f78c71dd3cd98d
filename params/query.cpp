// SPDX-License-Identifier: MIT
#include "params/query.h"

namespace zx {

namespace {

int hexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool unescaped(std::string_view text, std::string& out, bool strict) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text before either is read, and a bad first digit makes lo
    // -1 without touching text[i + 2]. "%41" gives 4 * 16 + 1 = 65, 'A'.
    const int hi = text[i] == '%' && i + 2 < text.size() ? hexdigit(text[i + 1]) : -1;
    const int lo = hi < 0 ? -1 : hexdigit(text[i + 2]);
    if (lo >= 0) {
      out += char(hi * 16 + lo);
      i += 2;
    } else if (text[i] == '%' && strict) {
      return false;
    } else {
      out += text[i];
    }
  }
  return true;
}

std::string unescaped(std::string_view text) {
  std::string out;
  unescaped(text, out, false);
  return out;
}

bool QueryItems::next(std::string& name, std::string& value) {
  // A refusal sticks: once error_ is set, later calls return false without reading on.
  while (!rest_.empty() && error_.empty()) {
    const size_t amp = rest_.find('&');
    const std::string_view item = rest_.substr(0, amp);
    rest_ = amp == std::string_view::npos ? std::string_view{} : rest_.substr(amp + 1);
    if (item.empty()) continue;
    // Empty items were passed over above and don't count; with maxitems 0 the counter is never
    // touched.
    if (rules_.maxitems > 0 && ++items_ > rules_.maxitems) {
      error_ = "more than " + std::to_string(rules_.maxitems) + " items in the query";
      break;
    }
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos && rules_.strict) {
      error_ = "'" + std::string(item.substr(0, 40)) + "' is not NAME=VALUE";
      break;
    }
    // The split at & and at the first = comes before unescaping, so an escaped & stays data:
    // "a=b%26c=d" gives the name "a" and the value "b&c=d".
    if (!unescaped(item.substr(0, eq), name, rules_.strict) ||
        !unescaped(eq == std::string_view::npos ? std::string_view{} : item.substr(eq + 1), value, rules_.strict)) {
      error_ = "a % in the query that is not followed by two hex digits";
      break;
    }
    return true;
  }
  return false;
}

}  // namespace zx
