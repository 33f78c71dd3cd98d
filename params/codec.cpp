// SPDX-License-Identifier: MIT
#include "params/codec.h"

namespace zx {

namespace {

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

}  // namespace

// Tries the names one after another and returns an empty string on success, else the reason. Each
// value is parsed into locals or checked before a field is assigned, so a refused number, cycle,
// coloring, palette or size leaves p as it was.
std::string setparameter(Parameters& p, std::string_view name, std::string_view text) {
  // cycle is held back from this branch because it must be a whole number and is refused when out
  // of range, not corrected later.
  if (isnumericname(name) && name != "cycle") {
    double v;
    // However large or small, a number is corrected to its range later.
    if (!parsedecimal(text, v)) return quoted(text) + " is not a number";
    setnumeric(p, name, v);
    return "";
  }
  if (name == "cycle") {
    long v;
    if (!parsecount(text, 0, limits::kCycleMax, v))
      return quoted(text) + " is not a whole number from 0 to " + std::to_string(limits::kCycleMax);
    p.cycle = int(v);
    return "";
  }
  if (name == "coloring") {
    if (text == "zmag") p.coloring = render::Coloring::zmag;
    else if (text == "circle") p.coloring = render::Coloring::circle;
    else return quoted(text) + " is not zmag or circle";
    return "";
  }
  if (name == "palette") {
    if (text.size() != 1 || !((text[0] >= 'a' && text[0] <= 'e') || (text[0] >= 'A' && text[0] <= 'E')))
      return quoted(text) + " is not one of the letters a to e";
    // Setting bit 0x20 folds capitals to small letters, so 'C' and 'c' both give 2.
    p.palette = (text[0] | 0x20) - 'a';
    return "";
  }
  if (name == "size") {
    const auto x = text.find_first_of("xX");
    long w, h;
    // Zero is let through the count parser so that 0x200 gets the more exact message below.
    if (x == std::string_view::npos || !parsecount(text.substr(0, x), 0, limits::kMaxSide, w) ||
        !parsecount(text.substr(x + 1), 0, limits::kMaxSide, h))
      return quoted(text) + " is not WIDTHxHEIGHT with sides from 1 to " + std::to_string(limits::kMaxSide);
    if (w < 1 || h < 1) return quoted(text) + " has a side of 0; sides are at least 1";
    p.width = int(w);
    p.height = int(h);
    return "";
  }
  if (name == "mode") {
    if (!modesize(text, p.width, p.height)) {
      std::string names;
      for (const auto& m : kModeSizes) names += std::string(names.empty() ? "" : ", ") + m.name;
      return quoted(text) + " is not one of " + names;
    }
    return "";
  }
  return "unknown name " + quoted(name);
}

// The inverse of setparameter for these names: palette 2 is written as "c", which reads back as 2.
std::string valuetext(const Parameters& p, std::string_view name) {
  if (name == "coloring") return p.coloring == render::Coloring::circle ? "circle" : "zmag";
  if (name == "palette") return std::string(1, char('a' + p.palette));
  if (name == "cycle") return std::to_string(p.cycle);
  if (name == "size") return std::to_string(p.width) + "x" + std::to_string(p.height);
  return shortest(numericvalue(p, name));
}

std::string ParameterReader::read(std::string_view name, std::string_view value) {
  if (!isparametername(name)) return "unknown name " + quoted(name);
  const bool sizing = name == "mode" || name == "size";
  // size and mode share one key since both set width and height; under refused, either one after
  // the other is a repeat.
  const std::string key = sizing ? "size" : std::string(name);
  if (repeats_ == Repeats::refused) {
    if (!seen_.insert(key).second)
      return sizing ? "size given twice (size or mode)" : std::string(name) + " given twice";
  } else if (sizing && (seen_.count(name == "mode" ? "size" : "mode") != 0)) {
    return "give size or mode, not both";
  } else {
    // Here the names are kept apart: size twice is accepted and the later value overwrites, while
    // size followed by mode is an error.
    seen_.insert(std::string(name));
  }
  if (std::string err = setparameter(p_, name, value); !err.empty()) return std::string(name) + ": " + err;
  return "";
}

}  // namespace zx
