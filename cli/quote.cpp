// SPDX-License-Identifier: MIT
#include "cli/quote.h"

#include "text/printable.h"

namespace zx::cli {

using text::printableprefix;

// Leaves the escaping to the text functions and adds apostrophes and the cut; tidied joins
// printable and quoted around a message's one name or value.
std::string printable(std::string_view s) { return text::printable(s); }

std::string quoted(std::string_view s) {
  size_t end;
  const std::string head = printableprefix(s, kQuotedMax, end);
  if (end == s.size()) return "'" + head + "'";
  return "'" + head + "...' (" + std::to_string(s.size()) + " bytes)";
}

std::string tidied(std::string_view message) {
  const size_t first = message.find('\'');
  const size_t last = message.rfind('\'');
  // Fewer than two apostrophes enclose nothing; otherwise 'a'b' is taken whole, as a'b.
  if (first == std::string_view::npos || last == first) return printable(message);
  return printable(message.substr(0, first)) + quoted(message.substr(first + 1, last - first - 1)) +
         printable(message.substr(last + 1));
}

}  // namespace zx::cli
