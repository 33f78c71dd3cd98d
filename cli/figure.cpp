// SPDX-License-Identifier: MIT
#include "cli/figure.h"

#include <algorithm>
#include <cmath>

#include "cli/atlasoverlay.h"
#include "display/palettetable.h"

namespace zx::cli {

namespace {

// The figure's layout, in its own units (CSS pixels).
constexpr double kPlotSide = 480;  // the longer side of the picture
// The left and bottom margins hold the tick labels and axis names. A square picture makes a page
// of 64 + 480 + 28 + 200 = 772 by 16 + 480 + 48 = 544.
constexpr double kLeft = 64, kTop = 16, kBottom = 48, kGap = 28, kLegendWidth = 200;
constexpr double kTick = 5, kCross = 3.5;
constexpr int kCurveSteps = 512;

// Works character by character on the input, so the & of an entity just written is not escaped
// again.
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// i is an entry number, three bytes each in c. The buffer fits "#rrggbb" and its end exactly.
std::string colourof(const Colours& c, int i) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", eightbits(c[size_t(3 * i)]), eightbits(c[size_t(3 * i + 1)]),
                eightbits(c[size_t(3 * i + 2)]));
  return buf;
}

std::string label(double v, int decimals) {
  char buf[64];
  // A negative zero compares equal to 0 and is replaced, so that no label reads "-0.0".
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v == 0 ? 0.0 : v);
  return buf;
}

struct Box {
  double x, y, w, h;  // the plot's rectangle, y down
  double hmin, hmax, pmin, pmax;
  double px(double hv) const { return x + (hv - hmin) / (hmax - hmin) * w; }
  // p grows upwards while SVG's y grows downwards, hence the subtraction: with y = 16, h = 480 and
  // p from 0 to 1, p = 0 lands at 496 and p = 1 at 16.
  double py(double pv) const { return y + h - (pv - pmin) / (pmax - pmin) * h; }
};

