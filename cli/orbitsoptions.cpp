// SPDX-License-Identifier: MIT
#include "cli/orbitsoptions.h"

#include "cli/optiontable.h"
#include "params/decimal.h"

namespace zx::cli {

namespace {

// Reads the command line of the orbits command into an OrbitsOptions and supplies its help text,
// both from one option table. The table's parse hands each option's name and value to the function
// in parseorbitsoptions, which checks the value and stores it. An empty string means success there
// and in the result, and other text is the error message. Defaults sit in the structs'
// initialisers, but the value axis depends on --show and is settled only after the arguments have
// been read.
constexpr double kMaxStep = 4;
// Small enough for the int fields that hold width and bins, while a product of two sides can reach
// 1000000000000 and needs 64 bits.
constexpr long kMaxSide = 1000000;

// Entries without a name only add text to the help. The limits and defaults in these lines are
// typed by hand, so a change to a check below or to an initialiser in the structs has to be made
// here as well.
const OptionEntry kOptions[] = {
    {{}, Takes::nothing,
     "usage: zorpinex orbits [options] [-o FILE.png] [--data FILE.npz]\n"
     "Draws the orbit diagram of the map along a segment of the (h, p) plane:\n"
     "column i follows one orbit at the i-th of W parameter values evenly spaced\n"
     "from (h0, p0) at the left to (h1, p1) at the right, and shows where its\n"
     "points fall after the transient, high values at the top. A pixel's grey is\n"
     "logarithmic in the number of points in it (black: none); an orbit that\n"
     "escapes leaves its column black and is counted on standard error.\n"
     "\n"
     "The segment: by default along p = 1 from h = 0.6 to h = 1, across h = 0.8,\n"
     "where the fixed point (1, 1) gives way to an invariant circle.\n"},
    {{"--h0"}, Takes::value, "  --h0 H             h at the left, 0 to 4 (default 0.6)\n"},
    {{"--p0"}, Takes::value, "  --p0 P             p at the left, 0 to 4 (default 1)\n"},
    {{"--h1"}, Takes::value, "  --h1 H             h at the right, 0 to 4 (default 1)\n"},
    {{"--p1"}, Takes::value, "  --p1 P             p at the right, 0 to 4 (default 1)\n"},
    {{}, Takes::nothing,
     "\n"
     "The orbits:\n"},
    {{"--start"}, Takes::value,
     "  --start X,Y        where every orbit starts, within 16 of the origin\n"
     "                     (default 1.1,1, near the fixed point)\n"},
    {{"--transient"}, Takes::value,
     "  --transient T      steps left out before the first point kept,\n"
     "                     0 to 1000000000 (default 1000)\n"},
    {{"--measure"}, Takes::value,
     "  --measure M        points kept per parameter value, 1 to 10000000\n"
     "                     (default 1000)\n"},
    {{"--show"}, Takes::value,
     "  --show S           the value shown: x, y, or r, the distance from (1, 1)\n"
     "                     (default r)\n"},
    {{"--range"}, Takes::value,
     "  --range LO:HI      the value axis, bottom to top; points outside are left\n"
     "                     out (default 0:2 for r, 0:4 for x and y)\n"},
    {{"--size"}, Takes::value,
     "  --size WxH         W parameter values by H bins of the value axis, each\n"
     "                     1 to 1000000 (default 1024x768)\n"},
    {{}, Takes::nothing,
     "\n"
     "Output (at least one of -o and --data):\n"},
    {{"-o"}, Takes::value,
     "  -o FILE.png        the picture: 8-bit indexed grey, with the options above\n"
     "                     in text chunks\n"},
    {{"--data"}, Takes::value,
     "  --data FILE.npz    numpy arrays: h and p (W values each, the parameters of\n"
     "                     each column) and value (W x M, the shown value of each\n"
     "                     kept point, NaN from an escape on), all float64\n"},
    kForceOption,
    {{"--threads"}, Takes::value,
     "  --threads N        worker threads, 0 to 1024 (default 0: one per core); the\n"
     "                     files are the same for every N\n"},
    kQuietOption,
    kHelpOption,
    {{}, Takes::nothing,
     "\n"
     "Files appear only when complete. Exit status: 0 done, 1 a write failed (no\n"
     "partial file is left), 2 bad input (nothing is written).\n"},
};

// Built on the first call and then shared by the parser and the help text.
const OptionTable& table() {
  static const OptionTable t("zorpinex orbits", kOptions);
  return t;
}

// "A<sep>B" as two parts; false without the separator.
bool split(const std::string& s, char sep, std::string& a, std::string& b) {
  // Cuts at the first separator, and later ones stay in b: "1,2,3" gives "1" and "2,3". Either
  // part may be empty, so the callers still have to check both.
  const auto at = s.find(sep);
  if (at == std::string::npos) return false;
  a = s.substr(0, at);
  b = s.substr(at + 1);
  return true;
}

}  // namespace

void defaultrange(Show show, double& lo, double& hi) {
  lo = 0;
  hi = show == Show::r ? 2 : 4;
}

// Gives the same spelling --show reads, so the value in the picture's text chunk can be typed back
// as an option.
const char* showname(Show show) { return show == Show::x ? "x" : show == Show::y ? "y" : "r"; }

// Values are stored as they are read, so after an error o may already hold the options that came
// before it.
std::string parseorbitsoptions(const std::vector<std::string>& args, OrbitsOptions& o) {
  const std::string err = table().parse(args, [&](const std::string& name, const std::string& value) -> std::string {
    // Both ends are allowed: with a limit of 4, 4 is taken and 4.1 refused. out is left alone on
    // an error.
    auto real = [&](double lo, double hi, double& out) -> std::string {
      double v;
      if (!parsereal(value, v) || v < lo || v > hi)
        return name + ": '" + value + "' is not a number from " + shortest(lo) + " to " + shortest(hi);
      out = v;
      return "";
    };
    if (name == "--force") o.force = true;
    else if (name == "--quiet") o.quiet = true;
    else if (name == "--help") o.help = true;
    else if (name == "--h0") return real(0, kMaxStep, o.h0);
    else if (name == "--p0") return real(0, kMaxStep, o.p0);
    else if (name == "--h1") return real(0, kMaxStep, o.h1);
    else if (name == "--p1") return real(0, kMaxStep, o.p1);
    else if (name == "--start") {
      // The distance is compared squared, against 16 * 16 = 256: 12,10 gives 244 and is taken,
      // 12,11 gives 265 and is refused.
      std::string xs, ys;
      double x, y;
      if (!split(value, ',', xs, ys) || !parsereal(xs, x) || !parsereal(ys, y))
        return name + ": '" + value + "' is not two numbers X,Y";
      // Beyond the escape circle an orbit has escaped before its first step.
      if (x * x + y * y > 256) return name + ": " + value + " is more than 16 from the origin";
      o.orbit.startx = x;
      o.orbit.starty = y;
    } else if (name == "--transient") {
      return readcount(name, value, 0, 1000000000, o.orbit.transient);
    } else if (name == "--measure") {
      // At the upper limit the kept values of one column take 80000000 bytes when --data is given,
      // which run weighs against its memory budget.
      return readcount(name, value, 1, 10000000, o.orbit.measure);
    } else if (name == "--show") {
      if (value == "x") o.orbit.show = Show::x;
      else if (value == "y") o.orbit.show = Show::y;
      else if (value == "r") o.orbit.show = Show::r;
      else return name + ": '" + value + "' is not x, y or r";
    } else if (name == "--range") {
      std::string ls, hs;
      double lo, hi;
      if (!split(value, ':', ls, hs) || !parsereal(ls, lo) || !parsereal(hs, hi))
        return name + ": '" + value + "' is not two numbers LO:HI";
      // binof divides by hi - lo, so it must be positive and finite. The limit on the width
      // catches ends that are finite themselves but too far apart: for -1e308:1e308 the difference
      // overflows to infinity.
      if (!(lo < hi) || !(hi - lo < 1e300)) return name + ": " + value + " is not a range from low to high";
      o.orbit.lo = lo;
      o.orbit.hi = hi;
      o.rangegiven = true;
    } else if (name == "--size") {
      std::string ws, hs;
      long w, h;
      if (!split(value, 'x', ws, hs) || !parsecount(ws, 1, kMaxSide, w) || !parsecount(hs, 1, kMaxSide, h))
        return name + ": '" + value + "' is not WxH with each from 1 to " + std::to_string(kMaxSide);
      o.width = int(w);
      o.orbit.bins = int(h);
    } else if (name == "-o") {
      return readfilename(name, value, o.output);
    } else if (name == "--data") {
      return readfilename(name, value, o.data);
    } else {  // --threads
      // Reached by whatever name no branch above has taken, so a new entry in kOptions needs its
      // own branch or its value is read as a thread count.
      return readcount(name, value, 0, 1024, o.threads);
    }
    return "";
  });
  if (!err.empty()) return err;
  if (o.help) return "";
  // Done after the whole line is read, so --show and --range may come in either order. --show y
  // alone gives 0 to 4; with --range 0:1 before or after it, the axis stays 0 to 1.
  if (!o.rangegiven) defaultrange(o.orbit.show, o.orbit.lo, o.orbit.hi);
  return "";
}

const char* orbitshelptext() { return table().help(); }

}  // namespace zx::cli
