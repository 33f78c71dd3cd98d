// SPDX-License-Identifier: MIT
#include "main/webview.h"

#include "cli/colours.h"
#include "display/cycling.h"
#include "display/palettetable.h"
#include "params/codec.h"
#include "params/query.h"
#include "zorpinex/engine.h"

namespace host::web {

namespace {

// What a value may need escaped in a link: the item's own separators, and
// + and blanks, which some readers of links take for each other.
std::string escaped(const std::string& s) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : s) {
    if (c == '%' || c == '&' || c == '+' || c == '#' || c == '=' || c == ' ') {
      out += '%';
      out += kHex[(unsigned char)c >> 4];
      out += kHex[(unsigned char)c & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// A name or value of a link as an error shows it, quoted: a control
// character as \xNN (a link can carry any byte), and a long one cut to its
// first characters and its length, so that a link of a megabyte is still
// one line beside the picture.
constexpr size_t kShownCharacters = 60;

std::string shown(std::string_view s) {
  std::string out = "'";
  size_t characters = 0;
  bool cut = false;
  for (unsigned char c : s) {
    const bool starts = (c & 0xC0) != 0x80;  // not the continuation of a UTF-8 character
    if (starts && characters == kShownCharacters) cut = true;
    if (starts) ++characters;
    if (cut) continue;
    if (c < 0x20 || c == 0x7F) {
      static const char* const kHex = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  if (!cut) return out + "'";
  return out + "\u2026' (" + std::to_string(characters) + " characters)";
}

// The reader's error with the name or value it quotes as shown() shows it.
std::string readable(std::string err, std::string_view raw) {
  const std::string quoted = "'" + std::string(raw) + "'";
  const size_t at = err.find(quoted);
  if (at != std::string::npos) err.replace(at, quoted.size(), shown(raw));
  return err;
}

// Corrections beyond these are counted, not listed.
constexpr size_t kMaxNotes = 6;

}  // namespace

std::string parseView(std::string_view query, zx::Parameters& out, std::vector<std::string>& notes) {
  notes.clear();
  zx::Parameters p = zx::defaultparameters();
  zx::ParameterReader reader(p, zx::ParameterReader::Repeats::lastcounts);
  const std::string bad = zx::eachqueryitem(query, [&](const std::string& name, const std::string& value) {
    const std::string err = reader.read(name, value);
    return err.empty() ? err : readable(readable(err, value), name);
  });
  if (!bad.empty()) return bad;
  if (p.width > kMaxSide || p.height > kMaxSide)
    return "size " + zx::valuetext(p, "size") + " is over the page's limit of " + std::to_string(kMaxSide);
  out = zx::corrected(p, &notes);
  if (notes.size() > kMaxNotes) {
    const size_t more = notes.size() - (kMaxNotes - 1);
    notes.resize(kMaxNotes - 1);
    notes.push_back("and " + std::to_string(more) + " more values corrected");
  }
  return "";
}

std::string viewQuery(const zx::Parameters& p) {
  std::string q;
  for (const auto& n : zx::parameternames()) {
    if (!q.empty()) q += '&';
    q += n + "=" + escaped(zx::valuetext(p, n));
  }
  return q;
}

void renderView(const zx::Parameters& p, int threads, pc::RgbImage& out) {
  const zx::render::PictureDescription desc = zx::descriptionof(p);
  out.width = desc.width;
  out.height = desc.height;
  out.pixels.assign(size_t(desc.width) * size_t(desc.height), 0);
  const zx::cli::Colours colours = zx::cli::cycledcolours(p.palette, zx::rotationafter(p.cycle));
  uint32_t rgb[256];
  for (size_t i = 0; i < 256; ++i)
    rgb[i] = uint32_t(zx::eightbits(colours[3 * i])) << 16 | uint32_t(zx::eightbits(colours[3 * i + 1])) << 8 |
             zx::eightbits(colours[3 * i + 2]);
  zx::render::RenderSettings settings;
  settings.threads = threads;
  settings.path = zx::render::fastestpath();
  const int bottom = desc.height - 1;
  zx::render::renderpicture(desc, settings, [&](int col, const uint8_t* indices) {
    for (int row = 0; row < desc.height; ++row)
      out.pixels[size_t(bottom - row) * size_t(desc.width) + size_t(col)] = rgb[indices[row]];
    return true;
  });
}

}  // namespace host::web
