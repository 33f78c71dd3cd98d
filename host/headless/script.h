// SPDX-License-Identifier: MIT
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
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A parsed script, two bytes a key: the keys in order, and beside them the
// few keys that come at a keyboard test and the snaps between keys.
struct KeyScript {
  struct Poll {
    uint32_t key;    // index into keys
    uint32_t count;  // visible at this keyboard test
  };
  struct Snap {
    uint32_t beforeKey;  // written when the program waits for this key
    int line;
    std::string file;
  };
  std::vector<uint16_t> keys;  // BIOS key words
  std::vector<Poll> polls;     // by ascending key
  std::vector<Snap> snaps;     // in script order
  // The <poll N> of a key, 0 for a key that waits for a blocking read.
  unsigned pollOf(size_t key) const;
};

struct ScriptResult {
  KeyScript script;
  std::string error;  // empty when the script parsed
};

// Scripts are read whole before the run; anything longer is refused.
constexpr size_t kMaxScriptBytes = size_t(16) << 20;

ScriptResult parseKeyScript(const std::string& text);
// Reads and parses a script file (a regular file or a pipe, never more than
// kMaxScriptBytes); the error names the file.
ScriptResult readKeyScript(const std::string& path);
// The key word of a name inside angle brackets ("F1", "S-F1", "Enter"), or 0.
uint16_t namedKeyWord(const std::string& name);

}  // namespace host
