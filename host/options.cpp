#include "host/options.h"

#include <cstdlib>

#include "pc/adapter.h"

namespace host {

namespace {
bool parseInt(const std::string& s, long lo, long hi, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 0);
  if (*end != '\0' || v < lo || v > hi) return false;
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
    else if (name == "--keys") { if (!needValue()) return r; o.keysFile = value; }
    else if (name == "--log") { if (!needValue()) return r; o.logFile = value; }
    else if (name == "--font") { if (!needValue()) return r; o.font16 = value; }
    else if (name == "--font8") { if (!needValue()) return r; o.font8 = value; }
    else if (name == "--adapter") {
      if (!needValue()) return r;
      if (!pc::findAdapter(value)) {
        r.error = "unknown adapter '" + value + "' (see --list-adapters)";
        return r;
      }
      o.adapter = value;
    } else if (name == "--console-color") {
      if (!needValue()) return r;
      if (!parseInt(value, 0, 255, o.consoleColor)) {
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
  return r;
}

std::string usageText() {
  return "usage: zorpinex [host options] [g]\n"
         "  g                 save pictures reading pixels through the video BIOS\n"
         "host options:\n"
         "  --headless        no window: keys from a script, virtual time\n"
         "  --keys FILE       key script (headless)\n"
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
         "  --help, --version, --list-adapters\n"
         "The window's place, size and fullscreen are kept in\n"
         "$XDG_CONFIG_HOME/zorpinex/window (~/.config/zorpinex/window).\n";
}

}  // namespace host
