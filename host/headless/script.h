// Key scripts of the headless back end.
//
//   printable ASCII        typed as itself (white space between tokens ignored)
//   # ...                  comment to the end of the line
//   <Enter> <Tab> <Esc> <Bksp> <Space> <Lt> <Gt> <Hash>
//   <F1>..<F12> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del>
//   <S-F1> <C-F1> <A-F1> <C-a> <A-x> ...   Shift, Ctrl, Alt
//   <key 0x3B00>           a raw BIOS key word
//   <poll N>               the next key becomes visible at the Nth keyboard
//                          test after the previous key was taken
//   <snap FILE.png>        screenshot when the program next waits for a key
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct ScriptToken {
  enum class Kind { Key, Snap } kind = Kind::Key;
  uint16_t word = 0;   // Key: the BIOS key word
  unsigned poll = 0;   // Key: 0 = delivered to a blocking read; N = at the Nth test
  std::string file;    // Snap
  int line = 0;
};

struct ScriptResult {
  std::vector<ScriptToken> tokens;
  std::string error;  // empty when the script parsed
};

ScriptResult parseKeyScript(const std::string& text);
// The key word of a name inside angle brackets ("F1", "S-F1", "Enter"), or 0.
uint16_t namedKeyWord(const std::string& name);

}  // namespace host
