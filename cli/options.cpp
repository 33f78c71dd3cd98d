#include "cli/options.h"

#include "cli/numbers.h"

namespace zx::cli {

std::string parseoptions(const std::vector<std::string>& args, Options& o) {
  bool sizegiven = false, modegiven = false, firstgiven = false, lastgiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string name = a, value;
    bool inlinevalue = false;
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      if (const auto eq = a.find('='); eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        inlinevalue = true;
      }
    } else if (a != "-o") {
      return "unexpected argument '" + a + "' (see zorpinex render --help)";
    }
    auto takevalue = [&]() -> bool {
      if (inlinevalue) return true;
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    auto count = [&](long lo, long hi, int& out) -> std::string {
      long v;
      if (!parsecount(value, lo, hi, v))
        return name + ": '" + value + "' is not a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi);
      out = int(v);
      return "";
    };
    const bool flag = name == "--force" || name == "--skip-existing" || name == "--quiet" ||
                      name == "--help" || name == "--cycle-animation";
    if (flag) {
      if (inlinevalue) return name + " takes no value";
      if (name == "--force") o.force = true;
      else if (name == "--skip-existing") o.skipexisting = true;
      else if (name == "--quiet") o.quiet = true;
      else if (name == "--help") o.help = true;
      else o.cycleanimation = true;
      continue;
    }
    // The parameters' own options: --NAME VALUE for every name of the set.
    const std::string bare = name.compare(0, 2, "--") == 0 ? name.substr(2) : name;
    const bool known = isparametername(bare) || name == "-o" || name == "--params" ||
                       name == "--from" || name == "--write-params" || name == "--frames" ||
                       name == "--vary" || name == "--delay" || name == "--shard" || name == "--first" ||
                       name == "--last" || name == "--threads";
    if (!known) return "unknown option " + name + " (see zorpinex render --help)";
    if (!takevalue()) return name + " needs a value";
    std::string err;
    if (isparametername(bare)) {
      if (bare == "size") sizegiven = true;
      if (bare == "mode") modegiven = true;
      if (sizegiven && modegiven) return "give --size or --mode, not both";
      // Checked at once, so that a bad value is named with its option.
      Parameters scratch = defaultparameters();
      if (std::string bad = setparameter(scratch, bare, value); !bad.empty()) return name + ": " + bad;
      o.set.emplace_back(bare, value);
    } else if (name == "-o") {
      if (value.empty()) return name + " needs a file name";
      o.output = value;
    } else if (name == "--params") {
      o.params = value;
    } else if (name == "--from") {
      o.from = value;
    } else if (name == "--write-params") {
      if (value.empty()) return name + " needs a file name";
      o.writeparams = value;
    } else if (name == "--frames") {
      err = count(1, 1000000, o.sweep.frames);
    } else if (name == "--vary") {
      Vary v;
      if (std::string bad = parsevary(value, v); !bad.empty()) return name + ": " + bad;
      for (const auto& w : o.sweep.vary)
        if (w.name == v.name) return name + ": " + v.name + " is varied twice";
      o.sweep.vary.push_back(v);
    } else if (name == "--delay") {
      err = count(0, 655350, o.delayms);
      o.delaygiven = true;
    } else if (name == "--shard") {
      const auto slash = value.find('/');
      long k, n;
      if (slash == std::string::npos || !parsecount(value.substr(0, slash), 0, 1000000, k) ||
          !parsecount(value.substr(slash + 1), 1, 1000000, n) || k >= n)
        return name + ": '" + value + "' is not K/N with 0 <= K < N";
      o.selection.shard = int(k);
      o.selection.shards = int(n);
      o.shardgiven = true;
    } else if (name == "--first") {
      err = count(0, 999999, o.selection.first);
      firstgiven = true;
    } else if (name == "--last") {
      err = count(0, 999999, o.selection.last);
      lastgiven = true;
    } else if (name == "--threads") {
      err = count(0, 1024, o.threads);
    }
    if (!err.empty()) return err;
  }
  if (o.help) return "";
  if (!o.params.empty() && !o.from.empty()) return "give --params or --from, not both";
  if (o.force && o.skipexisting) return "give --force or --skip-existing, not both";
  if (lastgiven && o.selection.last >= o.sweep.frames)
    return "--last " + std::to_string(o.selection.last) + " is past the last frame (" +
           std::to_string(o.sweep.frames - 1) + ")";
  if (firstgiven && o.selection.first >= o.sweep.frames)
    return "--first " + std::to_string(o.selection.first) + " is past the last frame (" +
           std::to_string(o.sweep.frames - 1) + ")";
  if (lastgiven && o.selection.last < o.selection.first) return "--last is before --first";
  return "";
}

