// SPDX-License-Identifier: MIT
// The items of a query, NAME=VALUE separated by '&', with %xx escapes: the
// page's addresses, its workers' jobs and the tile server's requests all
// read them here. A link someone typed is taken as it stands (a % that
// escapes nothing is a %, an item without '=' has an empty value); the
// server refuses both, and more items than any view has.
#pragma once
#include <string>
#include <string_view>

namespace zx {

struct QueryRules {
  bool strict = false;  // every % escapes two hex digits, every item is NAME=VALUE
  int maxitems = 0;     // items that are not empty, at most; 0: any number
};

// "%41" to "A". A % without two hex digits after it is kept as it stands,
// or (strict) makes the answer false.
bool unescaped(std::string_view text, std::string& out, bool strict);
std::string unescaped(std::string_view text);

// The items of a query in order, the empty ones passed over.
class QueryItems {
 public:
  explicit QueryItems(std::string_view query, QueryRules rules = {}) : rest_(query), rules_(rules) {}
  // The next item's name and value, unescaped; false at the end, or when
  // the item is refused, and then error() says why in one line ("'h' is not
  // NAME=VALUE", "more than 64 items in the query").
  bool next(std::string& name, std::string& value);
  const std::string& error() const { return error_; }

 private:
  std::string_view rest_;
  QueryRules rules_;
  int items_ = 0;
  std::string error_;
};

// Calls take(name, value) for each item, in order; stops at the first
// non-empty answer (what is wrong) and returns it, or why an item was
// refused.
template <typename Take>
std::string eachqueryitem(std::string_view query, Take take, QueryRules rules = {}) {
  QueryItems items(query, rules);
  std::string name, value;
  while (items.next(name, value))
    if (std::string err = take(name, value); !err.empty()) return err;
  return items.error();
}

}  // namespace zx
