// SPDX-License-Identifier: MIT
// Text from files and options as the commands echo it in their messages:
// nothing reaches the terminal raw. A crafted file must not be able to
// retitle the terminal (ESC ] 0 ;) or ring its bell through an error line.
#pragma once
#include <string>
#include <string_view>

namespace zx::cli {

// The longest name or value echoed whole; a longer one is cut to its first
// characters and its length.
constexpr size_t kQuotedMax = 60;

// s with every byte that is not printable ASCII or part of a printable
// UTF-8 character (C1 controls are not) written as \xNN, as the program's
// other messages write them.
std::string printable(std::string_view s);

// s between apostrophes, printable; past kQuotedMax characters its first
// kQuotedMax and how long it is: 'abc...' (70 bytes).
std::string quoted(std::string_view s);

// A reader's message ("xside: 'abc' is not a number", "unknown name 'x'"),
// which echoes at most one name or value, between its first apostrophe and
// its last, with that text quoted as quoted() does and the rest printable.
std::string tidied(std::string_view message);

}  // namespace zx::cli
