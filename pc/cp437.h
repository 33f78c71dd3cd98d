// The PC character set: the Unicode character each code shows.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

char32_t cp437ToUnicode(uint8_t code);
// UTF-8 text of one code, for printing the text screen on a terminal.
std::string cp437ToUtf8(uint8_t code);

}  // namespace pc
