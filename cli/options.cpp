// SPDX-License-Identifier: MIT
#include "cli/options.h"

#include "cli/optiontable.h"

namespace zx::cli {

namespace {

// Drives both the reading of the arguments and --help, which is these texts joined in this order.
// An option needs an entry here and, unless it is a parameter's name, a branch in parseoptions:
// without the entry it is unknown, without the branch it is accepted and does nothing. The limits
// in the texts are repeated in the calls below, such as 655350 for --delay, and have to change
// together with them.
const OptionEntry kOptions[] = {
    {{}, Takes::nothing,
     "usage: zorpinex render [options] -o FILE\n"
     "Renders pictures of the map from the command line: one picture, a sweep of\n"
     "frames, one shard of a sweep, or one band of a picture's rows. FILE ends in\n"
     ".png or .gif.\n"
     "\n"
     "The picture. Defaults are the parameter form's and the dialogs'; a value out\n"
     "of range is corrected as the form corrects it, with one line on standard error.\n"},
    {{"--xcorner"}, Takes::value,
     "  --xcorner X        left edge, -8 to 8 (default 0)\n"},
    {{"--xside"}, Takes::value,
     "  --xside W          width, up to 16; 0 or less becomes 1 (default 6)\n"},
    {{"--ycorner"}, Takes::value,
     "  --ycorner Y        bottom edge, -6 to 6 (default 0)\n"},
    {{"--yside"}, Takes::value,
     "  --yside H          height, up to 12; 0 or less becomes 1 (default 4.5)\n"},
    {{"--h"}, Takes::value,
     "  --h H              step size, 0 to 1 (default 0.739)\n"},
    {{"--p"}, Takes::value,
     "  --p P              inner step, 0 to 1; 0 is Euler's method, h Heun's\n"
     "                     (default 0.739)\n"},
    {{"--iterations"}, Takes::value,
     "  --iterations N     iteration limit, 1 to 2048, whole part (default 256)\n"},
    {{"--coloring"}, Takes::value,
     "  --coloring C       zmag or circle (default zmag)\n"},
    {{"--icx", "--icy"}, Takes::value,
     "  --icx X, --icy Y   invariant-circle point, each 0 to 3\n"
     "                     (default 1.470269, 0.549898)\n"},
    {{"--icr"}, Takes::value,
     "  --icr R            its capture radius, 0 to 0.5 (default 0.206155)\n"},
    {{"--tsx", "--tsy"}, Takes::value,
     "  --tsx X, --tsy Y   target-set point, each 0 to 3 (default 1.81179, 2.242316)\n"},
    {{"--tsr"}, Takes::value,
     "  --tsr R            its capture radius, 0 to 0.5 (default 0.206155); the\n"
     "                     target set is drawn with --coloring circle when all three\n"
     "                     are above 0 (--tsr 0 leaves it out)\n"},
    {{"--palette"}, Takes::value,
     "  --palette L        a, b, c, d or e, the palette menu's letters (default a)\n"},
    {{"--cycle"}, Takes::value,
     "  --cycle N          the colours as N frames of colour cycling leave them,\n"
     "                     0 to 2147483647 (default 0): the last shown is frame\n"
     "                     N - 1 counted from 0, so 0 and 1 are the colours as\n"
     "                     loaded and N + 255 is N again (256 is 1, not 0)\n"},
    {{"--size"}, Takes::value,
     "  --size WxH         1x1 up to 65535x65535 for GIF, 1000000x1000000 for PNG\n"
     "                     (default 640x480)\n"},
    {{"--mode"}, Takes::value,
     "  --mode M           a video mode's size: 13h 320x200, 101h 640x480,\n"
     "                     103h 800x600, 105h 1024x768, 107h 1280x1024\n"},
    {{}, Takes::nothing,
     "\n"
     "Parameter files:\n"},
    {{"--params"}, Takes::value,
     "  --params FILE      reads \"name = value\" lines: the names above without\n"
     "                     \"--\", # starts a comment; options override the file\n"},
    {{"--from"}, Takes::value,
     "  --from FILE.png    the parameters in a PNG this command wrote, and its size\n"
     "                     unless --size or --mode is given\n"},
    {{"--write-params"}, Takes::value,
     "  --write-params FILE  writes the picture's parameters (-o may be left out);\n"
     "                     in a sweep that varies them, FILE needs a frame number\n"
     "                     (params-%04d.txt) and each frame's go to their own file\n"},
    {{}, Takes::nothing,
     "\n"
     "Sweeps and animations:\n"},
    {{"--frames"}, Takes::value,
     "  --frames N         frames of a sweep, 1 to 1000000 (default 1)\n"},
    {{"--vary"}, Takes::value,
     "  --vary NAME=FROM:TO  frame k takes FROM + (TO - FROM) * k / (N - 1);\n"
     "                     NAME is a number of the picture (xcorner ... tsr,\n"
     "                     iterations, cycle); repeatable, with --frames\n"},
    {{"--delay"}, Takes::value,
     "  --delay MS         time per frame of an animated GIF, 0 to 655350 ms, kept\n"
     "                     in hundredths of a second (default 100)\n"},
    {{"--cycle-animation"}, Takes::nothing,
     "  --cycle-animation  an animated GIF of the colour cycling: 255 frames that\n"
     "                     share one image and differ in their colours\n"},
    {{}, Takes::nothing,
     "\n"
     "Output:\n"},
    {{"-o"}, Takes::value,
     "  -o FILE            .png: indexed, with the parameters in text chunks;\n"
     "                     .gif: as the program saves it. With several frames a\n"
     "                     name with %d or %04d writes numbered files; a .gif name\n"
     "                     without one, an animated GIF. In every name %% is a\n"
     "                     percent sign\n"},
    kForceOption,
    {{"--skip-existing"}, Takes::nothing,
     "  --skip-existing    leaves frames whose file exists, renders the rest; a\n"
     "                     frame another run finishes meanwhile is left too\n"},
    {{"--first"}, Takes::value,
     "  --first K          from frame K, counted from 0, up to the last frame\n"
     "                     (default 0)\n"},
    {{"--last"}, Takes::value,
     "  --last K           up to frame K, from --first to the last frame\n"
     "                     (default the last)\n"},
    {{"--shard"}, Takes::value,
     "  --shard K/N        of a sweep, only frames K, K + N, K + 2N, ..., 0 <= K < N\n"
     "                     (default 0/1: all); of one picture, band K of N bands\n"
     "                     of its rows, a PNG that zorpinex join puts together\n"
     "                     with the others (N up to the height; a %d in -o takes K)\n"},
    kThreadsOption,
    kQuietOption,
    kHelpOption,
    {{}, Takes::nothing,
     "\n"
     "Files appear only when complete. Exit status: 0 done, 1 a write failed (no\n"
     "partial file is left), 2 bad input (nothing is written).\n"},
};

// Built at the first call and kept until the program ends, so the pointer that helptext() hands
// out stays valid.
const OptionTable& table() {
  static const OptionTable t("zorpinex render", kOptions);
  return t;
}

}  // namespace

// Works in two passes. Each option is checked and stored as it comes; the rules between options
// wait until all are read, since they may stand in any order. When an error comes back, o can be
// partly filled.
std::string parseoptions(const std::vector<std::string>& args, Options& o) {
  // Whether an option was given is kept apart from its value, because a value equal to the default
  // does not show it.
  bool sizegiven = false, modegiven = false, firstgiven = false, lastgiven = false;
  // Only there to try values on. The checker reads each parameter into it so that a bad one is
  // refused, while the text itself goes to o.set.
  Parameters scratch = defaultparameters();
  ParameterReader checker(scratch, ParameterReader::Repeats::lastcounts);
  const std::string err = table().parse(args, [&](const std::string& name, const std::string& value) -> std::string {
    if (name == "--force") o.force = true;
    else if (name == "--skip-existing") o.skipexisting = true;
    else if (name == "--quiet") o.quiet = true;
    else if (name == "--help") o.help = true;
    else if (name == "--cycle-animation") o.cycleanimation = true;
    // The parameters' own options: --NAME VALUE for every name of the set.
    else if (const std::string bare = name.compare(0, 2, "--") == 0 ? name.substr(2) : name; isparametername(bare)) {
      // Whichever of the two comes second is refused, so the order does not matter. Giving --size
      // twice passes this test.
      if (bare == "size") sizegiven = true;
      if (bare == "mode") modegiven = true;
      if (sizegiven && modegiven) return "give --size or --mode, not both";
      // Checked at once, so that a bad value is named with its option.
      if (std::string bad = checker.read(bare, value); !bad.empty()) return "--" + bad;
      // Kept as text, under the name without its dashes: --h 0.5 becomes ("h", "0.5"). A repeated
      // option adds a second pair after the first, so the order given is preserved.
      o.set.emplace_back(bare, value);
    } else if (name == "-o") {
      // An empty name is refused here, so later an empty string in output, params, from or
      // writeparams means that the option was not given.
      return readfilename(name, value, o.output);
    } else if (name == "--params") {
      return readfilename(name, value, o.params);
    } else if (name == "--from") {
      return readfilename(name, value, o.from);
    } else if (name == "--write-params") {
      return readfilename(name, value, o.writeparams);
    } else if (name == "--frames") {
      // Tells an explicit --frames 1 from no --frames at all, which matters to the --vary check
      // after parsing.
      o.framesgiven = true;
      return readcount(name, value, 1, 1000000, o.sweep.frames);
    } else if (name == "--vary") {
      Vary v;
      if (std::string bad = parsevary(value, v); !bad.empty()) return name + ": " + bad;
      // Compared with those already taken, so a name is in sweep.vary at most once. A second
      // --vary of the same name is an error even with the same range.
      for (const auto& w : o.sweep.vary)
        if (w.name == v.name) return name + ": " + v.name + " is varied twice";
      o.sweep.vary.push_back(v);
    } else if (name == "--delay") {
      o.delaygiven = true;
      // The range is checked before the number is narrowed to int, and a bad value leaves delayms
      // as it was.
      return readcount(name, value, 0, 655350, o.delayms);
    } else if (name == "--shard") {
      o.shardgiven = true;
      // The limit is for N; K is held below N. --shard 2/8 sets shard to 2 and shards to 8.
      return readshard(name, value, 1000000, o.selection.shard, o.selection.shards);
    } else if (name == "--first") {
      firstgiven = true;
      // A sweep has at most 1000000 frames, counted from 0, so 999999 is the highest number
      // possible. The actual count is compared after parsing, because --frames may come later on
      // the line.
      return readcount(name, value, 0, 999999, o.selection.first);
    } else if (name == "--last") {
      lastgiven = true;
      return readcount(name, value, 0, 999999, o.selection.last);
    } else if (name == "--threads") {
      return readcount(name, value, 0, 1024, o.threads);
    }
    // Flags and accepted parameters end up here; the empty string lets parse go on to the next
    // argument.
    return "";
  });
  // A bad option wins over --help, even when --help came before it.
  if (!err.empty()) return err;
  // Leaves before the rules between options, so --help together with --params and --from still
  // shows the text.
  if (o.help) return "";
  // o keeps the two names in separate fields without their order, so nothing could decide which of
  // them counts.
  if (!o.params.empty() && !o.from.empty()) return "give --params or --from, not both";
  if (o.force && o.skipexisting) return "give --force or --skip-existing, not both";
  // An explicit --frames 1 satisfies this; what is refused is leaving the count unsaid.
  if (!o.sweep.vary.empty() && !o.framesgiven) return "--vary needs --frames N, the frames it moves over";
  // Frames count from 0: with --frames 10, --last 9 passes and --last 10 is refused with "past the
  // last frame (9)". The check needs the final count, so it cannot move into the callback.
  if (lastgiven && o.selection.last >= o.sweep.frames)
    return "--last " + std::to_string(o.selection.last) + " is past the last frame (" +
           std::to_string(o.sweep.frames - 1) + ")";
  if (firstgiven && o.selection.first >= o.sweep.frames)
    return "--first " + std::to_string(o.selection.first) + " is past the last frame (" +
           std::to_string(o.sweep.frames - 1) + ")";
  // Equal numbers are fine: --first 3 --last 3 picks one frame. Without --last there is nothing to
  // compare.
  if (lastgiven && o.selection.last < o.selection.first) return "--last is before --first";
  return "";
}

const char* helptext() { return table().help(); }

}  // namespace zx::cli