// The piece of the segment from (h0, p0) to (h1, p1) inside the atlas's
// rectangle (Liang and Barsky's clipping): the figure clips its lines
// itself, so that a viewer without clip paths draws them just the same.
bool clipped(const Box& b, double& h0, double& p0, double& h1, double& p1) {
  double t0 = 0, t1 = 1;
  const double dh = h1 - h0, dp = p1 - p0;
  // One pair for each side, left, right, bottom, top: the point at t is inside when d * t <= room.
  // From (-1, 0.5) to (1, 0.5) in the unit square, the left side gives -1 / -2 = 0.5 and the right
  // 2 / 2 = 1, so the half from h = 0 to h = 1 remains.
  const double q[4][2] = {{-dh, h0 - b.hmin}, {dh, b.hmax - h0}, {-dp, p0 - b.pmin}, {dp, b.pmax - p0}};
  for (const auto& [d, room] : q) {
    // The segment runs parallel to this side: it is wholly inside or outside of it, and dividing
    // by d has to be avoided.
    if (d == 0) {
      if (room < 0) return false;
      continue;
    }
    const double t = room / d;
    // With d negative the segment is coming in across this side, so the latest entry counts;
    // otherwise it is going out, and the earliest exit counts.
    if (d < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  // The start is saved because h0 and p0 are overwritten before the far end is computed from it.
  const double a = h0, c = p0;
  h0 = a + t0 * dh;
  p0 = c + t0 * dp;
  h1 = a + t1 * dh;
  p1 = c + t1 * dp;
  return true;
}

// A polyline through the points, clipped to the rectangle, as path data.
template <class Point>
std::string polyline(const Box& b, int n, const Point& point) {
  std::string d;
  char buf[64];
  bool open = false;
  double lasth = 0, lastp = 0;
  // n points make n - 1 segments, each clipped on its own; a line that leaves the rectangle and
  // returns becomes several subpaths.
  for (int k = 0; k + 1 < n; ++k) {
    double h0, p0, h1, p1;
    point(k, h0, p0);
    point(k + 1, h1, p1);
    if (!clipped(b, h0, p0, h1, p1)) {
      open = false;
      continue;
    }
    // A new subpath starts after a segment that was wholly outside, or when this piece does not
    // begin exactly where the last one ended. Otherwise the L below simply carries the line on.
    if (!open || h0 != lasth || p0 != lastp) {
      std::snprintf(buf, sizeof buf, "%sM%.3f %.3f", d.empty() ? "" : " ", b.px(h0), b.py(p0));
      d += buf;
    }
    std::snprintf(buf, sizeof buf, " L%.3f %.3f", b.px(h1), b.py(p1));
    d += buf;
    open = true;
    lasth = h1;
    lastp = p1;
  }
  return d;
}

// The longer side becomes 480 units and the other keeps its proportion: 1024 by 512 cells gives
// 480 by 240. A very thin picture is still at least 1 unit across.
Box boxof(const atlas::AtlasDescription& s) {
  const double scale = kPlotSide / double(std::max(s.width, s.height));
  return {kLeft, kTop, std::max(1.0, s.width * scale), std::max(1.0, s.height * scale), s.hmin, s.hmax,
          s.pmin, s.pmax};
}

}  // namespace

Ticks ticksfor(double lo, double hi) {
  Ticks t;
  const double raw = (hi - lo) / 5;
  // An empty, reversed, NaN or infinite range returns the Ticks as default-made, before any
  // logarithm is taken.
  if (!(raw > 0) || !std::isfinite(raw)) return t;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / power;
  const double mult = f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10;
  t.step = mult * power;
  // The slack of 1e-9 steps keeps a tick that lies on lo or hi when the division rounds to the
  // wrong side of a whole number.
  const double k0 = std::ceil(lo / t.step - 1e-9);
  t.first = k0 * t.step;
  t.count = int(std::floor(hi / t.step + 1e-9) - k0) + 1;
  t.decimals = std::max(0, -int(std::floor(std::log10(t.step) + 1e-9)));
  return t;
}

// Writes the page's head and stops inside the quoted href of the image. The PNG has to follow
// through base64_, and nothing else may go to the file until finish closes the attribute.
Figure::Figure(FILE* f, const std::string& name, const FigureContent& desc) : f_(f), name_(name), desc_(desc) {
  const Box b = boxof(desc_.atlas);
  const double width = b.x + b.w + kGap + kLegendWidth, height = b.y + b.h + kBottom;
  std::fprintf(f_,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
               "version=\"1.1\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
               "font-family=\"Helvetica, Arial, sans-serif\" font-size=\"12\">\n"
               "<title>%s</title>\n<desc>%s</desc>\n"
               "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
               "<image id=\"atlas\" x=\"%.3f\" y=\"%.3f\" width=\"%.3f\" height=\"%.3f\" "
               "preserveAspectRatio=\"none\" image-rendering=\"pixelated\" style=\"image-rendering:pixelated\" "
               "xlink:href=\"data:image/png;base64,",
               width, height, width, height, escaped(desc_.title).c_str(), escaped(desc_.description).c_str(), b.x,
               b.y, b.w, b.h);
  base64_ = std::make_unique<Base64Stream>(f_, name_);
}

void Figure::finish() {
  // The encoded data must be complete before the quote that ends it is written.
  base64_->finish();
  std::fputs("\"/>\n", f_);
  const Box b = boxof(desc_.atlas);
  const atlas::AtlasDescription& s = desc_.atlas;

  // The lines, on the axes' scales.
  std::fputs("<g id=\"lines\" fill=\"none\" stroke=\"#000000\">\n", f_);
  // h is a function of p, so the curve is stepped evenly along p: 513 points for 512 segments.
  // Parts beyond the h range are left to the clipping.
  const std::string curve = polyline(b, kCurveSteps + 1, [&](int k, double& h, double& p) {
    p = s.pmin + (s.pmax - s.pmin) * k / kCurveSteps;
    h = atlas::curveh(p);
  });
  std::fprintf(f_, "<path id=\"curve\" stroke-width=\"1.5\" d=\"%s\"/>\n", curve.c_str());
  // Runs from the lowest to the highest value of both axes and is then clipped. With h from 0 to 2
  // and p from 0.5 to 1, it goes in as 0 to 2 and comes out as 0.5 to 1. Ranges that do not meet
  // give an empty path.
  const double lo = std::min(s.hmin, s.pmin), hi = std::max(s.hmax, s.pmax);
  const std::string diagonal = polyline(b, 2, [&](int k, double& h, double& p) { h = p = k ? hi : lo; });
  std::fprintf(f_, "<path id=\"diagonal\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\" d=\"%s\"/>\n",
               diagonal.c_str());
  std::fputs("<path id=\"tips\" stroke-width=\"1\" d=\"", f_);
  for (const TipCell& t : tipsof(s)) {
    // The crosses sit at the tips' exact h and p, not at the centres of their cells; each stroke
    // starts 3.5 before the point and is 7 long.
    const double x = b.px(t.h), y = b.py(t.p);
    std::fprintf(f_, "M%.3f %.3f h%.1f M%.3f %.3f v%.1f ", x - kCross, y, 2 * kCross, x, y - kCross, 2 * kCross);
  }
  std::fputs("\"/>\n</g>\n", f_);

  // The axes: a frame, ticks outwards, their labels and the names.
  std::fputs("<g id=\"axes\" stroke=\"#000000\" fill=\"none\">\n", f_);
  std::fprintf(f_, "<rect x=\"%.3f\" y=\"%.3f\" width=\"%.3f\" height=\"%.3f\"/>\n", b.x, b.y, b.w, b.h);
  const Ticks th = ticksfor(s.hmin, s.hmax), tp = ticksfor(s.pmin, s.pmax);
  std::fputs("<path d=\"", f_);
  // Each position is computed from first, not by adding steps up, so rounding errors do not gather
  // along the axis.
  for (int k = 0; k < th.count; ++k) std::fprintf(f_, "M%.3f %.3f v%.1f ", b.px(th.first + k * th.step), b.y + b.h, kTick);
  for (int k = 0; k < tp.count; ++k) std::fprintf(f_, "M%.3f %.3f h%.1f ", b.x, b.py(tp.first + k * tp.step), -kTick);
  std::fputs("\"/>\n</g>\n<g id=\"labels\" fill=\"#000000\">\n", f_);
  for (int k = 0; k < th.count; ++k)
    std::fprintf(f_, "<text x=\"%.3f\" y=\"%.3f\" text-anchor=\"middle\">%s</text>\n", b.px(th.first + k * th.step),
                 b.y + b.h + kTick + 13, label(th.first + k * th.step, th.decimals).c_str());
  for (int k = 0; k < tp.count; ++k)
    std::fprintf(f_, "<text x=\"%.3f\" y=\"%.3f\" text-anchor=\"end\">%s</text>\n", b.x - kTick - 3,
                 b.py(tp.first + k * tp.step) + 4, label(tp.first + k * tp.step, tp.decimals).c_str());
  std::fprintf(f_, "<text id=\"hlabel\" x=\"%.3f\" y=\"%.3f\" text-anchor=\"middle\" font-style=\"italic\" "
               "font-size=\"14\">h</text>\n",
               b.x + b.w / 2, b.y + b.h + kBottom - 8);
  std::fprintf(f_, "<text id=\"plabel\" x=\"%.3f\" y=\"%.3f\" text-anchor=\"middle\" font-style=\"italic\" "
               "font-size=\"14\">p</text>\n</g>\n",
               kLeft - 44, b.y + b.h / 2 + 4);

  // The legend: swatches, or a bar of the scale's bins from lo at the
  // bottom to hi at the top, with the entries off the scale below it.
  const Legend& l = desc_.legend;
  const double lx = b.x + b.w + kGap;
  std::fprintf(f_, "<g id=\"legend\">\n<text x=\"%.3f\" y=\"%.3f\" font-weight=\"bold\">%s</text>\n", lx, b.y + 10,
               escaped(l.title).c_str());
  if (!l.bar) {
    for (size_t k = 0; k < l.entries.size(); ++k) {
      const double y = b.y + 24 + 20 * double(k);
      std::fprintf(f_,
                   "<rect x=\"%.3f\" y=\"%.3f\" width=\"12\" height=\"12\" fill=\"%s\" stroke=\"#000000\" "
                   "stroke-width=\"0.5\"/><text x=\"%.3f\" y=\"%.3f\">%s</text>\n",
                   lx, y, colourof(desc_.colours, l.entries[k].index).c_str(), lx + 18, y + 10,
                   escaped(l.entries[k].label).c_str());
    }
  } else {
    const double barw = 16, top = b.y + 20;
    // Every entry off the scale takes 20 units from the foot of the bar, which still keeps a
    // height of at least 40. With a plot 480 high and two entries it runs from 36 to 456.
    const double bottom = std::max(top + 40, b.y + b.h - 20 * double(l.entries.size()));
    const Bins& bins = l.bins;
    // Linear from lo at the bottom to hi at the top, so the two must differ.
    auto yof = [&](double v) { return bottom - (v - bins.lo) / (bins.hi - bins.lo) * (bottom - top); };
    std::fputs("<g id=\"colourbar\" shape-rendering=\"crispEdges\">\n", f_);
    // A bin's number is also its colour's index. The order from low to high matters, as each bin
    // has to cover the edge of the one before.
    for (int i = bins.first; i < bins.first + bins.count; ++i) {
      // Each bin reaches a little into the one below, which it is drawn
      // over, so that no seam shows between them.
      const double y0 = yof(bins.value(i + 1)), y1 = i > bins.first ? yof(bins.value(i)) + 0.5 : bottom;
      std::fprintf(f_, "<rect x=\"%.3f\" y=\"%.3f\" width=\"%.1f\" height=\"%.3f\" fill=\"%s\"/>\n", lx, y0, barw,
                   y1 - y0, colourof(desc_.colours, i).c_str());
    }
    std::fprintf(f_, "</g>\n<rect x=\"%.3f\" y=\"%.3f\" width=\"%.1f\" height=\"%.3f\" fill=\"none\" "
                 "stroke=\"#000000\"/>\n",
                 lx, top, barw, bottom - top);
    // A mark crosses the whole bar and stands out 3 units on either side.
    for (double m : l.marks)
      std::fprintf(f_, "<path d=\"M%.3f %.3f h%.1f\" stroke=\"#000000\" stroke-width=\"1.5\"/>\n", lx - 3, yof(m),
                   barw + 6);
    // Finds the fewest decimals, six at most, that show every tick exactly, and uses them for all.
    // 0.25 fails with none and with one and needs two, so 0.5 beside it is written 0.50.
    int decimals = 0;
    for (double v : l.ticks)
      for (int d = 0; d < 6 && std::fabs(v * std::pow(10.0, d) - std::round(v * std::pow(10.0, d))) > 1e-9; ++d)
        decimals = std::max(decimals, d + 1);
    for (double v : l.ticks)
      std::fprintf(f_, "<path d=\"M%.3f %.3f h%.1f\" stroke=\"#000000\"/><text x=\"%.3f\" y=\"%.3f\">%s</text>\n",
                   lx + barw, yof(v), kTick, lx + barw + kTick + 3, yof(v) + 4, label(v, decimals).c_str());
    for (size_t k = 0; k < l.entries.size(); ++k) {
      // The spacing of 20 matches what was taken off the bar's height above.
      const double y = bottom + 8 + 20 * double(k);
      std::fprintf(f_,
                   "<rect x=\"%.3f\" y=\"%.3f\" width=\"12\" height=\"12\" fill=\"%s\" stroke=\"#000000\" "
                   "stroke-width=\"0.5\"/><text x=\"%.3f\" y=\"%.3f\">%s</text>\n",
                   lx, y, colourof(desc_.colours, l.entries[k].index).c_str(), lx + 18, y + 10,
                   escaped(l.entries[k].label).c_str());
    }
  }
  // Ends the document but leaves the file open; closing it is not done here.
  std::fputs("</g>\n</svg>\n", f_);
}

}  // namespace zx::cli
