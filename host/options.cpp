// SPDX-License-Identifier: MIT
#include "host/options.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <cstdlib>

#include "pc/adapter.h"

namespace host {

namespace {
// Digits only: no sign, no blanks, and a leading 0 is not octal. Where hex
// is allowed it is written 0x...
bool parseInt(const std::string& s, long lo, long hi, int& out, bool hex = false) {
  const bool isHex = hex && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  // Only the digits go on from here: "0x1F" leaves "1F". A bare "0x" is too short to count as hex
  // and fails the digit test on its x.
  const std::string digits = isHex ? s.substr(2) : s;
  // Nine decimal digits stay below the int limit, so strtol cannot overflow on them. Leading zeros
  // count towards the nine.
  if (digits.empty() || digits.size() > 9) return false;
  for (char c : digits)
    if (!(isHex ? std::isxdigit(uint8_t(c)) : std::isdigit(uint8_t(c)))) return false;
  const long v = std::strtol(digits.c_str(), nullptr, isHex ? 16 : 10);
  // The range is tested before the cast to int, and out is written only on success, so a refused
  // value leaves the option as it was.
  if (v < lo || v > hi) return false;
  out = int(v);
  return true;
}

// One host option: its name, how --help shows it and what it says there
// (null: shown with another), and what it does with its value (null value
// for a switch). apply returns an empty string or the one-line error.
struct Option {
  const char* name;
  bool takesValue;
  const char* shown;
  const char* help;
  // Writes straight into the options being built. The parser stops at the first text that is not
  // empty, so an empty string has to mean success.
  std::string (*apply)(HostOptions& o, const std::string& value);
};

// Checks the folder while the options are parsed, so a wrong name is reported before the run. stat
// follows symbolic links, so a link to a directory passes. The option is set only after both
// tests.
std::string screenshotdir(HostOptions& o, const std::string& value) {
  struct stat st{};
  if (::stat(value.c_str(), &st) != 0) return "--screenshot-dir " + value + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "--screenshot-dir " + value + ": not a directory";
  o.screenshotDir = value;
  return "";
}

// In the order --help lists them.
const Option kOptions[] = {
    {"--headless", false, "--headless", "no window: keys from a script, virtual time",
     [](HostOptions& o, const std::string&) { return o.headless = true, std::string(); }},
    {"--keys", true, "--keys FILE", "key script (headless; at most 16 MiB)",
     [](HostOptions& o, const std::string& v) { return o.keysFile = v, std::string(); }},
    {"--log", true, "--log FILE", "record tones and beeps with their time (headless)",
     [](HostOptions& o, const std::string& v) { return o.logFile = v, std::string(); }},
    {"--adapter", true, "--adapter NAME", "display adapter profile (--list-adapters)",
     [](HostOptions& o, const std::string& v) {
       // The lookup serves only as a test here: what is kept is the name, not the profile found.
       if (!pc::findAdapter(v)) return "unknown adapter '" + v + "' (see --list-adapters)";
       return o.adapter = v, std::string();
     }},
    {"--no-fpu", false, "--no-fpu", "a PC without floating point coprocessor",
     [](HostOptions& o, const std::string&) { return o.noFpu = true, std::string(); }},
    {"--console-color", true, "--console-color N", "attribute of the console's text (default 7)",
     [](HostOptions& o, const std::string& v) {
       // The one number option that also takes hex, as attributes are often written that way: 0x1F
       // and 31 are the same value.
       return parseInt(v, 0, 255, o.consoleColor, true) ? std::string()
                                                        : std::string("--console-color needs an attribute from 0 to 255");
     }},
    {"--font", true, "--font FILE", "8 x 16 PSF font of the video ROM",
     [](HostOptions& o, const std::string& v) { return o.font16 = v, std::string(); }},
    {"--font8", true, "--font8 FILE", "8 x 8 PSF font of the video ROM",
     [](HostOptions& o, const std::string& v) { return o.font8 = v, std::string(); }},
    {"--threads", true, "--threads N", "renderer threads (default: all cores)",
     [](HostOptions& o, const std::string& v) {
       return parseInt(v, 0, 1024, o.threads) ? std::string() : std::string("--threads needs a count from 0 to 1024");
     }},
    {"--fullscreen", false, "--fullscreen", "start the window in fullscreen",
     [](HostOptions& o, const std::string&) { return o.fullscreen = true, std::string(); }},
    {"--scale", true, "--scale MODE",
     "sharp (default): whole multiples, then one smooth step;\n"
     "integer: whole multiples only, black bars; smooth",
     [](HostOptions& o, const std::string& v) {
       // The match is exact, case included, and a word that fits none leaves the scale unchanged.
       if (v == "sharp") o.scale = ScaleMode::Sharp;
       else if (v == "integer") o.scale = ScaleMode::Integer;
       else if (v == "smooth") o.scale = ScaleMode::Smooth;
       else return std::string("--scale needs sharp, integer or smooth");
       return std::string();
     }},
    {"--volume", true, "--volume N", "speaker volume from 0 to 100 (default 100)",
     [](HostOptions& o, const std::string& v) {
       return parseInt(v, 0, 100, o.volume) ? std::string() : std::string("--volume needs a level from 0 to 100");
     }},
    {"--mute", false, "--mute", "no sound (no sound device opened)",
     [](HostOptions& o, const std::string&) { return o.mute = true, std::string(); }},
    {"--screenshot-dir", true, "--screenshot-dir DIR",
     "F12 writes zorpinex-NNN.png there, numbered after the\n"
     "highest present (default: the current directory)",
     screenshotdir},
    {"--screenshot-aspect", false, "--screenshot-aspect",
     "F12 writes the picture resampled to 4:3 with square\n"
     "pixels (default: as the screen holds it, its pixel\n"
     "shape noted in the file)",
     [](HostOptions& o, const std::string&) { return o.screenshotAspect = true, std::string(); }},
    {"--help", false, "--help, --version, --list-adapters", "",
     [](HostOptions& o, const std::string&) { return o.help = true, std::string(); }},
    {"--version", false, nullptr, nullptr,
     [](HostOptions& o, const std::string&) { return o.version = true, std::string(); }},
    {"--list-adapters", false, nullptr, nullptr,
     [](HostOptions& o, const std::string&) { return o.listAdapters = true, std::string(); }},
};

// Compares whole names, so a shortened option is not found. The pointer goes into the static table
// and stays valid; null means no such option.
const Option* findoption(const std::string& name) {
  for (const Option& opt : kOptions)
    if (name == opt.name) return &opt;
  return nullptr;
}
}  // namespace

// Goes through the arguments once, giving each to the program or to its entry in kOptions, and
// checks afterwards which options go together. On an error the options may be partly filled, so
// the caller must look at error first.
ParseResult parseHostOptions(int argc, char** argv) {
  ParseResult r;
  HostOptions& o = r.options;
  // The program's own name always takes the first place, as in argv, even when argv is empty or
  // starts with null.
  o.programArgs.push_back(argc > 0 && argv[0] ? argv[0] : "zorpinex");
  // The environment is read before the arguments, so --font and --font8 override it.
  if (const char* f = std::getenv("ZORPINEX_FONT")) o.font16 = f;
  if (const char* f = std::getenv("ZORPINEX_FONT8")) o.font8 = f;
  bool hostDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Whatever does not start with two dashes is for the program, such as "g" or "-x", and so is
    // everything after a lone "--". The order of these arguments is kept.
    if (hostDone || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      o.programArgs.push_back(a);
      continue;
    }
    if (a == "--") {
      hostDone = true;
      continue;
    }
    std::string name = a, value;
    bool inlineValue = false;
    // Only the first '=' splits, so "--font=a=b" gives the value "a=b". The flag is kept apart
    // from the value because "--log=" has a value too, an empty one.
    if (auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    const Option* opt = findoption(name);
    if (!opt) {
      r.error = "unknown option " + name + " (see --help)";
      return r;
    }
    if (opt->takesValue && !inlineValue) {
      if (i + 1 >= argc) {
        r.error = name + " needs a value";
        return r;
      }
      // Takes the next argument whatever it looks like: in "--keys --log" the file is named
      // "--log". The ++i keeps the loop from reading it again as an option.
      value = argv[++i];
    }
    // An option given twice is applied twice, so the later value wins. --help only sets its flag
    // here, and a bad option after it is still an error.
    r.error = opt->apply(o, value);
    if (!r.error.empty()) return r;
  }
  // Tested after the loop so that the order does not matter: --keys may come before --headless.
  if (!o.headless && (!o.keysFile.empty() || !o.logFile.empty())) {
    r.error = "--keys and --log need --headless";
    return r;
  }
  // Any directory but "." counts as chosen, so "--screenshot-dir ." passes with --headless.
  if (o.headless && (o.screenshotAspect || o.screenshotDir != ".")) {
    r.error = "--screenshot-dir and --screenshot-aspect are for the window, not --headless";
    return r;
  }
  return r;
}

// Builds the host option list from kOptions, so a new entry there shows up in the help by itself;
// the commands above it are plain text and must be kept up by hand.
std::string usageText() {
  std::string s =
      "usage: zorpinex [host options] [g]\n"
      "       zorpinex render [options] -o FILE   (pictures without the keyboard;\n"
      "                    zorpinex render --help lists its options)\n"
      "       zorpinex orbits [options] -o FILE.png   (the orbit diagram along a\n"
      "                    segment of the (h, p) plane; zorpinex orbits --help)\n"
      "       zorpinex join -o FILE.png BAND.png...   (the bands of one picture's\n"
      "                    rows, render --shard K/N, put together)\n"
      "       zorpinex atlas [options] -o FILE.png   (the (h, p) plane, each cell\n"
      "                    the fates of a few orbits; zorpinex atlas --help)\n"
      "       zorpinex tiles [options] -o DIR     (a pyramid of tiles on disk)\n"
      "       zorpinex serve [options]            (tiles and the page over HTTP)\n"
      "       zorpinex explore [options]          (the server, and its page in a\n"
      "                    browser; each --help lists its options)\n"
      "  g                 save pictures reading pixels through the video BIOS\n"
      "host options:\n";
  // The name in a column of 18, its text beside it; a longer name has its
  // text on the lines below.
  const std::string indent(20, ' ');
  for (const Option& opt : kOptions) {
    // Skips --version and --list-adapters, which are shown in the row of --help. Their texts are
    // null, and a std::string must not be made from null.
    if (!opt.shown) continue;
    const std::string shown = opt.shown, help = opt.help;
    s += "  " + shown;
    // Without this the --help row, longer than the column, would be followed by a line of blanks.
    if (help.empty()) {
      s += "\n";
      continue;
    }
    // Two blanks and 18 columns make the 20 of indent, so both forms line up. "--log FILE" has 10
    // characters and gets 8 blanks; "--screenshot-dir DIR" has 20 and breaks the line. A name of
    // exactly 18 breaks too, as no gap would be left.
    s += shown.size() < 18 ? std::string(18 - shown.size(), ' ') : "\n" + indent;
    // A newline inside a help text starts the next line at the same column, so the table's texts
    // carry no blanks of their own.
    for (char c : help) s += c == '\n' ? "\n" + indent : std::string(1, c);
    s += "\n";
  }
  return s +
         "The window's place, size and fullscreen are kept in\n"
         "$XDG_CONFIG_HOME/zorpinex/window (~/.config/zorpinex/window).\n";
}

}  // namespace host
