// SPDX-License-Identifier: MIT
#include "cli/atlascolours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace zx::cli {

namespace {

struct Rgb {
  double r, g, b;  // 0 to 63
};

// The zones in the help page's chart colours, the VGA's default 16-colour
// entries: light red (12), light blue (9), green (2), brown (6).
constexpr uint8_t kZoneColours[4][3] = {{63, 21, 21}, {21, 21, 63}, {0, 42, 0}, {42, 21, 0}};
// No period found: the VGA's dark grey (8).
constexpr uint8_t kNoPeriod[3] = {21, 21, 21};
constexpr uint8_t kCurve[3] = {63, 63, 0}, kDiagonal[3] = {63, 0, 63}, kTip[3] = {0, 63, 63};

// Bins of the scales: 251 of them put 0 (and 1 of |lambda|) in the middle
// of bin 126, where the scale turns.
constexpr int kScaleBins = 251;
constexpr int kMiddle = 1 + kScaleBins / 2;
constexpr Bins kLyapunov{-kLyapunovClip, kLyapunovClip, 1, kScaleBins, false};
constexpr Bins kMultiplier{1 - kMultiplierSpan, 1 + kMultiplierSpan, 1, kScaleBins, false};
constexpr Bins kRotation{0, 1, 1, 250, true};
constexpr Bins kEscape{0, 1, 0, kScaleBins, false};

Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void put(Colours& c, int i, const Rgb& v) {
  c[size_t(3 * i)] = uint8_t(std::lround(std::clamp(v.r, 0.0, 63.0)));
  c[size_t(3 * i + 1)] = uint8_t(std::lround(std::clamp(v.g, 0.0, 63.0)));
  c[size_t(3 * i + 2)] = uint8_t(std::lround(std::clamp(v.b, 0.0, 63.0)));
}

void put(Colours& c, int i, const uint8_t (&v)[3]) {
  for (int ch = 0; ch < 3; ++ch) c[size_t(3 * i + ch)] = v[ch];
}

// Hue 0 to 1 round the wheel from red, saturation and value 0 to 1.
Rgb hsv(double h, double s, double v) {
  const double k = h * 6 - std::floor(h * 6);
  const int seg = int(std::floor(h * 6)) % 6;
  const double p = v * (1 - s), q = v * (1 - s * k), t = v * (1 - s * (1 - k));
  Rgb c{};
  switch (seg) {
    case 0: c = {v, t, p}; break;
    case 1: c = {q, v, p}; break;
    case 2: c = {p, v, t}; break;
    case 3: c = {p, q, v}; break;
    case 4: c = {t, p, v}; break;
    default: c = {v, p, q}; break;
  }
  return {c.r * 63, c.g * 63, c.b * 63};
}

// The periods' colours: hues a golden turn apart, so that neighbouring
// periods are far apart on the wheel, in three shades; one that comes out
// as an earlier period's colour (or none's grey) in the registers' 6 bits
// is moved on round the wheel and to the next shade until it is new.
std::array<Rgb, 256> periodcolours() {
  constexpr double kGolden = 0.6180339887498949;
  constexpr double kValue[3] = {1.0, 0.78, 0.56};
  constexpr double kSaturation[3] = {0.85, 1.0, 0.7};
  std::array<Rgb, 256> out{};
  std::set<std::array<long, 3>> used = {{21, 21, 21}};
  for (int q = 1; q <= 255; ++q) {
    const double base = double(q) * kGolden - std::floor(double(q) * kGolden);
    for (int a = 0;; ++a) {
      double hue = base + 0.013 * a;
      hue -= std::floor(hue);
      const Rgb c = hsv(hue, kSaturation[(q + a) % 3], kValue[(q / 3 + a) % 3]);
      if (used.insert({std::lround(c.r), std::lround(c.g), std::lround(c.b)}).second) {
        out[size_t(q)] = c;
        break;
      }
    }
  }
  return out;
}

}  // namespace

int Bins::index(double v) const {
  double t = (v - lo) / (hi - lo);
  if (cyclic) t -= std::floor(t);
  const double k = std::floor(t * count);
  return first + int(std::clamp(k, 0.0, double(count - 1)));
}

double Bins::value(int i) const { return lo + (hi - lo) * double(i - first) / double(count); }

uint8_t atlasindex(AtlasShow show, const atlas::Cell& c) {
  switch (show) {
    case AtlasShow::zones:
      return c.zone;
    case AtlasShow::lyapunov:
      return std::isnan(c.lyapunov) ? 0 : uint8_t(kLyapunov.index(c.lyapunov));
    case AtlasShow::rotation:
      return std::isnan(c.rotation) ? 0 : uint8_t(kRotation.index(c.rotation));
    case AtlasShow::period:
      return c.period;
    case AtlasShow::escape:
      return uint8_t(kEscape.index(c.escape));
    case AtlasShow::multiplier:
      return uint8_t(kMultiplier.index(c.multiplier));
  }
  return 0;
}

