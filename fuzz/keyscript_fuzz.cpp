// The key-script parser on any text: it never crashes, an error leaves no
// tokens and names a line, and what it parsed says the same when written
// back as raw key words.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const host::ScriptResult r = host::parseKeyScript(text);
  if (!r.error.empty()) {
    if (!r.tokens.empty() || r.error.rfind("key script line ", 0) != 0) std::abort();
    return 0;
  }
  std::string again;
  size_t keys = 0;
  for (const host::ScriptToken& t : r.tokens) {
    if (t.line < 1) std::abort();
    if (t.kind == host::ScriptToken::Kind::Snap) {
      if (t.file.empty()) std::abort();
      continue;
    }
    if (t.poll > 100000000u) std::abort();
    if (t.poll) again += "<poll " + std::to_string(t.poll) + ">";
    again += "<key " + std::to_string(t.word) + ">\n";
    ++keys;
  }
  const host::ScriptResult back = host::parseKeyScript(again);
  if (!back.error.empty() || back.tokens.size() != keys) std::abort();
  size_t i = 0;
  for (const host::ScriptToken& t : r.tokens) {
    if (t.kind == host::ScriptToken::Kind::Snap) continue;
    if (back.tokens[i].word != t.word || back.tokens[i].poll != t.poll) std::abort();
    ++i;
  }
  return 0;
}
