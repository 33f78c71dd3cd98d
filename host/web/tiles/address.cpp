// SPDX-License-Identifier: MIT
// The explorer's address, #explore?NAME=VALUE&...: the render command's
// names for the phase pane (its rectangle, h and p, the colours) and the
// atlas command's names for the atlas pane (its region, what it shows, how
// its cells are judged), read with the view reader the tile server and
// `zorpinex tiles` read them with, on those commands' own readers, so that
// the page's two command lines make exactly the panes it shows.
#include <emscripten/emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/atlascolours.h"
#include "cli/atlasparams.h"
#include "cli/quote.h"
#include "cli/tiles/view.h"
#include "params/codec.h"
#include "params/query.h"
#include "params/set.h"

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

// Corrections past these are counted, not listed: the status line stays one
// line.
constexpr size_t kMaxNotes = 6;

std::string readaddress(std::string_view query, std::string& result) {
  zx::tiles::View view;
  zx::tiles::ViewReader reader(view, zx::tiles::ViewReader::Source::address);
  const std::string bad = zx::eachqueryitem(
      query, [&](const std::string& name, const std::string& value) { return reader.read(name, value); });
  // A name or value of the address is echoed printable and, when long, cut.
  if (!bad.empty()) return zx::cli::tidied(bad);
  const zx::Parameters& phase = view.phase;
  const zx::cli::AtlasParameters& atlas = view.atlas;
  if (std::string err = zx::cli::overlayclash(atlas, ""); !err.empty()) return err;
  if (std::string err = reader.finish(); !err.empty()) return err;
  std::vector<std::string> notes;
  const zx::Parameters fixed = zx::corrected(phase, &notes);
  if (notes.size() > kMaxNotes) {
    const size_t more = notes.size() - (kMaxNotes - 1);
    notes.resize(kMaxNotes - 1);
    notes.push_back("and " + std::to_string(more) + " more values corrected");
  }
  result = "{\"phase\":{";
  bool first = true;
  for (const auto& n : zx::parameternames()) {
    result += (first ? "" : ",") + json(n) + ":" + json(zx::valuetext(fixed, n));
    first = false;
  }
  result += "},\"atlas\":{";
  first = true;
  for (const auto& n : zx::cli::atlasnames()) {
    if (n != "overlay" && !zx::tiles::isatlasname(n)) continue;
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
