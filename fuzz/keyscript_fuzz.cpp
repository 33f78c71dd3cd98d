// SPDX-License-Identifier: MIT
// The key-script parser on any text: it never crashes, an error leaves an
// empty script and names a line, and what it parsed says the same when
// written back as raw key words.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const host::ScriptResult r = host::parseKeyScript(text);
  const host::KeyScript& k = r.script;
  if (!r.error.empty()) {
    if (!k.keys.empty() || !k.snaps.empty() || !k.polls.empty() ||
        r.error.rfind("key script line ", 0) != 0)
      std::abort();
    return 0;
  }
  for (size_t i = 0; i < k.snaps.size(); ++i) {
    const host::KeyScript::Snap& s = k.snaps[i];
    if (s.line < 1 || s.file.empty() || s.beforeKey > k.keys.size()) std::abort();
    if (i > 0 && s.beforeKey < k.snaps[i - 1].beforeKey) std::abort();
  }
  std::string again;
  for (size_t i = 0; i < k.keys.size(); ++i) {
    const unsigned poll = k.pollOf(i);
    if (poll > 100000000u) std::abort();
    if (poll) again += "<poll " + std::to_string(poll) + ">";
    again += "<key " + std::to_string(k.keys[i]) + ">\n";
  }
  const host::ScriptResult back = host::parseKeyScript(again);
  if (!back.error.empty() || back.script.keys != k.keys) std::abort();
  for (size_t i = 0; i < k.keys.size(); ++i)
    if (back.script.pollOf(i) != k.pollOf(i)) std::abort();
  return 0;
}
