// SPDX-License-Identifier: MIT
#include "cli/atlasoptions.h"

#include "cli/atlasparams.h"
#include "cli/optiontable.h"

namespace zx::cli {

namespace {

// Turns the command line into an AtlasOptions, and holds the help text in the same table that says
// which options exist and whether they take a value. Entries without a name only add text, such as
// headings. The parser walks the arguments by this table and hands each option to a callback,
// which sets a flag, reads a file name or count, or checks an atlas parameter and puts it on a
// list. That list is applied later, over the values of a parameter file. An option added here also
// needs a branch in the callback, or it is accepted and does nothing.
const OptionEntry kOptions[] = {
    {{}, Takes::nothing,
     "usage: zorpinex atlas [options] -o FILE.png\n"
     "Maps the (h, p) plane: every cell of the picture runs a few orbits of the\n"
     "map under its own h and p and is coloured by what they do.\n"
     "\n"
     "The atlas:\n"},
    {{"--hmin", "--hmax"}, Takes::value,
     "  --hmin H, --hmax H  the h across the picture, left to right (default 0, 1)\n"},
    {{"--pmin", "--pmax"}, Takes::value,
     "  --pmin P, --pmax P  the p up the picture, bottom to top (default 0, 1)\n"},
    {{"--starts"}, Takes::value,
     "  --starts \"X,Y;X,Y;...\"  where each cell's orbits start, 1 to 16 points\n"
     "                     (default 1.1,1;1,1.25;0.8,0.9;1.470269,0.549898;\n"
     "                     1.81179,2.242316;0.5,3.5;2.5,0.5;3,2.25)\n"},
    {{"--transient"}, Takes::value,
     "  --transient T      steps before anything is measured, 0 to 100000000\n"
     "                     (default 1000)\n"},
    {{"--measure"}, Takes::value,
     "  --measure M        steps measured, 1 to 100000000 (default 1000)\n"},
    {{"--max-period"}, Takes::value,
     "  --max-period Q     the longest period looked for, 1 to 255 (default 32)\n"},
    {{"--size"}, Takes::value,
     "  --size WxH         cells, 1x1 up to 1000000x1000000 (default 1024x1024)\n"},
    {{"--show"}, Takes::value,
     "  --show S           what the colours tell (default zones):\n"
     "                       zones       1 the fixed point (1, 1) attracts (light\n"
     "                                   red), 2 a bounded attractor that is not\n"
     "                                   chaotic (light blue), 3 a chaotic one\n"
     "                                   (green), 4 every start escapes (brown)\n"
     "                       lyapunov    the largest Lyapunov exponent per step:\n"
     "                                   blue below 0, white at 0, red above, full\n"
     "                                   at -0.5 and 0.5; black where no orbit stays\n"
     "                       rotation    turns per step about (1, 1), round a colour\n"
     "                                   wheel; black where there is none\n"
     "                       period      a colour for each period up to --max-period,\n"
     "                                   dark grey where none is found\n"
     "                       escape      the fraction of starts that escape, black\n"
     "                                   (none) to white (all)\n"
     "                       multiplier  |lambda| of (1, 1), 0.75 to 1.25: blues below\n"
     "                                   1, reds above, black at 1\n"},
    {{"--overlay"}, Takes::nothing,
     "  --overlay          draws the curve h = 4p / (4 + p^2) where (1, 1) stops\n"
     "                     attracting (yellow), the diagonal h = p (magenta) and\n"
     "                     a cross on each tongue tip k:q, q from 7 to --max-period\n"
     "                     (cyan)\n"},
    {{}, Takes::nothing,
     "\n"
     "Parameter files:\n"},
    {{"--params"}, Takes::value,
     "  --params FILE      reads \"name = value\" lines: the names above without\n"
     "                     \"--\" and overlay = yes or no; # starts a comment;\n"
     "                     options override the file\n"},
    {{"--from"}, Takes::value,
     "  --from FILE.png    the parameters in an atlas PNG this command wrote (and\n"
     "                     its band, if it is one)\n"},
    {{"--write-params"}, Takes::value,
     "  --write-params FILE  writes the atlas's parameters (-o may be left out)\n"},
    {{}, Takes::nothing,
     "\n"
     "Output:\n"},
    {{"-o"}, Takes::value,
     "  -o FILE.png        the picture: indexed, with the parameters in text chunks\n"},
    {{"--figure"}, Takes::value,
     "  --figure FILE.svg  a figure: the picture with axes, the curve, the diagonal,\n"
     "                     the tips and a legend or colour bar\n"},
    {{"--data"}, Takes::value,
     "  --data FILE.npz    the cells as NumPy arrays, row 0 at the top: zone,\n"
     "                     lyapunov, rotation, period, escape, multiplier, fate\n"
     "                     (rows x columns x starts), h and p\n"},
    kForceOption,
    {{"--skip-existing"}, Takes::nothing,
     "  --skip-existing    leaves files that exist, writes the rest\n"},
    {{"--shard"}, Takes::value,
     "  --shard K/N        band K of N of the rows, 0 <= K < N <= the height, from\n"
     "                     the top (rows K*H/N to (K+1)*H/N, rounded down); a %d in\n"
     "                     -o takes K; zorpinex join puts the bands together\n"},
    kThreadsOption,
    kQuietOption,
    kHelpOption,
    {{}, Takes::nothing,
     "\n"
     "Memory is bounded by the width, never by the area: the cells are computed\n"
     "and written a band of rows at a time. Files appear only when complete.\n"
     "Exit status: 0 done, 1 a write failed (no partial file is left), 2 bad input\n"
     "(nothing is written).\n"},
};

// Built on first use and then shared, so parsing and help work from the same entries.
const OptionTable& table() {
  static const OptionTable t("zorpinex atlas", kOptions);
  return t;
}

}  // namespace

// Returns an empty string when all is well, or the message to show. It opens no file, so what
// depends on a file's contents, such as the number of bands against the height, is left to the
// caller.
std::string parseatlasoptions(const std::vector<std::string>& args, AtlasOptions& o) {
  // Only there to try values on, and thrown away at the end. The real parameters cannot be filled
  // yet, because a file named by --params or --from has to be applied before the options, wherever
  // it stands on the command line.
  AtlasParameters scratch;
  // Called with one option at a time; a text that is not empty is an error, and the empty one at
  // the end accepts the option.
  const std::string err = table().parse(args, [&](const std::string& name, const std::string& value) -> std::string {
    // The options without a value come first. --overlay has to be among them: overlay is a
    // parameter's name as well, and the branch for those would look for a value in it. It is
    // stored as yes, the word a parameter file uses, and no option stores no, so an overlay asked
    // for by a file cannot be turned off here.
    if (name == "--force") o.force = true;
    else if (name == "--skip-existing") o.skipexisting = true;
    else if (name == "--quiet") o.quiet = true;
    else if (name == "--help") o.help = true;
    else if (name == "--overlay") o.set.emplace_back("overlay", "yes");
    else if (const std::string bare = name.substr(name.compare(0, 2, "--") == 0 ? 2 : 0); isatlasname(bare)) {
      // Checked at once, so that a bad value is named with its option.
      if (std::string bad = setatlasvalue(scratch, bare, value); !bad.empty()) return name + ": " + bad;
      // Kept under its bare name, --hmin as hmin, the form setatlasvalue takes. Repeats are all
      // kept in the order typed, and the last one wins when they are applied.
      o.set.emplace_back(bare, value);
    } else if (name == "-o") {
      // -o does not begin with two dashes, so it keeps its dash in the test above and cannot be
      // mistaken for a parameter.
      return readfilename(name, value, o.output);
    } else if (name == "--figure") {
      return readfilename(name, value, o.figure);
    } else if (name == "--data") {
      return readfilename(name, value, o.data);
    } else if (name == "--params") {
      return readfilename(name, value, o.params);
    } else if (name == "--from") {
      return readfilename(name, value, o.from);
    } else if (name == "--write-params") {
      return readfilename(name, value, o.writeparams);
    } else if (name == "--shard") {
      // Set even for 0/1, since it also tells gather to ignore a band stored in the --from
      // picture.
      o.shardgiven = true;
      // Here N is held only to the largest side an atlas can have; the real height may still come
      // from a file, so run compares the two later.
      return readshard(name, value, render::kMaxSide, o.shard, o.shards);
    } else if (name == "--threads") {
      // Takes 0 to 1024, both included; threadcount turns the number into the threads used.
      return readcount(name, value, 0, 1024, o.threads);
    }
    return "";
  });
  // An error from the parser comes before help.
  if (!err.empty()) return err;
  // Leaves before the tests on pairs, so --help together with --force and --skip-existing still
  // prints the help.
  if (o.help) return "";
  // Pairs can be judged only when all arguments are read, as either may come first. Two sources
  // would leave it open which one's values hold.
  if (!o.params.empty() && !o.from.empty()) return "give --params or --from, not both";
  // The two give opposite answers for a file that exists: replace it or leave it.
  if (o.force && o.skipexisting) return "give --force or --skip-existing, not both";
  return "";
}

// Needs no parsed options, and the table behind the text lives until the program ends.
const char* atlashelptext() { return table().help(); }

}  // namespace zx::cli
