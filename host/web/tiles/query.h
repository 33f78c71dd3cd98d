// SPDX-License-Identifier: MIT
// The items of a query, NAME=VALUE separated by '&', with %xx escapes, as
// the page's addresses and its workers' jobs write them.
#pragma once
#include <charconv>
#include <string>
#include <string_view>

namespace tiles {

inline std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    int v = 0;
    if (s[i] == '%' && i + 2 < s.size() &&
        std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16).ptr == s.data() + i + 3) {
      out += char(v);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Calls take(name, value) for each item, in order; stops at the first
// non-empty answer (what is wrong) and returns it.
template <typename Take>
std::string eachitem(std::string_view query, Take take) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    const std::string name = unescape(item.substr(0, eq));
    if (std::string err = take(name, eq == std::string_view::npos ? "" : unescape(item.substr(eq + 1)));
        !err.empty())
      return err;
  }
  return "";
}

}  // namespace tiles
