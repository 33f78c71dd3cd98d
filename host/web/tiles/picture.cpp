// SPDX-License-Identifier: MIT
// Whole pictures for the explorer's "Save PNG" when no server computes
// them: the render command's picture of the phase pane and the atlas
// command's of the atlas pane, as colour indices with their 256 colours and
// the text the commands write beside them, for the worker to make the PNG.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/atlascolours.h"
#include "cli/atlasoverlay.h"
#include "cli/atlasparams.h"
#include "cli/colours.h"
#include "display/cycling.h"
#include "display/palettetable.h"
#include "params/codec.h"
#include "params/query.h"
#include "params/set.h"
#include "zorpinex/atlas.h"
#include "zorpinex/engine.h"

namespace {

enum Result { kDone = 0, kBadQuery = 1, kTooLarge = 2, kFailed = 3 };

// What a page may compute at once: as large as the server's posters.
constexpr int kMaxSide = 4096;

bool fits(int width, int height) { return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide; }

void torgb(const zx::cli::Colours& colours, uint8_t* rgb) {
  for (size_t i = 0; i < 3 * 256; ++i) rgb[i] = zx::eightbits(colours[i]);
}

zx::render::RenderSettings onethread() {
  zx::render::RenderSettings s;
  s.threads = 1;
  s.path = zx::render::fastestpath();
  return s;
}

std::string json(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if ((unsigned char)c < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

// The sets as the commands would take them from the same names.
bool phaseof(const char* query, int width, int height, zx::Parameters& fixed) {
  zx::Parameters p = zx::defaultparameters();
  zx::ParameterReader reader(p, zx::ParameterReader::Repeats::lastcounts);
  if (!zx::eachqueryitem(query, [&](const std::string& n, const std::string& v) { return reader.read(n, v); }).empty())
    return false;
  p.width = width;
  p.height = height;
  fixed = zx::corrected(p, nullptr);
  return true;
}

bool atlasof(const char* query, int width, int height, zx::cli::AtlasParameters& p) {
  const auto take = [&](const std::string& n, const std::string& v) {
    return n == "size" ? "not the page's" : zx::cli::setatlasvalue(p, n, v);
  };
  if (!zx::eachqueryitem(query, take).empty()) return false;
  p.width = width;
  p.height = height;
  if (!zx::cli::overlayclash(p, "").empty()) return false;
  return zx::cli::checkatlas(p).empty();
}

}  // namespace

extern "C" {

// The phase plane's picture of the query's set at width x height into
// indices (the top row first) and its colours into rgb (768 bytes).
EMSCRIPTEN_KEEPALIVE int zx_phase_picture(const char* query, int width, int height, uint8_t* indices, uint8_t* rgb) {
  if (!fits(width, height)) return kTooLarge;
  zx::Parameters fixed;
  if (!phaseof(query, width, height, fixed)) return kBadQuery;
  torgb(zx::cli::cycledcolours(fixed.palette, zx::rotationafter(fixed.cycle)), rgb);
  uint8_t* at = indices;
  const auto done = zx::render::renderrows(zx::descriptionof(fixed), onethread(), [&](const uint8_t* row) {
    for (int i = 0; i < width; ++i) *at++ = row[i];
  });
  return done.status == zx::render::Status::done ? kDone : kFailed;
}

// The atlas of the query's region at width x height cells, with the
// overlay when the query asks for it, as the atlas command draws it.
EMSCRIPTEN_KEEPALIVE int zx_atlas_picture(const char* query, int width, int height, uint8_t* indices, uint8_t* rgb) {
  if (!fits(width, height)) return kTooLarge;
  zx::cli::AtlasParameters p;
  if (!atlasof(query, width, height, p)) return kBadQuery;
  const zx::atlas::AtlasDescription desc = zx::cli::atlasdescription(p);
  torgb(zx::cli::atlaspalette(p.show, p.maxperiod, p.overlay), rgb);
  std::unique_ptr<zx::cli::Overlay> overlay;
  if (p.overlay) overlay = std::make_unique<zx::cli::Overlay>(desc);
  long row = 0;
  uint8_t* at = indices;
  const auto done = zx::atlas::renderatlas(desc, onethread(), [&](const zx::atlas::Cell* cells) {
    for (int i = 0; i < width; ++i) at[i] = zx::cli::atlasindex(p.show, cells[i]);
    if (overlay) overlay->draw(row, at);
    at += width;
    ++row;
  });
  return done.status == zx::render::Status::done ? kDone : kFailed;
}

// The text the command writes into that picture's PNG, as JSON pairs
// [["name", "value"], ...], or null for a query it would not take.
EMSCRIPTEN_KEEPALIVE const char* zx_picture_text(int atlas, const char* query, int width, int height) {
  static std::string out;
  std::vector<std::pair<std::string, std::string>> text;
  if (atlas) {
    zx::cli::AtlasParameters p;
    if (!fits(width, height) || !atlasof(query, width, height, p)) return "null";
    for (const auto& n : zx::cli::atlasnames()) text.emplace_back(n, zx::cli::atlasvalue(p, n));
  } else {
    zx::Parameters fixed;
    if (!fits(width, height) || !phaseof(query, width, height, fixed)) return "null";
    for (const auto& n : zx::parameternames()) text.emplace_back(n, zx::valuetext(fixed, n));
  }
  text.emplace_back("Software", "zorpinex");
  out = "[";
  for (size_t i = 0; i < text.size(); ++i)
    out += (i ? ",[" : "[") + json(text[i].first) + "," + json(text[i].second) + "]";
  out += "]";
  return out.c_str();
}

}  // extern "C"
