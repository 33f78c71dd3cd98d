// SPDX-License-Identifier: MIT
#include "cli/join.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cli/bandfile.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "cli/outfile.h"
#include "cli/paths.h"
#include "cli/pngfile.h"
#include "cli/pngread.h"
#include "cli/progress.h"
#include "cli/threadcount.h"

namespace zx::cli {

namespace {

// Puts the bands of one picture back together in two passes. The first opens each band in turn,
// checks it alone and then against the first one given, and keeps just its path and place; the
// places are then sorted, and doubles and gaps refused. The second pass reopens the bands in that
// order and copies their rows into a single PNG. Trouble in the first pass ends in badinput,
// trouble with a band in the second in writefailed, and the code after these calls counts on their
// not returning.
struct JoinOptions {
  std::string output;
  std::vector<std::string> bands;
  bool force = false, quiet = false, help = false;
};

// Returns an empty string or the message for the first argument that is wrong. After "--"
// everything is a band, even a name that starts with a dash.
std::string parsejoin(const std::vector<std::string>& args, JoinOptions& o) {
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options || a.empty() || a[0] != '-') {
      o.bands.push_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "-o") {
      if (i + 1 >= args.size()) return "-o needs a value";
      o.output = args[++i];
      if (o.output.empty()) return "-o needs a file name";
    } else if (a == "--force") {
      o.force = true;
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--help") {
      o.help = true;
    } else {
      // Cuts off a value, so that "--force=1" is reported as --force taking no value and not as an
      // unknown option.
      const std::string name = a.substr(0, a.find('='));
      if (name == "--force" || name == "--quiet" || name == "--help") return name + " takes no value";
      return "unknown option " + name + " (see zorpinex join --help)";
    }
  }
  // Help is asked for before the output and the bands are missed, so --help works alone; a bad
  // option anywhere on the line still wins over it.
  if (o.help) return "";
  if (o.output.empty()) return "no output file (-o FILE.png; see zorpinex join --help)";
  if (o.bands.empty()) return "no band files to join (see zorpinex join --help)";
  return "";
}

// What the check of a band found, kept for the join: nothing of its
// chunks but its place.
struct Band {
  std::string path;
  // Place k of n, counted from 0.
  int k = 0, n = 0;
};

// The first band given, which every other must match.
struct Picture {
  std::string path;
  TextChunks text;  // without "band"
  // Flat red, green, blue triples, 768 bytes; checkband refuses any other length.
  std::vector<uint8_t> palette;
  int width = 0, height = 0, bands = 0;
};

// The band chunk differs from band to band by its nature, so it is left out of comparisons and of
// the joined file. The order of the others is kept, because checkmatch compares them by position.
TextChunks withoutband(const TextChunks& text) {
  TextChunks out;
  for (const auto& c : text)
    if (c.first != kBandKey) out.push_back(c);
  return out;
}

// The pointer refers into text and is good only as long as text is; null when there is no such
// key.
const std::string* chunk(const TextChunks& text, std::string_view key) {
  for (const auto& c : text)
    if (c.first == key) return &c.second;
  return nullptr;
}

// One band on its own: a band file, of a size it agrees with. Bad input
// otherwise.
Band checkband(const std::string& path, const PngReader& r) {
  Band b;
  b.path = path;
  const std::string* band = chunk(r.text(), kBandKey);
  if (!band) badinput(path + " is not a band of a picture (it has no band chunk; zorpinex render --shard K/N writes them)");
  if (!parseband(*band, b.k, b.n)) badinput(path + ": band '" + *band + "' is not K/N with 0 <= K < N");
  if (!r.indexed() || r.palette().size() != 3 * 256)
    badinput(path + " is not a band of a picture (not 8-bit indexed with 256 colours)");
  const std::string* size = chunk(r.text(), kSizeKey);
  int w = 0, h = 0;
  if (!size) badinput(path + " has no size chunk, so the picture's height is not known");
  if (!parsesize(*size, w, h)) badinput(path + ": size '" + *size + "' is not WxH");
  // Ties the real width to the size chunk. As checkmatch compares that chunk, it needs no width
  // check of its own.
  if (r.width() != w)
    badinput(path + " is " + std::to_string(r.width()) + " pixels wide; its size says " + std::to_string(w));
  // More bands than rows is refused before the band's share of the rows is worked out; this also
  // bounds n by the height when checkcomplete counts through it.
  if (b.n > h) badinput(path + ": " + std::to_string(b.n) + " bands of a picture of " + std::to_string(h) + " rows");
  const int rows = bandrange(b.k, b.n, h).count;
  if (r.height() != rows)
    badinput(path + " has " + std::to_string(r.height()) + " rows; band " + *band + " of a picture of " +
             std::to_string(h) + " rows has " + std::to_string(rows));
  return b;
}

