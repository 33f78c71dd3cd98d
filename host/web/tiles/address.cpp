// SPDX-License-Identifier: MIT
// The explorer's address, #explore?NAME=VALUE&...: the render command's
// names for the phase pane (its rectangle, h and p, the colours) and the
// atlas command's names for the atlas pane (its region, what it shows, how
// its cells are judged), read with those commands' own readers so that the
// page's two command lines make exactly the panes it shows.
#include <emscripten/emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/atlasparams.h"
#include "params/codec.h"
#include "params/set.h"
#include "host/web/tiles/query.h"

namespace {

std::string json(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if ((unsigned char)c < 0x20) continue;  // no value holds a control character
    out += c;
  }
  return out + "\"";
}

// The atlas's names on the page: all but its picture's size, which is the
// phase picture's name too (the atlas's poster keeps its own default size),
// and the overlay, which the posters draw and the tiles do not.
bool atlasname(std::string_view name) {
  return name != "size" && name != "overlay" && zx::cli::isatlasname(name);
}

std::string readaddress(std::string_view query, std::string& result) {
  zx::Parameters phase = zx::defaultparameters();
  zx::cli::AtlasParameters atlas;
  zx::ParameterReader reader(phase, zx::ParameterReader::Repeats::lastcounts);
  const std::string bad = tiles::eachitem(query, [&](const std::string& name, const std::string& value) {
    if (!atlasname(name)) return reader.read(name, value);
    const std::string err = zx::cli::setatlasvalue(atlas, name, value);
    return err.empty() ? err : name + ": " + err;
  });
  if (!bad.empty()) return bad;
  if (std::string err = zx::cli::checkatlas(atlas); !err.empty()) {
    // The atlas command's words name its options; here they are names.
    for (size_t at; (at = err.find("--")) != std::string::npos;) err.erase(at, 2);
    return err;
  }
  std::vector<std::string> notes;
  const zx::Parameters fixed = zx::corrected(phase, &notes);
  result = "{\"phase\":{";
  bool first = true;
  for (const auto& n : zx::parameternames()) {
    result += (first ? "" : ",") + json(n) + ":" + json(zx::valuetext(fixed, n));
    first = false;
  }
  result += "},\"atlas\":{";
  first = true;
  for (const auto& n : zx::cli::atlasnames()) {
    if (!atlasname(n)) continue;
    result += (first ? "" : ",") + json(n) + ":" + json(zx::cli::atlasvalue(atlas, n));
    first = false;
  }
  result += "},\"notes\":[";
  for (size_t i = 0; i < notes.size(); ++i) result += (i ? "," : "") + json(notes[i]);
  result += "]}";
  return "";
}

}  // namespace

extern "C" {

// The query after "explore?" as JSON: {"phase": {name: value, ...}, "atlas":
// {...}, "notes": [...]}, every value in its written form, or {"error":
// "one line"}. The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* zx_explore_read(const char* query) {
  static std::string out;
  std::string result;
  const std::string err = readaddress(query, result);
  out = err.empty() ? result : "{\"error\":" + json(err) + "}";
  return out.c_str();
}

}  // extern "C"
