#include "main/webview.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "display/palette.h"
#include "zorpinex/engine.h"
#include "params/params.h"

namespace host::web {

namespace {

namespace d = zx::defaults;

constexpr const char* kPaletteLetters = "abcde";

// The real-valued parameters with the correction the form or dialog applies.
struct RealField {
  const char* name;
  double PictureParams::*field;
  double (*clamp)(double);
};
const RealField kReals[] = {
    {"xcorner", &PictureParams::xcorner, zx::clampxcorner},
    {"xside", &PictureParams::xside, zx::clampxside},
    {"ycorner", &PictureParams::ycorner, zx::clampycorner},
    {"yside", &PictureParams::yside, zx::clampyside},
    {"h", &PictureParams::h, zx::clampstep},
    {"p", &PictureParams::p, zx::clampstep},
    {"icx", &PictureParams::icx, zx::clamppoint},
    {"icy", &PictureParams::icy, zx::clamppoint},
    {"icr", &PictureParams::icr, zx::clampradius},
    {"tsx", &PictureParams::tsx, zx::clamppoint},
    {"tsy", &PictureParams::tsy, zx::clamppoint},
    {"tsr", &PictureParams::tsr, zx::clampradius},
};
constexpr size_t kMapFields = 6;  // the rectangle, h and p

// The shortest decimal that reads back as the same double.
std::string shortest(double v) {
  char buf[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

bool number(std::string_view text, double& out) {
  const std::string s(text);
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// %xx and + in a query value.
std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size()) {
      int v = 0;
      const auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
      if (r.ptr == s.data() + i + 3) {
        out += char(v);
        i += 2;
      } else {
        out += s[i];
      }
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

PictureParams defaultParams() {
  return {d::kXcorner, d::kXside, d::kYcorner, d::kYside, d::kH,  d::kP,  int(d::kIter), false,
          d::kIcx,     d::kIcy,  d::kIcr,     d::kTsx,   d::kTsy, d::kTsr, 0,            640, 480};
}

std::string parseView(std::string_view query, PictureParams& pp, std::vector<std::string>& notes) {
  pp = defaultParams();
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    const std::string name = unescape(item.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? "" : unescape(item.substr(eq + 1));
    const auto bad = [&] { return "bad value for " + name + ": \"" + value + "\""; };
    bool known = false;
    for (const RealField& r : kReals) {
      if (name != r.name) continue;
      known = true;
      double v;
      if (!number(value, v)) return bad();
      pp.*r.field = r.clamp(v);
      if (pp.*r.field != v) notes.push_back(name + " " + value + " corrected to " + shortest(pp.*r.field));
    }
    if (known) continue;
    if (name == "iterations") {
      double v;
      if (!number(value, v)) return bad();
      pp.iterations = zx::iterationsfrom(v);
      if (pp.iterations != v)
        notes.push_back("iterations " + value + " corrected to " + std::to_string(pp.iterations));
    } else if (name == "coloring") {
      if (value != "zmag" && value != "circle") return bad() + " (zmag or circle)";
      pp.circle = value == "circle";
    } else if (name == "palette") {
      if (value.size() != 1 || value[0] < 'a' || value[0] > 'e') return bad() + " (a to e)";
      pp.palette = value[0] - 'a';
    } else if (name == "size") {
      int w = 0, h = 0;
      char x = 0, extra = 0;
      if (std::sscanf(value.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x')
        return bad() + " (WIDTHxHEIGHT)";
      if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return "size " + value + " out of range (1 to " + std::to_string(kMaxSide) + " each way in the page)";
      pp.width = w;
      pp.height = h;
    } else {
      return "unknown parameter \"" + name + "\"";
    }
  }
  return "";
}

std::string viewQuery(const PictureParams& pp) {
  std::string q;
  const auto add = [&](const char* name, const std::string& v) {
    if (!q.empty()) q += '&';
    q += name;
    q += '=';
    q += v;
  };
  // The form's order: the rectangle and the steps, the limit, then the
  // colouring and its points.
  for (size_t i = 0; i < kMapFields; ++i) add(kReals[i].name, shortest(pp.*kReals[i].field));
  add("iterations", std::to_string(pp.iterations));
  add("coloring", pp.circle ? "circle" : "zmag");
  for (size_t i = kMapFields; i < std::size(kReals); ++i) add(kReals[i].name, shortest(pp.*kReals[i].field));
  add("palette", std::string(1, kPaletteLetters[pp.palette]));
  add("size", std::to_string(pp.width) + "x" + std::to_string(pp.height));
  return q;
}

zx::render::PictureSpec descriptionOf(const PictureParams& pp) {
  zx::render::PictureSpec s;
  s.xcorner = pp.xcorner;
  s.xside = pp.xside;
  s.ycorner = pp.ycorner;
  s.yside = pp.yside;
  s.h = pp.h;
  s.p = pp.p;
  s.iterations = pp.iterations;
  s.coloring = pp.circle ? zx::render::Coloring::circle : zx::render::Coloring::zmag;
  s.icx = pp.icx;
  s.icy = pp.icy;
  s.icr = pp.icr;
  // As for the render command: the target set goes with the circle colouring.
  s.target = pp.circle && pp.tsx > 0 && pp.tsy > 0 && pp.tsr > 0;
  s.tsx = pp.tsx;
  s.tsy = pp.tsy;
  s.tsr = pp.tsr;
  s.width = pp.width;
  s.height = pp.height;
  return s;
}

void renderView(const PictureParams& pp, int threads, pc::RgbImage& out) {
  const zx::render::PictureSpec desc = descriptionOf(pp);
  out.width = desc.width;
  out.height = desc.height;
  out.pixels.assign(size_t(desc.width) * size_t(desc.height), 0);
  const signed char(&pal)[256][3] = zx::palette[pp.palette];
  uint32_t rgb[256];
  for (int i = 0; i < 256; ++i)
    rgb[i] = uint32_t(pc::dacTo8(uint8_t(pal[i][0] & 63))) << 16 |
             uint32_t(pc::dacTo8(uint8_t(pal[i][1] & 63))) << 8 | pc::dacTo8(uint8_t(pal[i][2] & 63));
  zx::render::RenderSettings settings;
  settings.threads = threads;
  settings.path = zx::render::fastestpath();
  const int bottom = desc.height - 1;
  zx::render::renderpicture(desc, settings, [&](int col, const uint8_t* colours) {
    for (int row = 0; row < desc.height; ++row)
      out.pixels[size_t(bottom - row) * size_t(desc.width) + size_t(col)] = rgb[colours[row]];
    return true;
  });
}

}  // namespace host::web
