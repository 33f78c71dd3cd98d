// SPDX-License-Identifier: MIT
// The float field editor on any key stream, in text mode and on the
// graphics screen: it never crashes or touches memory it should not, and it
// returns what the field's rules say for those keys (the typed value, the
// default on an empty entry, 0 on Esc), or keeps waiting when the keys run
// out first.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "entry/floatinput.h"
#include "fuzzpc.h"

namespace {

// The bytes getch hands out for the key words: an extended key is a zero
// and then its scan code.
std::vector<int> bytesOf(const std::vector<uint16_t>& words) {
  std::vector<int> out;
  for (uint16_t w : words) {
    const int c = w & 0xFF;
    if (c == 0 || (c == 0xE0 && (w >> 8) != 0)) {
      out.push_back(0);
      out.push_back(w >> 8);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The field's rules, plainly.
std::optional<double> expected(const std::vector<int>& bytes, int length, double deflt) {
  size_t at = 0;
  for (;;) {
    std::string text;
    for (;;) {
      if (at >= bytes.size()) return std::nullopt;
      const int c = bytes[at++];
      if (c == 8) {
        if (!text.empty()) text.pop_back();
        continue;
      }
      if (c == 27) return 0.0;
      if (c == 13) break;
      const bool accepted = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
      if (accepted && int(text.size()) < length - 1) text += char(c);
    }
    if (text.empty()) return deflt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() + text.size()) return v;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  const bool graphics = data[0] & 1;
  const int xpos = 1 + data[1] % 80;
  const int ypos = 1 + data[2] % (graphics ? 30 : 25);
  const int length = 1 + data[3] % 18;
  double deflt;
  std::memcpy(&deflt, data + 4, sizeof deflt);
  // One machine for all inputs: a new one per input would cost more than
  // the editor itself.
  static zxfuzz::KeyHost host;
  static std::unique_ptr<pc::Machine> machine = zxfuzz::boot(host);
  host.keys.clear();
  host.next = 0;
  for (size_t i = 12; i + 1 < size; i += 2) host.keys.push_back(uint16_t(data[i] | data[i + 1] << 8));
  while (!machine->keys().empty()) machine->keys().pop();
  machine->console().pendingScan = -1;
  // A mode set clears a whole screen, the slowest step here: only when
  // the input asks for the other screen.
  static int mode = -1;
  if (mode != (graphics ? 0x12 : 3)) {
    mode = graphics ? 0x12 : 3;
    zx::setmode(mode);
  }
  zx::coloring = graphics ? 2 : 1;
  std::optional<double> got;
  try {
    got = zx::floatinput(xpos, ypos, length, deflt);
  } catch (const pc::Exit&) {
  }
  const std::optional<double> want = expected(bytesOf(host.keys), length, deflt);
  if (got.has_value() != want.has_value()) std::abort();
  if (got && std::memcmp(&*got, &*want, sizeof(double)) != 0) std::abort();
  return 0;
}
