// SPDX-License-Identifier: MIT
// Parameter files: read whole, and written as every other file is, under
// their name only once complete.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace zx::cli {

// Spaces, tabs and carriage returns off both ends.
std::string_view trimmed(std::string_view s);

// What a reader makes of one "name = value" line, both trimmed. Returns ""
// or what is wrong with it.
using SettingTaker = std::function<std::string(std::string_view name, std::string_view value)>;

// Reads text as "name = value" lines, handing each to take: # starts a
// comment, blank lines are passed over. Returns "" or "line N: " and what
// is wrong with the first line that is.
std::string readsettings(std::string_view text, const SettingTaker& take);

// The file's bytes; bad input (one line, status 2) when it cannot be read.
std::string readtext(const std::string& path);

// text as the file path (an existing one only with replace); a failed
// write is status 1 and leaves no file. keeptaken: a file that took the
// name meanwhile is kept, and ours dropped.
void writetext(const std::string& path, bool replace, const std::string& text, bool keeptaken = false);

}  // namespace zx::cli
