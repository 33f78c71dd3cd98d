#include "cli/parameters.h"

#include <set>

#include "cli/numbers.h"
#include "params/params.h"

namespace zx::cli {

namespace {

constexpr std::string_view kNumeric[] = {"xcorner", "xside", "ycorner", "yside", "h",   "p",   "iterations",
                                         "icx",     "icy",   "icr",     "tsx",   "tsy", "tsr", "cycle"};

double* realfield(Parameters& p, std::string_view name) {
  if (name == "xcorner") return &p.xcorner;
  if (name == "xside") return &p.xside;
  if (name == "ycorner") return &p.ycorner;
  if (name == "yside") return &p.yside;
  if (name == "h") return &p.h;
  if (name == "p") return &p.p;
  if (name == "iterations") return &p.iterations;
  if (name == "icx") return &p.icx;
  if (name == "icy") return &p.icy;
  if (name == "icr") return &p.icr;
  if (name == "tsx") return &p.tsx;
  if (name == "tsy") return &p.tsy;
  if (name == "tsr") return &p.tsr;
  return nullptr;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// One value through the form's own correction, said in one line when it
// changes the number: which limit it passed, and what is used instead.
double correctnoted(std::vector<std::string>* notes, std::string_view name, double v, double (*correct)(double)) {
  const double used = correct(v);
  if (used == v) return used;  // -0 becoming 0 changes no picture
  std::string why;
  if (v <= 0 && used == limits::kSideFallback) why = "is not above 0";
  else if (used > v) why = "is below " + shortest(used);
  else why = "is above " + shortest(used);
  if (notes) notes->push_back(std::string(name) + " " + shortest(v) + " " + why + "; using " + shortest(used));
  return used;
}

}  // namespace

Parameters defaultparameters() {
  Parameters p;
  p.xcorner = defaults::kXcorner;
  p.xside = defaults::kXside;
  p.ycorner = defaults::kYcorner;
  p.yside = defaults::kYside;
  p.h = defaults::kH;
  p.p = defaults::kP;
  p.iterations = defaults::kIter;
  p.coloring = render::Coloring::zmag;
  p.icx = defaults::kIcx;
  p.icy = defaults::kIcy;
  p.icr = defaults::kIcr;
  p.tsx = defaults::kTsx;
  p.tsy = defaults::kTsy;
  p.tsr = defaults::kTsr;
  p.palette = 0;
  p.cycle = 0;
  p.width = 640;
  p.height = 480;
  return p;
}

const std::vector<std::string>& parameternames() {
  static const std::vector<std::string> names = {
      "xcorner", "xside", "ycorner", "yside", "h",   "p",   "iterations", "coloring", "icx",
      "icy",     "icr",   "tsx",     "tsy",   "tsr", "palette", "cycle",  "size"};
  return names;
}

bool isparametername(std::string_view name) {
  if (name == "mode") return true;
  for (const auto& n : parameternames())
    if (n == name) return true;
  return false;
}

bool isnumericname(std::string_view name) {
  for (auto n : kNumeric)
    if (n == name) return true;
  return false;
}

bool modesize(std::string_view mode, int& width, int& height) {
  static const struct {
    const char* name;
    int w, h;
  } kModes[] = {{"13h", 320, 200}, {"101h", 640, 480}, {"103h", 800, 600}, {"105h", 1024, 768}, {"107h", 1280, 1024}};
  std::string m(mode);
  if (!m.empty() && m.back() == 'H') m.back() = 'h';
  for (const auto& k : kModes)
    if (m == k.name) {
      width = k.w;
      height = k.h;
      return true;
    }
  return false;
}

std::string setparameter(Parameters& p, std::string_view name, std::string_view text) {
  if (double* f = realfield(p, name)) {
    double v;
    if (!parsereal(text, v)) return quoted(text) + " is not a number";
    *f = v;
    return "";
  }
  if (name == "cycle") {
    long v;
    if (!parsecount(text, 0, 2147483647, v)) return quoted(text) + " is not a whole number from 0 to 2147483647";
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
    p.palette = (text[0] | 0x20) - 'a';
    return "";
  }
  if (name == "size") {
    const auto x = text.find_first_of("xX");
    long w, h;
    if (x == std::string_view::npos || !parsecount(text.substr(0, x), 0, kMaxSide, w) ||
        !parsecount(text.substr(x + 1), 0, kMaxSide, h))
      return quoted(text) + " is not WIDTHxHEIGHT with sides from 1 to " + std::to_string(kMaxSide);
    if (w < 1 || h < 1) return quoted(text) + " has a side of 0; sides are at least 1";
    p.width = int(w);
    p.height = int(h);
    return "";
  }
  if (name == "mode") {
    if (!modesize(text, p.width, p.height)) return quoted(text) + " is not one of 13h, 101h, 103h, 105h, 107h";
    return "";
  }
  return "unknown name " + quoted(name);
}

double numericvalue(const Parameters& p, std::string_view name) {
  if (name == "cycle") return p.cycle;
  return *realfield(const_cast<Parameters&>(p), name);
}

void setnumeric(Parameters& p, std::string_view name, double v) {
  if (name == "cycle") {
    // Whole frames; the part of a frame is dropped, as a count is.
    p.cycle = v <= 0 ? 0 : v >= 2147483647.0 ? 2147483647 : int(v);
    return;
  }
  *realfield(p, name) = v;
}

Parameters corrected(const Parameters& in, std::vector<std::string>* notes) {
  Parameters p = in;
  p.xcorner = correctnoted(notes, "xcorner", p.xcorner, clampxcorner);
  p.xside = correctnoted(notes, "xside", p.xside, clampxside);
  p.ycorner = correctnoted(notes, "ycorner", p.ycorner, clampycorner);
  p.yside = correctnoted(notes, "yside", p.yside, clampyside);
  p.h = correctnoted(notes, "h", p.h, clampstep);
  p.p = correctnoted(notes, "p", p.p, clampstep);
  // The limit is the whole part of what was given, from 1 to 2048.
  const double n = iterationsfrom(p.iterations);
  if (n != p.iterations && notes) {
    const char* why = p.iterations < limits::kIterationsMin   ? "is below 1"
                      : p.iterations > limits::kIterationsMax ? "is above 2048"
                                                              : "is not a whole number";
    notes->push_back("iterations " + shortest(p.iterations) + " " + why + "; using " + shortest(n));
  }
  p.iterations = n;
  p.icx = correctnoted(notes, "icx", p.icx, clamppoint);
  p.icy = correctnoted(notes, "icy", p.icy, clamppoint);
  p.icr = correctnoted(notes, "icr", p.icr, clampradius);
  p.tsx = correctnoted(notes, "tsx", p.tsx, clamppoint);
  p.tsy = correctnoted(notes, "tsy", p.tsy, clamppoint);
  p.tsr = correctnoted(notes, "tsr", p.tsr, clampradius);
  return p;
}

render::PictureSpec descriptionof(const Parameters& p) {
  render::PictureSpec s;
  s.xcorner = p.xcorner;
  s.xside = p.xside;
  s.ycorner = p.ycorner;
  s.yside = p.yside;
  s.h = p.h;
  s.p = p.p;
  s.iterations = iterationsfrom(p.iterations);
  s.coloring = p.coloring;
  s.icx = p.icx;
  s.icy = p.icy;
  s.icr = p.icr;
  s.target = p.coloring == render::Coloring::circle && p.tsx > 0 && p.tsy > 0 && p.tsr > 0;
  s.tsx = p.tsx;
  s.tsy = p.tsy;
  s.tsr = p.tsr;
  s.width = p.width;
  s.height = p.height;
  return s;
}

std::string valuetext(const Parameters& p, std::string_view name) {
  if (name == "coloring") return p.coloring == render::Coloring::circle ? "circle" : "zmag";
  if (name == "palette") return std::string(1, char('a' + p.palette));
  if (name == "cycle") return std::to_string(p.cycle);
  if (name == "size") return std::to_string(p.width) + "x" + std::to_string(p.height);
  return shortest(numericvalue(p, name));
}

std::string parametertext(const Parameters& p) {
  std::string out = "# zorpinex picture parameters\n";
  for (const auto& n : parameternames()) out += n + " = " + valuetext(p, n) + "\n";
  return out;
}

std::string readparametertext(Parameters& p, std::string_view text) {
  std::set<std::string> seen;
  int lineno = 0;
  while (!text.empty()) {
    ++lineno;
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trimmed(line);
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineno) + ": ";
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return where + "expected name = value";
    const std::string name(trimmed(line.substr(0, eq)));
    const std::string_view value = trimmed(line.substr(eq + 1));
    if (!isparametername(name)) return where + "unknown name " + quoted(name);
    const std::string key = name == "mode" ? "size" : name;
    if (!seen.insert(key).second)
      return where + (name == "mode" || name == "size" ? "size given twice (size or mode)" : name + " given twice");
    if (std::string err = setparameter(p, name, value); !err.empty()) return where + name + ": " + err;
  }
  return "";
}

}  // namespace zx::cli