std::string overlayclash(const AtlasParameters& p, const std::string& dashes) {
  if (!(p.overlay && p.show == AtlasShow::period && p.maxperiod > kOverlayMaxPeriod)) return "";
  return dashes + "overlay with " + dashes + "show period takes " + dashes + "max-period up to " +
         std::to_string(kOverlayMaxPeriod) + " (the overlay's colours are the top three)";
}

Colours atlaspalette(AtlasShow show, int maxperiod, bool overlay) {
  Colours c{};
  switch (show) {
    case AtlasShow::zones:
      for (int z = 1; z <= 4; ++z) put(c, z, kZoneColours[z - 1]);
      break;
    case AtlasShow::lyapunov: {
      // Blue below 0, white at 0, red above, the same steps either side.
      const Rgb blue{6, 20, 52}, white{63, 63, 63}, red{50, 6, 8};
      for (int i = 1; i <= kScaleBins; ++i) {
        const double t = double(i - kMiddle) / double(kMiddle - 1);
        put(c, i, t < 0 ? mix(white, blue, -t) : mix(white, red, t));
      }
      break;
    }
    case AtlasShow::rotation:
      for (int i = kRotation.first; i < kRotation.first + kRotation.count; ++i)
        put(c, i, hsv(double(i - kRotation.first) / kRotation.count, 0.8, 1.0));
      break;
    case AtlasShow::period:
      put(c, 0, kNoPeriod);
      static const std::array<Rgb, 256> periods = periodcolours();
      for (int q = 1; q <= std::min(maxperiod, 255); ++q) put(c, q, periods[size_t(q)]);
      break;
    case AtlasShow::escape:
      for (int i = 0; i < kEscape.count; ++i) {
        const double g = 63.0 * i / (kEscape.count - 1);
        put(c, i, Rgb{g, g, g});
      }
      break;
    case AtlasShow::multiplier: {
      // Blues below 1, darkest at the bottom; reds above, darkest at the
      // top; the bin of 1 itself black.
      const Rgb deep{0, 8, 28}, pale{36, 54, 63}, warm{63, 50, 18}, dark{40, 0, 0};
      for (int i = 1; i <= kScaleBins; ++i) {
        if (i < kMiddle) put(c, i, mix(deep, pale, double(i - 1) / double(kMiddle - 2)));
        else if (i > kMiddle) put(c, i, mix(warm, dark, double(i - kMiddle - 1) / double(kScaleBins - kMiddle - 1)));
      }
      break;
    }
  }
  if (overlay) {
    put(c, kCurveIndex, kCurve);
    put(c, kDiagonalIndex, kDiagonal);
    put(c, kTipIndex, kTip);
  }
  return c;
}

Legend atlaslegend(AtlasShow show, int maxperiod) {
  Legend l;
  switch (show) {
    case AtlasShow::zones:
      l.title = "zone";
      l.entries = {{1, "1 the point attracts"},
                   {2, "2 bounded, not chaotic"},
                   {3, "3 chaotic"},
                   {4, "4 every start escapes"}};
      break;
    case AtlasShow::lyapunov:
      l.title = "Lyapunov exponent per step";
      l.bar = true;
      l.bins = kLyapunov;
      l.ticks = {-0.5, -0.25, 0, 0.25, 0.5};
      l.entries = {{0, "none bounded"}};
      break;
    case AtlasShow::rotation:
      l.title = "rotation, turns per step";
      l.bar = true;
      l.bins = kRotation;
      l.ticks = {0, 0.25, 0.5, 0.75, 1};
      l.entries = {{0, "none"}};
      break;
    case AtlasShow::period: {
      l.title = "period";
      l.bar = true;
      const int top = std::clamp(maxperiod, 1, 255);
      l.bins = Bins{0.5, top + 0.5, 1, top, false};
      const int step = top <= 10 ? 1 : top <= 40 ? 5 : top <= 100 ? 10 : 50;
      l.ticks.push_back(1);
      for (int q = step; q <= top; q += step)
        if (q > 1) l.ticks.push_back(q);
      l.entries = {{0, "none"}};
      break;
    }
    case AtlasShow::escape:
      l.title = "fraction of starts that escape";
      l.bar = true;
      l.bins = kEscape;
      l.ticks = {0, 0.25, 0.5, 0.75, 1};
      break;
    case AtlasShow::multiplier:
      l.title = "|\u03bb| at (1, 1)";
      l.bar = true;
      l.bins = kMultiplier;
      l.ticks = {0.8, 0.9, 1, 1.1, 1.2};
      l.marks = {1};
      break;
  }
  return l;
}

}  // namespace zx::cli
