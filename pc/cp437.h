// SPDX-License-Identifier: MIT
// The PC character set: the Unicode character each code shows.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

char32_t cp437ToUnicode(uint8_t code);
// UTF-8 text of one code, for printing the text screen on a terminal.
std::string cp437ToUtf8(uint8_t code);
// The code that shows a typed Unicode character (20h..FFh), if any.
std::optional<uint8_t> unicodeToCp437(char32_t c);

}  // namespace pc
