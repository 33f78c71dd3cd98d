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
  const std::string digits = isHex ? s.substr(2) : s;
  if (digits.empty() || digits.size() > 9) return false;
  for (char c : digits)
    if (!(isHex ? std::isxdigit(uint8_t(c)) : std::isdigit(uint8_t(c)))) return false;
  const long v = std::strtol(digits.c_str(), nullptr, isHex ? 16 : 10);
  if (v < lo || v > hi) return false;
  out = int(v);
  return true;
}
}  // namespace

ParseResult parseHostOptions(int argc, char** argv) {
  ParseResult r;
  HostOptions& o = r.options;
  o.programArgs.push_back(argc > 0 && argv[0] ? argv[0] : "zorpinex");
  if (const char* f = std::getenv("ZORPINEX_FONT")) o.font16 = f;
  if (const char* f = std::getenv("ZORPINEX_FONT8")) o.font8 = f;
  bool hostDone = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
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
    if (auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    auto needValue = [&]() -> bool {
      if (inlineValue) return true;
      if (i + 1 >= argc) {
        r.error = name + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    if (name == "--headless") o.headless = true;
    else if (name == "--no-fpu") o.noFpu = true;
    else if (name == "--fullscreen") o.fullscreen = true;
    else if (name == "--mute") o.mute = true;
    else if (name == "--help") o.help = true;
    else if (name == "--version") o.version = true;
    else if (name == "--list-adapters") o.listAdapters = true;
    else if (name == "--screenshot-aspect") o.screenshotAspect = true;
    else if (name == "--keys") { if (!needValue()) return r; o.keysFile = value; }
    else if (name == "--log") { if (!needValue()) return r; o.logFile = value; }
    else if (name == "--font") { if (!needValue()) return r; o.font16 = value; }
    else if (name == "--font8") { if (!needValue()) return r; o.font8 = value; }
    else if (name == "--screenshot-dir") {
      if (!needValue()) return r;
      struct stat st{};
      if (::stat(value.c_str(), &st) != 0) {
        r.error = "--screenshot-dir " + value + ": " + std::strerror(errno);
        return r;
      }
      if (!S_ISDIR(st.st_mode)) {
        r.error = "--screenshot-dir " + value + ": not a directory";
        return r;
      }
      o.screenshotDir = value;
    }
    else if (name == "--adapter") {
      if (!needValue()) return r;
      if (!pc::findAdapter(value)) {
        r.error = "unknown adapter '" + value + "' (see --list-adapters)";
        return r;
      }
      o.adapter = value;
    } else if (name == "--console-color") {
      if (!needValue()) return r;
      if (!parseInt(value, 0, 255, o.consoleColor, true)) {
        r.error = "--console-color needs an attribute from 0 to 255";
        return r;
      }
    } else if (name == "--scale") {
      if (!needValue()) return r;
      if (value == "sharp") o.scale = ScaleMode::Sharp;
      else if (value == "integer") o.scale = ScaleMode::Integer;
      else if (value == "smooth") o.scale = ScaleMode::Smooth;
      else {
        r.error = "--scale needs sharp, integer or smooth";
        return r;
      }
    } else if (name == "--volume") {
      if (!needValue()) return r;
      if (!parseInt(value, 0, 100, o.volume)) {
        r.error = "--volume needs a level from 0 to 100";
        return r;
      }
    } else if (name == "--threads") {
      if (!needValue()) return r;
      if (!parseInt(value, 0, 1024, o.threads)) {
        r.error = "--threads needs a count from 0 to 1024";
        return r;
      }
    } else {
      r.error = "unknown option " + name + " (see --help)";
      return r;
    }
  }
  if (!o.headless && (!o.keysFile.empty() || !o.logFile.empty())) {
    r.error = "--keys and --log need --headless";
    return r;
  }
  if (o.headless && (o.screenshotAspect || o.screenshotDir != ".")) {
    r.error = "--screenshot-dir and --screenshot-aspect are for the window, not --headless";
    return r;
  }
  return r;
}

std::string usageText() {
  return "usage: zorpinex [host options] [g]\n"
         "       zorpinex render [options] -o FILE   (pictures without the keyboard;\n"
         "                    zorpinex render --help lists its options)\n"
         "  g                 save pictures reading pixels through the video BIOS\n"
         "host options:\n"
         "  --headless        no window: keys from a script, virtual time\n"
         "  --keys FILE       key script (headless; at most 16 MiB)\n"
         "  --log FILE        record tones and beeps with their time (headless)\n"
         "  --adapter NAME    display adapter profile (--list-adapters)\n"
         "  --no-fpu          a PC without floating point coprocessor\n"
         "  --console-color N attribute of the console's text (default 7)\n"
         "  --font FILE       8 x 16 PSF font of the video ROM\n"
         "  --font8 FILE      8 x 8 PSF font of the video ROM\n"
         "  --threads N       renderer threads (default: all cores)\n"
         "  --fullscreen      start the window in fullscreen\n"
         "  --scale MODE      sharp (default): whole multiples, then one smooth step;\n"
         "                    integer: whole multiples only, black bars; smooth\n"
         "  --volume N        speaker volume from 0 to 100 (default 100)\n"
         "  --mute            no sound (no sound device opened)\n"
         "  --screenshot-dir DIR\n"
         "                    F12 writes zorpinex-NNN.png there, numbered after the\n"
         "                    highest present (default: the current directory)\n"
         "  --screenshot-aspect\n"
         "                    F12 writes the picture resampled to 4:3 with square\n"
         "                    pixels (default: as the screen holds it, its pixel\n"
         "                    shape noted in the file)\n"
         "  --help, --version, --list-adapters\n"
         "The window's place, size and fullscreen are kept in\n"
         "$XDG_CONFIG_HOME/zorpinex/window (~/.config/zorpinex/window).\n";
}

}  // namespace host
