// SPDX-License-Identifier: MIT
#include "cli/atlasparams.h"

#include <cmath>
#include <set>

#include "cli/textfile.h"
#include "params/decimal.h"

namespace zx::cli {

namespace {

// Quotes the offending text for a message, so that an empty value still shows, as ''.
std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// The field is written only after the whole text has parsed, so a refused value leaves the
// parameter as it was. The empty string means success, here and in the setters below.
std::string setreal(double& to, std::string_view text) {
  double v;
  if (!parsereal(text, v)) return quoted(text) + " is not a number";
  to = v;
  return "";
}

// The value is read as a long and checked against lo and hi before it is narrowed. Each hi passed
// here must therefore fit an int, as the 100000000 of the step counts does.
std::string setcount(int& to, std::string_view text, long lo, long hi) {
  long v;
  if (!parsecount(text, lo, hi, v))
    return quoted(text) + " is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  to = int(v);
  return "";
}

// Every name with how its value is written and read.
struct Field {
  const char* name;
  // Plain function pointers are enough because the lambdas in the table capture nothing. A setter
  // returns an empty string or what is wrong, without the name, which readatlastext puts in front.
  std::string (*get)(const AtlasParameters&);
  std::string (*set)(AtlasParameters&, std::string_view);
};

// The one table behind reading, writing and listing: its order is the order of atlasnames and of
// the lines of atlastext. A parameter added here can be set and written at once, but reaches the
// computation only if atlasdescription copies it too.
const Field kFields[] = {
    {"hmin", [](const AtlasParameters& p) { return shortest(p.hmin); },
     [](AtlasParameters& p, std::string_view t) { return setreal(p.hmin, t); }},
    {"hmax", [](const AtlasParameters& p) { return shortest(p.hmax); },
     [](AtlasParameters& p, std::string_view t) { return setreal(p.hmax, t); }},
    {"pmin", [](const AtlasParameters& p) { return shortest(p.pmin); },
     [](AtlasParameters& p, std::string_view t) { return setreal(p.pmin, t); }},
    {"pmax", [](const AtlasParameters& p) { return shortest(p.pmax); },
     [](AtlasParameters& p, std::string_view t) { return setreal(p.pmax, t); }},
    {"starts", [](const AtlasParameters& p) { return startstext(p.starts); },
     [](AtlasParameters& p, std::string_view t) { return parsestarts(t, p.starts); }},
    {"transient", [](const AtlasParameters& p) { return std::to_string(p.transient); },
     [](AtlasParameters& p, std::string_view t) { return setcount(p.transient, t, 0, atlaslimits::kStepsMax); }},
    {"measure", [](const AtlasParameters& p) { return std::to_string(p.measure); },
     [](AtlasParameters& p, std::string_view t) { return setcount(p.measure, t, 1, atlaslimits::kStepsMax); }},
    {"max-period", [](const AtlasParameters& p) { return std::to_string(p.maxperiod); },
     [](AtlasParameters& p, std::string_view t) { return setcount(p.maxperiod, t, 1, atlas::kMaxPeriod); }},
    {"size", [](const AtlasParameters& p) { return std::to_string(p.width) + "x" + std::to_string(p.height); },
     [](AtlasParameters& p, std::string_view t) -> std::string {
       const auto x = t.find_first_of("xX");
       long w, h;
       // The npos test has to come first, since x + 1 would wrap round to 0 and read the whole
       // text as the height. Both sides are parsed before either is stored, so a good width with a
       // bad height changes nothing.
       if (x == std::string_view::npos || !parsecount(t.substr(0, x), 1, render::kMaxSide, w) ||
           !parsecount(t.substr(x + 1), 1, render::kMaxSide, h))
         return quoted(t) + " is not WIDTHxHEIGHT with sides from 1 to " + std::to_string(render::kMaxSide);
       p.width = int(w);
       p.height = int(h);
       return "";
     }},
    {"show", [](const AtlasParameters& p) { return std::string(atlasshowname(p.show)); },
     [](AtlasParameters& p, std::string_view t) -> std::string {
       // The names are gathered during the search and used only when none matched; by then the
       // list is complete, and the message offers every choice in the order of kAtlasShows.
       std::string names;
       for (AtlasShow s : kAtlasShows) {
         if (t == atlasshowname(s)) {
           p.show = s;
           return "";
         }
         names += std::string(names.empty() ? "" : ", ") + atlasshowname(s);
       }
       return quoted(t) + " is not one of " + names;
     }},
    {"overlay", [](const AtlasParameters& p) { return std::string(p.overlay ? "yes" : "no"); },
     [](AtlasParameters& p, std::string_view t) -> std::string {
       if (t != "yes" && t != "no") return quoted(t) + " is not yes or no";
       p.overlay = t == "yes";
       return "";
     }},
};

// An exact, case-sensitive match. The pointer leads into the constant table and so stays valid,
// and null is how the callers below recognise an unknown name.
const Field* fieldof(std::string_view name) {
  for (const Field& f : kFields)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace

// These words are both what "show" writes and what it accepts, so changing one makes parameter
// texts written earlier unreadable. The return after the switch covers a value outside the
// enumerators.
const char* atlasshowname(AtlasShow s) {
  switch (s) {
    case AtlasShow::zones: return "zones";
    case AtlasShow::lyapunov: return "lyapunov";
    case AtlasShow::rotation: return "rotation";
    case AtlasShow::period: return "period";
    case AtlasShow::escape: return "escape";
    case AtlasShow::multiplier: return "multiplier";
  }
  return "zones";
}

// The list is built on the first call and kept for the life of the process, so the reference may
// be held.
const std::vector<std::string>& atlasnames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Field& f : kFields) n.emplace_back(f.name);
    return n;
  }();
  return names;
}

