// SPDX-License-Identifier: MIT
#include "cli/tiles/tilescommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <vector>

#include "cli/failure.h"
#include "cli/outfile.h"
#include "cli/threadcount.h"
#include "cli/tiles/tile.h"
#include "cli/tiles/viewjson.h"
#include "params/decimal.h"

namespace zx::tiles {

namespace {

using cli::badinput;
using cli::Failure;
using cli::writefailed;

// 4^12 tiles at the deepest zoom already make a picture of a million
// pixels a side.
constexpr int kDepthMax = 12;

// The bounds in this text are typed by hand: 0 to 12 repeats kDepthMax and 0 to 1024 the check in
// parse, so a change to either has to be made here too.
const char kHelp[] =
    "usage: zorpinex tiles [options] --depth D -o DIR\n"
    "Writes the tiles of a view, zoom 0 to D, as DIR/PLANE/Z/X/Y.png (256 x 256\n"
    "pixels, y counted from the top) and the view as DIR/view.json. At zoom z\n"
    "the view is cut into 2^z x 2^z tiles; a phase tile is the picture\n"
    "`zorpinex render` draws of its rectangle at 256x256, an atlas tile the\n"
    "picture `zorpinex atlas` draws of its region at 256x256.\n"
    "\n"
    "  --plane P          phase (default) or atlas\n"
    "  --NAME VALUE       the phase plane: the render command's names, but for\n"
    "                     --size and --mode (xcorner, xside, ycorner, yside, h, p,\n"
    "                     iterations, coloring, icx ... tsr, palette, cycle); the\n"
    "                     root rectangle is xcorner, xside, ycorner, yside\n"
    "  --hmin, --hmax, --pmin, --pmax V\n"
    "                     the atlas: its region, h across and p up, each -4 to 4\n"
    "                     (default 0 to 1 both)\n"
    "  --starts, --transient, --measure, --max-period, --show V\n"
    "                     the atlas's other names, as `zorpinex atlas` takes them\n"
    "                     (--size and --overlay are not a tile's)\n"
    "  --depth D          the deepest zoom, 0 to 12\n"
    "  -o DIR             the pyramid's folder, made when missing\n"
    "  --shard K/N        only the tiles k with k % N == K, counting the tiles zoom\n"
    "                     by zoom, rows from the top, each row from the left\n"
    "                     (default 0/1: all)\n"
    "  --skip-existing    leaves tiles whose file exists, writes the rest\n"
    "  --force            replaces existing tiles and view.json (default: never)\n"
    "  --threads N        worker threads, 0 to 1024 (default 0: one per core)\n"
    "  --quiet            no progress line (drawn only when standard error is a\n"
    "                     terminal)\n"
    "  --help             this text\n"
    "\n"
    "Files appear only when complete. Exit status: 0 done, 1 a write failed, 2 bad\n"
    "input (nothing is written).\n";

// The progress line is drawn without its line break until the end.
bool g_lineopen = false;

// Ends a half-drawn progress line first, so that the message starts on a line of its own.
void say(const std::string& line) {
  std::fprintf(stderr, "%szorpinex tiles: %s\n", g_lineopen ? "\n" : "", line.c_str());
  g_lineopen = false;
}

// A depth of -1 and an empty dir mean not given, which parse refuses unless help is asked for.
// After a successful parse shard is below shards and shards is at least 1.
struct Options {
  View view;
  int depth = -1;
  std::string dir;
  long shard = 0, shards = 1;
  bool skipexisting = false, force = false, quiet = false, help = false;
  int threads = 0;
};

// Returns an empty string or what is wrong. The view's names and values are only collected in the
// loop and go to a ViewReader after it, so --hmin 0 --plane atlas means the same as the other
// order.
std::string parse(const std::vector<std::string>& args, Options& o) {
  // The plane first: the names are read for it.
  std::vector<std::pair<std::string, std::string>> items;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlinevalue = false;
    // The size test leaves a bare -- to the unexpected arguments. -o matches only as a word by
    // itself, so -oDIR and -o=DIR are refused.
    if (name.size() > 2 && name.compare(0, 2, "--") == 0) {
      if (const auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
        inlinevalue = true;
      }
    } else if (name != "-o") {
      return "unexpected argument '" + name + "' (see zorpinex tiles --help)";
    }
    if (name == "--skip-existing" || name == "--force" || name == "--quiet" || name == "--help") {
      if (inlinevalue) return name + " takes no value";
      if (name == "--skip-existing") o.skipexisting = true;
      else if (name == "--force") o.force = true;
      else if (name == "--quiet") o.quiet = true;
      else o.help = true;
      continue;
    }
    const std::string bare = name == "-o" ? name : name.substr(2);
    // Judged before a value is fetched, so that an unknown name at the end of the line is reported
    // as unknown and not as lacking a value.
    const bool known = name == "-o" || bare == "plane" || bare == "depth" || bare == "shard" ||
                       bare == "threads" || isparametername(bare) || isatlasname(bare);
    if (!known) return "unknown option " + name + " (see zorpinex tiles --help)";
    if (!inlinevalue) {
      if (i + 1 >= args.size()) return name + " needs a value";
      // The next argument is taken whatever it begins with, which lets negative numbers through,
      // as in --xcorner -2.
      value = args[++i];
    }
    long v;
    if (name == "-o") {
      if (value.empty()) return "-o needs a folder name";
      o.dir = value;
    } else if (bare == "plane") {
      if (!planenamed(value, o.view.plane)) return "--plane: '" + value + "' is not phase or atlas";
    } else if (bare == "depth") {
      if (!parsecount(value, 0, kDepthMax, v))
        return "--depth: '" + value + "' is not a whole number from 0 to " + std::to_string(kDepthMax);
      o.depth = int(v);
    } else if (bare == "threads") {
      if (!parsecount(value, 0, 1024, v)) return "--threads: '" + value + "' is not a whole number from 0 to 1024";
      o.threads = int(v);
    } else if (bare == "shard") {
      const auto slash = value.find('/');
      // N starts at 1 because run steps by it, and a step of 0 would never end. 3/4 passes; 4/4 is
      // refused.
      if (slash == std::string::npos || !parsecount(value.substr(0, slash), 0, 1000000, o.shard) ||
          !parsecount(value.substr(slash + 1), 1, 1000000, o.shards) || o.shard >= o.shards)
        return "--shard: '" + value + "' is not K/N with 0 <= K < N";
    } else {
      items.emplace_back(bare, value);
    }
  }
  // Help needs neither a depth nor a folder, so it leaves before those checks; a mistake found in
  // the loop above still comes first.
  if (o.help) return "";
  ViewReader reader(o.view, ViewReader::Source::commandline);
  // The reader's messages begin with the bare name, so the dashes in front turn it back into the
  // option that was typed.
  for (const auto& [name, value] : items)
    if (std::string err = reader.read(name, value); !err.empty()) return "--" + err;
  if (std::string err = reader.finish(); !err.empty()) return err;
  if (o.depth < 0) return "no depth (--depth D; see zorpinex tiles --help)";
  if (o.dir.empty()) return "no output folder (-o DIR; see zorpinex tiles --help)";
  if (o.force && o.skipexisting) return "give --force or --skip-existing, not both";
  return "";
}

// lstat does not follow a symbolic link, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// A file that cannot be opened reads as empty text, not as an error; run compares that text with
// the view's own.
std::string readall(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Every folder on the way to path, made when missing.
void makefolders(const std::string& path) {
  // Starting at 1 passes over the slash of an absolute path. The last part has no slash after it
  // and is not made: for out/phase/0/0/0.png the folders are out, out/phase, out/phase/0 and
  // out/phase/0/0.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string dir = path.substr(0, at);
    // A folder that is already there is no failure: earlier tiles share it, and another shard may
    // make it at the same moment.
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
      writefailed("cannot make the folder " + dir + ": " + std::strerror(errno));
  }
}

// Replaces whatever has the name, so the caller decides first whether it may. Shards that write
// view.json at the same time can replace each other's, as the text is the same.
void writetext(const std::string& path, const std::string& text) {
  makefolders(path);
  cli::OutFile out(path, true);
  if (std::fwrite(text.data(), 1, text.size(), out.stream()) != text.size())
    writefailed("cannot write " + path + ": " + std::strerror(errno));
  out.finish();
}

std::string tilepath(const Options& o, const TileIndex& t) {
  return o.dir + "/" + planename(o.view.plane) + "/" + std::to_string(t.z) + "/" + std::to_string(t.x) + "/" +
         std::to_string(t.y) + ".png";
}

// Plans, then writes. The whole tile list, view.json and the folder are checked before the first
// file is opened, so bad input at the last tile leaves no tiles behind. Then view.json goes out,
// followed by the tiles in list order. Errors leave through badinput and writefailed and are
// turned into an exit status by tilesmain.
int run(int argc, char** argv) {
  Options o;
  if (std::string err = parse(std::vector<std::string>(argv + 1, argv + argc), o); !err.empty()) badinput(err);
  if (o.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::vector<std::string> notes;
  // Only the notes are wanted here, and the corrected values are dropped: rootparameters corrects
  // the view again wherever a tile needs it.
  if (o.view.plane == Plane::phase) corrected(o.view.phase, &notes);

  // Everything is checked before anything is written.
  std::vector<TileIndex> todo;
  const long long total = pyramidsize(o.depth);
  // Stepping by shards visits just the k with k % shards == shard. Depth 2 has 1 + 4 + 16 = 21
  // tiles, of which shard 1/4 takes k = 1, 5, 9, 13 and 17. A shard number past the last tile
  // leaves the list empty, and view.json is still seen to.
  for (long long k = o.shard; k < total; k += o.shards) {
    const TileIndex t = pyramidtile(k);
    if (std::string err = checktile(o.view, t); !err.empty())
      badinput("tile " + std::to_string(t.z) + "/" + std::to_string(t.x) + "/" + std::to_string(t.y) + ": " + err);
    const std::string path = tilepath(o, t);
    if (!o.force && exists(path)) {
      if (o.skipexisting) continue;
      badinput(path + " exists (use --force to replace it, or --skip-existing to keep it)");
    }
    todo.push_back(t);
  }
  const std::string json = viewjson(o.view, o.depth), jsonpath = o.dir + "/view.json";
  // Shards of one pyramid all write the same view.json; another view's is
  // never replaced unless told to.
  const bool jsonthere = exists(jsonpath);
  if (jsonthere && !o.force && readall(jsonpath) != json)
    badinput(jsonpath + " describes another view or depth (use --force to replace it)");
  // mkdir makes only the last folder of the name, so for a/b a missing a ends here as bad input.
  if (::mkdir(o.dir.c_str(), 0777) != 0 && errno != EEXIST)
    badinput("cannot make the folder " + o.dir + ": " + std::strerror(errno));
  struct stat st;
  // EEXIST also comes back when a plain file has the name. stat follows links, so a link to a
  // folder will do.
  if (::stat(o.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) badinput(o.dir + " is not a folder");
  if (::access(o.dir.c_str(), W_OK | X_OK) != 0) badinput("cannot write in " + o.dir + ": " + std::strerror(errno));
  // Held back until the checks have passed, so that a refused run prints its error alone.
  for (const auto& n : notes) say(n);

  // Called before the first OutFile is opened, so that no output is begun without it.
  cli::installsignalcleanup();
  if (!jsonthere || o.force) writetext(jsonpath, json);
  render::RenderSettings settings;
  settings.threads = cli::threadcount(o.threads);
  const bool progress = !o.quiet && ::isatty(2);
  size_t done = 0;
  for (const TileIndex& t : todo) {
    const std::string path = tilepath(o, t);
    // A tile that another run of the same pyramid finished meanwhile is
    // left as it is.
    if (o.skipexisting && exists(path)) continue;
    makefolders(path);
    cli::OutFile out(path, o.force);
    const render::Status s = writetile(out.stream(), path, o.view, t, settings);
    // Leaving before either finish call is what keeps a partly written picture from taking the
    // tile's name.
    if (s != render::Status::done) writefailed("cannot compute " + path + ": " + render::describe(s));
    // The name can still be taken while the tile is being computed, after the check above; that
    // file is then kept and this one dropped.
    if (o.skipexisting) out.finishunlesstaken();
    else out.finish();
    if (progress) {
      cli::setlineopen(g_lineopen = true);
      // The carriage return draws over the previous count. The count only grows, so a new line is
      // never shorter than the old one and covers it.
      std::fprintf(stderr, "\rzorpinex tiles: %zu of %zu tiles", ++done, todo.size());
    }
  }
  if (progress) {
    std::fputs("\n", stderr);
    cli::setlineopen(g_lineopen = false);
  }
  return 0;
}

}  // namespace

// Turns failures into exit statuses: a Failure brings its own, and running out of memory takes
// that of a failed write.
int tilesmain(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    // Only the cli flag is cleared here; g_lineopen has to stay as it is, because say still reads
    // it to end the progress line.
    cli::setlineopen(false);
    say(f.message);
    return f.status;
  } catch (const std::bad_alloc&) {
    say("out of memory");
    return cli::kStatusWriteFailed;
  }
}

}  // namespace zx::tiles
