// SPDX-License-Identifier: MIT
#include "params/set.h"

#include "params/codec.h"

namespace zx {

namespace {

// Adding +0 turns a typed -0 into 0 and changes nothing else: -0 would
// print as "-0.000000", one cell wider than the fields and panels hold.
double clampto(double v, double lo, double hi) { return (v < lo ? lo : v > hi ? hi : v) + 0.0; }

// Each name here must be in kReals or be "cycle", which is handled by hand: numericvalue() and
// setnumeric() dereference what realfield() finds, and would follow a null pointer for a name that
// passes isnumericname() but has no field.
constexpr std::string_view kNumeric[] = {"xcorner", "xside", "ycorner", "yside", "h",   "p",   "iterations",
                                         "icx",     "icy",   "icr",     "tsx",   "tsy", "tsr", "cycle"};

// The real-valued parameters by name.
constexpr struct {
  std::string_view name;
  double Parameters::*field;
} kReals[] = {{"xcorner", &Parameters::xcorner}, {"xside", &Parameters::xside}, {"ycorner", &Parameters::ycorner},
              {"yside", &Parameters::yside},     {"h", &Parameters::h},         {"p", &Parameters::p},
              {"iterations", &Parameters::iterations}, {"icx", &Parameters::icx}, {"icy", &Parameters::icy},
              {"icr", &Parameters::icr},         {"tsx", &Parameters::tsx},     {"tsy", &Parameters::tsy},
              {"tsr", &Parameters::tsr}};

// The pointer leads into p itself, so it is good only as long as p is. Null for a name without a
// double field, such as "cycle", "coloring" or "size".
double* realfield(Parameters& p, std::string_view name) {
  for (const auto& r : kReals)
    if (r.name == name) return &(p.*r.field);
  return nullptr;
}

// One value through the form's own correction, said in one line when it
// changes the number: which limit it passed, and what is used instead.
double correctnoted(std::vector<std::string>* notes, std::string_view name, double v, double (*correct)(double)) {
  const double used = correct(v);
  if (used == v) return used;  // -0 becoming 0 changes no picture
  std::string why;
  // Tested first because a side jumps to 1 instead of stopping at a lower limit. A side of -2
  // would otherwise be reported as "is below 1", although 0.5 is accepted as it stands. For the
  // other values a number not above 0 never becomes 1, so they fall through to the limits.
  if (v <= 0 && used == limits::kSideFallback) why = "is not above 0";
  else if (used > v) why = "is below " + shortest(used);
  else why = "is above " + shortest(used);
  if (notes) notes->push_back(std::string(name) + " " + shortest(v) + " " + why + "; using " + shortest(used));
  return used;
}

}  // namespace

double clampxcorner(double v) { return clampto(v, limits::kXcornerMin, limits::kXcornerMax); }
double clampycorner(double v) { return clampto(v, limits::kYcornerMin, limits::kYcornerMax); }
// Not a plain clamp: 0 and -3 both become 1, while 0.001 is kept. A -0 counts as not above 0 and
// becomes 1 too, so clampto's added 0 is not needed here.
double clampxside(double v) {
  return v <= 0 ? limits::kSideFallback : v > limits::kXsideMax ? limits::kXsideMax : v;
}
double clampyside(double v) {
  return v <= 0 ? limits::kSideFallback : v > limits::kYsideMax ? limits::kYsideMax : v;
}
double clampstep(double v) { return clampto(v, limits::kStepMin, limits::kStepMax); }
double clamppoint(double v) { return clampto(v, limits::kPointMin, limits::kPointMax); }
double clampradius(double v) { return clampto(v, limits::kRadiusMin, limits::kRadiusMax); }

// 2048.9 is below 2049 and is cut to 2048, 0.5 gives 1, and 300.7 gives 300. The comparisons are
// negated so that a NaN, which fails each of them, leaves at the first one with 2048 and never
// reaches the conversion.
int iterationsfrom(double typed) {
  // Truncated toward zero as a whole number without wrap-around: compare
  // before converting, so a huge typed number cannot overflow the int.
  if (!(typed < double(limits::kIterationsMax) + 1.0)) return limits::kIterationsMax;
  if (!(typed >= double(limits::kIterationsMin))) return limits::kIterationsMin;
  return int(typed);
}

// Parameters has no initial values of its own, so a field added to it must be set here as well, or
// it starts out indeterminate.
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
  p.width = defaults::kWidth;
  p.height = defaults::kHeight;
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

// The name must be one isnumericname() accepts; there is no answer for others. The const_cast only
// lets realfield() serve both reading and writing, and nothing is changed through it here.
double numericvalue(const Parameters& p, std::string_view name) {
  if (name == "cycle") return p.cycle;
  return *realfield(const_cast<Parameters&>(p), name);
}

// The real values are stored as given, in range or not; corrected() is what brings them into
// range. Only cycle is limited at once, because its field is an int.
void setnumeric(Parameters& p, std::string_view name, double v) {
  if (name == "cycle") {
    // Whole frames; the part of a frame is dropped, as a count is.
    p.cycle = v <= 0 ? 0 : v >= double(limits::kCycleMax) ? limits::kCycleMax : int(v);
    return;
  }
  *realfield(p, name) = v;
}

bool modesize(std::string_view mode, int& width, int& height) {
  std::string m(mode);
  // Only the final letter is folded, so "13H" finds "13h". On a miss width and height keep what
  // they held.
  if (!m.empty() && m.back() == 'H') m.back() = 'h';
  for (const auto& k : kModeSizes)
    if (m == k.name) {
      width = k.width;
      height = k.height;
      return true;
    }
  return false;
}

const ModeSize* modenumbered(int number) {
  for (const auto& k : kModeSizes)
    if (k.number == number) return &k;
  return nullptr;
}

// Works on a copy, and the notes come in the order of the calls below. Colouring, palette, cycle
// and size pass through uncorrected. notes may be null, and the values are corrected all the same.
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
  // The reasons are tried in order, so a fraction is blamed only inside the range: 0.5 "is below
  // 1", 2048.5 "is above 2048", and 300.5 "is not a whole number" and becomes 300.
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

bool targetsetgiven(double tsx, double tsy, double tsr) { return tsx > 0 && tsy > 0 && tsr > 0; }

bool drawstargetset(const Parameters& p) {
  return p.coloring == render::Coloring::circle && targetsetgiven(p.tsx, p.tsy, p.tsr);
}

render::PictureDescription descriptionof(const Parameters& p) {
  render::PictureDescription s;
  s.xcorner = p.xcorner;
  s.xside = p.xside;
  s.ycorner = p.ycorner;
  s.yside = p.yside;
  s.h = p.h;
  s.p = p.p;
  // Converted here again, so a set that never went through corrected() still gives a limit from 1
  // to 2048. The other numbers are copied as they are.
  s.iterations = iterationsfrom(p.iterations);
  s.coloring = p.coloring;
  s.icx = p.icx;
  s.icy = p.icy;
  s.icr = p.icr;
  // The point and radius below are copied even when this is false. The palette and the cycle are
  // not handed on.
  s.target = drawstargetset(p);
  s.tsx = p.tsx;
  s.tsy = p.tsy;
  s.tsr = p.tsr;
  s.width = p.width;
  s.height = p.height;
  return s;
}

}  // namespace zx