// A band against the first: the same split, chunks and palette.
void checkmatch(const Picture& first, const Band& b, const PngReader& r) {
  if (b.n != first.bands)
    badinput(b.path + " is band " + bandvalue(b.k, b.n) + " and " + first.path + " one of " +
             std::to_string(first.bands) + ": bands of two different splits");
  const TextChunks text = withoutband(r.text());
  // Runs to the longer of the two lists, so an extra chunk at the end of either is a difference
  // too. With 5 chunks in the first band and a sixth in this one, i reaches 5 and the key named is
  // this band's.
  for (size_t i = 0; i < std::max(text.size(), first.text.size()); ++i) {
    if (i < text.size() && i < first.text.size() && text[i] == first.text[i]) continue;
    const std::string& key = i < first.text.size() ? first.text[i].first : text[i].first;
    badinput(first.path + " and " + b.path + " differ in the chunk '" + key + "': bands of two pictures");
  }
  if (r.palette() != first.palette)
    badinput(first.path + " and " + b.path + " differ in their palettes: bands of two pictures");
}

// Every band from 0 to N-1 once; the bands in that order.
void checkcomplete(std::vector<Band>& bands) {
  // Stable, so that two bands with the same place are named in the order they were given.
  std::stable_sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.k < b.k; });
  for (size_t i = 1; i < bands.size(); ++i)
    if (bands[i].k == bands[i - 1].k)
      badinput("band " + bandvalue(bands[i].k, bands[i].n) + " is given twice: " + bands[i - 1].path + " and " +
               bands[i].path);
  const int n = bands.front().n;
  // Each k is within 0 to n-1, n is the same for all and no k is there twice, so the right number
  // of bands means none is missing.
  if (int(bands.size()) == n) return;
  std::vector<int> missing;
  size_t at = 0;
  for (int k = 0; k < n; ++k) {
    // Both run upwards, so one walk finds the gaps: with bands 0 and 2 of 4, at moves on at k = 0
    // and 2, and 1 and 3 are missing.
    if (at < bands.size() && bands[at].k == k) ++at;
    else missing.push_back(k);
  }
  std::string list;
  const size_t named = std::min<size_t>(missing.size(), 3);
  for (size_t i = 0; i < named; ++i) {
    // " and " comes before the last name only if the list is whole. Three missing read "a, b and
    // c"; five read "a, b, c and 2 more".
    if (i > 0) list += i + 1 == named && named == missing.size() ? " and " : ", ";
    list += bandvalue(missing[i], n);
  }
  if (missing.size() > named) list += " and " + std::to_string(missing.size() - named) + " more";
  badinput((missing.size() == 1 ? "band " + list + " is missing" : "bands " + list + " are missing"));
}

