// SPDX-License-Identifier: MIT
// Text as a message line shows it: every byte that is not printable ASCII
// or part of a printable UTF-8 character (C1 controls are not) written as
// \xNN, so that nothing a file or an option held reaches the terminal raw.
// The one rule of the program's messages and the commands' alike.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zx::text {

// The bytes of the character at s[i] when it is one that prints, or 0.
size_t printablelength(std::string_view s, size_t i);

// The first `most` characters of s, printable (a byte that is not gives
// \xNN, one character); through `end` the bytes they took.
std::string printableprefix(std::string_view s, size_t most, size_t& end);

// All of s, printable.
std::string printable(std::string_view s);

}  // namespace zx::text