const char* helptext() {
  return R"(usage: zorpinex render [options] -o FILE
Renders pictures of the map from the command line: one picture, a sweep of
frames, or one shard of a sweep. FILE ends in .png or .gif.

The picture. Defaults are the parameter form's and the dialogs'; a value out
of range is corrected as the form corrects it, with one line on standard error.
  --xcorner X        left edge, -8 to 8 (default 0)
  --xside W          width, up to 16; 0 or less becomes 1 (default 6)
  --ycorner Y        bottom edge, -6 to 6 (default 0)
  --yside H          height, up to 12; 0 or less becomes 1 (default 4.5)
  --h H              step size, 0 to 1 (default 0.739)
  --p P              inner step, 0 to 1; 0 is Euler's method, h Heun's
                     (default 0.739)
  --iterations N     iteration limit, 1 to 2048, whole part (default 256)
  --coloring C       zmag or circle (default zmag)
  --icx X, --icy Y   invariant-circle point, each 0 to 3
                     (default 1.470269, 0.549898)
  --icr R            its capture radius, 0 to 0.5 (default 0.206155)
  --tsx X, --tsy Y   target-set point, each 0 to 3 (default 1.81179, 2.242316)
  --tsr R            its capture radius, 0 to 0.5 (default 0.206155); the
                     target set is drawn with --coloring circle when all three
                     are above 0 (--tsr 0 leaves it out)
  --palette L        a, b, c, d or e, the palette menu's letters (default a)
  --cycle N          the colours as N frames of colour cycling leave them,
                     0 to 2147483647 (default 0, as loaded; 255 frames turn
                     the colours once round)
  --size WxH         1x1 up to 65535x65535 for GIF, 1000000x1000000 for PNG
                     (default 640x480)
  --mode M           a video mode's size: 13h 320x200, 101h 640x480,
                     103h 800x600, 105h 1024x768, 107h 1280x1024

Parameter files:
  --params FILE      reads "name = value" lines: the names above without
                     "--", # starts a comment; options override the file
  --from FILE.png    the parameters in a PNG this command wrote, and its size
                     unless --size or --mode is given
  --write-params FILE  writes the picture's parameters (-o may be left out)

Sweeps and animations:
  --frames N         frames of a sweep, 1 to 1000000 (default 1)
  --vary NAME=FROM:TO  frame k takes FROM + (TO - FROM) * k / (N - 1);
                     NAME is a number of the picture (xcorner ... tsr,
                     iterations, cycle); repeatable
  --delay MS         time per frame of an animated GIF, 0 to 655350 ms, kept
                     in hundredths of a second (default 100)
  --cycle-animation  an animated GIF of the colour cycling: 255 frames that
                     share one image and differ in their colours

Output:
  -o FILE            .png: indexed, with the parameters in text chunks;
                     .gif: as the program saves it. With several frames a
                     name with %d or %04d (%% is a percent sign) writes
                     numbered files; a .gif name without one, an animated GIF
  --force            replaces existing files (default: never)
  --skip-existing    leaves frames whose file exists, renders the rest
  --first K          from frame K, counted from 0, up to the last frame
                     (default 0)
  --last K           up to frame K, from --first to the last frame
                     (default the last)
  --shard K/N        only frames K, K + N, K + 2N, ..., 0 <= K < N
                     (default 0/1: all)
  --threads N        worker threads, 0 to 1024 (default 0: one per core)
  --quiet            no progress line (drawn only when standard error is a
                     terminal)
  --help             this text

Files appear only when complete. Exit status: 0 done, 1 a write failed (no
partial file is left), 2 bad input (nothing is written).
)";
}

}  // namespace zx::cli