// An inode number is unique only within its device, so both are compared. This finds the same file
// under another path or through a link.
bool sameinode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int run(int argc, char** argv) {
  JoinOptions o;
  if (std::string err = parsejoin(std::vector<std::string>(argv + 1, argv + argc), o); !err.empty()) badinput(err);
  if (o.help) {
    std::fputs(joinhelptext(), stdout);
    return 0;
  }
  if (extension(o.output) != ".png") badinput(o.output + ": the joined picture is a PNG (-o FILE.png)");
  struct stat outstat;
  const bool outexists = ::stat(o.output.c_str(), &outstat) == 0;
  if (exists(o.output) && !o.force) badinput(o.output + " exists (use --force to replace it)");
  std::set<std::string> folders;
  checkfolder(o.output, folders);

  // Everything is checked before anything is written; one band at a time,
  // so that what is held is the bands' names and places.
  Picture first;
  std::vector<Band> bands;
  for (const std::string& path : o.bands) {
    PngReader r;
    if (std::string err = r.open(path); !err.empty()) badinput(err);
    struct stat st;
    // With --force the output may exist and be one of the inputs under any name, which the inode
    // shows where comparing paths would not.
    if (outexists && ::stat(path.c_str(), &st) == 0 && sameinode(st, outstat))
      badinput(o.output + " is one of the bands; the joined picture needs a name of its own");
    const Band b = checkband(path, r);
    if (bands.empty()) {
      first.path = path;
      first.text = withoutband(r.text());
      first.palette = r.palette();
      first.width = r.width();
      first.bands = b.n;
      int w = 0;
      // The result needs no test here: checkband has just found this chunk and parsed it. The
      // width it gives is dropped, being equal to r.width().
      parsesize(*chunk(r.text(), kSizeKey), w, first.height);
    } else {
      checkmatch(first, b, r);
    }
    bands.push_back(b);
  }
  checkcomplete(bands);

  // Indexing up to 3 * 255 + 2 = 767 relies on the palette length checked in checkband.
  std::array<png_color, 256> palette;
  for (size_t i = 0; i < 256; ++i)
    palette[i] = png_color{first.palette[3 * i], first.palette[3 * i + 1], first.palette[3 * i + 2]};
  installsignalcleanup();
  OutFile out(o.output, o.force);
  PngWriter png(out.stream(), o.output, first.width, first.height, palette, first.text, std::min(threadcount(0), 4));
  // Progress is counted in pixels, a width for each row; the cast comes before the product so that
  // it is not worked out in int.
  Progress progress(!o.quiet && ::isatty(2), Counting::bands, (long long)first.width * first.height, first.bands);
  std::vector<uint8_t> row(size_t(first.width));
  for (const Band& b : bands) {
    progress.frame(b.k, b.k + 1);
    // Opened anew for each band and closed over by the loop's scope, so the number of bands does
    // not add up to open readers.
    PngReader r;
    if (std::string err = r.open(b.path); !err.empty()) writefailed(err);
    // A band replaced since it was checked is not joined.
    if (r.width() != first.width || r.height() != bandrange(b.k, b.n, first.height).count ||
        r.palette() != first.palette || withoutband(r.text()) != first.text || !r.indexed())
      writefailed(b.path + " changed while the bands were joined");
    // bands is sorted by k, so copying them one after another gives the picture's rows from top to
    // bottom.
    for (int y = 0; y < r.height(); ++y) {
      if (std::string err = r.row(row.data()); !err.empty()) writefailed(err);
      png.row(row.data());
      progress.add(first.width);
    }
    if (std::string err = r.finish(); !err.empty()) writefailed(err);
  }
  // The PNG writes into out's stream, so it has to be ended before the file itself is.
  png.finish();
  out.finish();
  progress.finish();
  return 0;
}

}  // namespace

const char* joinhelptext() {
  return "usage: zorpinex join [options] -o FILE.png BAND.png...\n"
         "Puts the bands of one picture's rows together into the PNG that one run of\n"
         "the whole picture writes, byte for byte. The bands are written by zorpinex\n"
         "render --shard K/N on one picture, a band a run, on as many machines as\n"
         "there are bands; they may be given in any order.\n"
         "\n"
         "  -o FILE.png        the picture\n"
         "  --force            replaces an existing file (default: never)\n"
         "  --quiet            no progress line (drawn only when standard error is a\n"
         "                     terminal)\n"
         "  --help             this text\n"
         "\n"
         "Before anything is written every band is checked: each of 0 to N-1 is there\n"
         "once, of the same N, with the same width, palette and text chunks, and as\n"
         "many rows as its place in the picture's size. A band is read a row at a\n"
         "time, so the memory it takes goes by the width, not the picture.\n"
         "\n"
         "The file appears only when complete. Exit status: 0 done, 1 a write failed\n"
         "or a band turned out damaged (no partial file is left), 2 bad input\n"
         "(nothing is written).\n";
}

int joinmain(int argc, char** argv) { return runcommand("zorpinex join", run, argc, argv); }

}  // namespace zx::cli