bool isatlasname(std::string_view name) { return fieldof(name) != nullptr; }

// An unknown name gives an empty string, but so does "starts" when the list is empty; isatlasname
// is the one to ask whether a name exists.
std::string atlasvalue(const AtlasParameters& p, std::string_view name) {
  const Field* f = fieldof(name);
  return f ? f->get(p) : std::string();
}

std::string setatlasvalue(AtlasParameters& p, std::string_view name, std::string_view text) {
  const Field* f = fieldof(name);
  if (!f) return "unknown name " + quoted(name);
  return f->set(p, text);
}

// Cuts the text at each ';' and the item at its first ','. For "1,2; 3,4" the first pass reads 1
// and 2, the second trims the blank and reads 3 and 4. An empty text or a trailing ';' leaves an
// item without a comma and is refused, so success means at least one start.
std::string parsestarts(std::string_view text, std::vector<atlas::Start>& starts) {
  std::vector<atlas::Start> read;
  std::string_view rest = text;
  for (int n = 1;; ++n) {
    const auto semi = rest.find(';');
    // At the last item semi is npos, and substr(0, npos) takes all that is left.
    const std::string_view item = trimmed(rest.substr(0, semi));
    const auto comma = item.find(',');
    atlas::Start s;
    if (comma == std::string_view::npos || !parsereal(trimmed(item.substr(0, comma)), s.x) ||
        !parsereal(trimmed(item.substr(comma + 1)), s.y))
      return "start " + std::to_string(n) + " " + quoted(item) + " is not two numbers X,Y";
    // Tested before the push, so exactly kMaxStarts are accepted and the next one is refused.
    if (int(read.size()) == atlas::kMaxStarts)
      return "more than " + std::to_string(atlas::kMaxStarts) + " starts";
    read.push_back(s);
    if (semi == std::string_view::npos) break;
    rest = rest.substr(semi + 1);
  }
  // The caller's list is replaced only here, once every item has been read; an error above leaves
  // it untouched.
  starts = std::move(read);
  return "";
}

std::string startstext(const std::vector<atlas::Start>& starts) {
  std::string t;
  // The text is empty only before the first start, which is how the separator comes between starts
  // and never in front.
  for (const atlas::Start& s : starts) t += (t.empty() ? "" : ";") + shortest(s.x) + "," + shortest(s.y);
  return t;
}

// Values go straight into p as they are accepted: names the text does not give keep what p held,
// and after an error the settings already taken stay. A caller that needs all or nothing should
// pass a copy.
std::string readatlastext(AtlasParameters& p, std::string_view text) {
  std::set<std::string, std::less<>> seen;
  return readsettings(text, [&](std::string_view name, std::string_view value) -> std::string {
    if (!isatlasname(name)) return "unknown name " + quoted(name);
    // insert reports false in second when the name was there already, so a repeat is refused even
    // if it gives the same value.
    if (!seen.insert(std::string(name)).second) return std::string(name) + " given twice";
    if (std::string err = setatlasvalue(p, name, value); !err.empty()) return std::string(name) + ": " + err;
    return "";
  });
}

// Writes every name, also those still at their default, so the text does not depend on what the
// defaults are when it is read back.
std::string atlastext(const AtlasParameters& p) {
  std::string out = "# zorpinex atlas parameters\n";
  for (const Field& f : kFields) out += std::string(f.name) + " = " + f.get(p) + "\n";
  return out;
}

std::string checkatlas(const AtlasParameters& p) {
  // The cells' parameters are lo + (i + 0.5) (hi - lo) / n: the width must
  // be a finite number above 0.
  auto across = [](const char* lo, double a, const char* hi, double b) -> std::string {
    // Written as !(a < b) rather than a >= b so that a NaN at either end is refused as well.
    if (!(a < b)) return std::string("--") + lo + " " + shortest(a) + " is not below --" + hi + " " + shortest(b);
    // Two finite ends can still be too far apart: from -1e308 to 1e308 the difference overflows to
    // infinity. An infinite end is caught here too.
    if (!std::isfinite(b - a))
      return std::string("--") + lo + " " + shortest(a) + " to --" + hi + " " + shortest(b) + " is too wide a range";
    return "";
  };
  // The h range is checked first, and only the first fault found is reported.
  if (std::string e = across("hmin", p.hmin, "hmax", p.hmax); !e.empty()) return e;
  return across("pmin", p.pmin, "pmax", p.pmax);
}

// Copies what the computation needs; show and overlay stay behind, as they only concern the
// picture. Nothing is checked here, so ranges should have passed checkatlas before.
atlas::AtlasDescription atlasdescription(const AtlasParameters& p) {
  atlas::AtlasDescription s;
  s.hmin = p.hmin;
  s.hmax = p.hmax;
  s.pmin = p.pmin;
  s.pmax = p.pmax;
  s.width = p.width;
  s.height = p.height;
  s.starts = p.starts;
  s.transient = p.transient;
  s.measure = p.measure;
  s.maxperiod = p.maxperiod;
  return s;
}

}  // namespace zx::cli
