// SPDX-License-Identifier: MIT
#include "cli/atlas.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "cli/atlascolours.h"
#include "cli/atlasdata.h"
#include "cli/atlasoptions.h"
#include "cli/atlasoverlay.h"
#include "cli/atlasparams.h"
#include "cli/bandfile.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "cli/figure.h"
#include "cli/inputfile.h"
#include "cli/outfile.h"
#include "cli/paths.h"
#include "cli/quote.h"
#include "cli/picturepng.h"
#include "cli/pngfile.h"
#include "cli/progress.h"
#include "cli/scratch.h"
#include "cli/sweep.h"
#include "cli/textfile.h"
#include "cli/threadcount.h"

namespace zx::cli {

namespace {

// The parameters from --params or --from, then the options over them.
AtlasParameters gather(AtlasOptions& o) {
  // Whatever neither a file nor an option sets keeps the value p is built with. parseatlasoptions
  // has refused --params together with --from, so at most one of the two blocks below runs.
  AtlasParameters p;
  if (!o.params.empty()) {
    std::string text;
    // The first message goes out as it comes; one about the text knows nothing of the file, so the
    // file's name is put before it. The code after each check relies on badinput not returning.
    if (std::string err = readparameterfile(o.params, text); !err.empty()) badinput(err);
    if (std::string err = readatlastext(p, text); !err.empty()) badinput(printable(o.params) + ": " + tidied(err));
  }
  if (!o.from.empty()) {
    // What other programs add is passed over; each value is its chunk's
    // whole text.
    PngText png;
    // The band's key is let through beside the parameter names because it tells which rows to
    // compute, and goes to o rather than to p.
    const auto ours = [](std::string_view k) { return k == kBandKey || isatlasname(k); };
    if (std::string err = readpngparameters(o.from, ours, png); !err.empty()) badinput(err);
    const std::string from = printable(o.from);
    std::set<std::string> seen;
    for (const auto& [key, value] : png.text) {
      if (key == kBandKey) {
        // A --shard on the command line wins over the picture's own band, so --from band.png
        // --shard 0/1 computes the whole atlas.
        if (o.shardgiven) continue;
        if (!parseband(value, o.shard, o.shards)) badinput(from + ": band " + quoted(value) + " is not K/N");
        // From here a band out of the picture counts like one given by --shard; bandfrom is kept
        // apart so that run can word its message for a user who never typed --shard.
        o.shardgiven = o.bandfrom = true;
        continue;
      }
      if (value.find('\n') != std::string::npos) badinput(from + ": " + key + ": a value of more than one line");
      // Only parameter names get this far, since the band's key has left the loop body above.
      if (!seen.insert(key).second) badinput(from + ": " + key + " given twice");
      if (std::string err = setatlasvalue(p, key, value); !err.empty())
        badinput(from + ": " + key + ": " + tidied(err));
    }
    // hmin stands for the whole set: a PNG without it is taken for one that holds no atlas, and is
    // refused instead of giving an atlas of defaults.
    if (!seen.count("hmin")) badinput(from + " has no zorpinex atlas parameters");
  }
  // Applied in the order typed, so of --hmin 0 --hmin 0.2 the second holds.
  for (const auto& [name, value] : o.set) setatlasvalue(p, name, value);  // checked when parsed
  if (std::string err = checkatlas(p); !err.empty()) badinput(err);
  // Possible only after merging: a file with show = period and max-period = 255 is fine alone, but
  // --overlay on top of it breaks the limit of 252.
  if (std::string err = overlayclash(p, "--"); !err.empty()) badinput(err);
  return p;
}

// A file written to nameless scratch space beside its name while the atlas
// is computed, and put under its name through an OutFile at the end: the
// signal handler looks after one temporary file at a time, the picture's.
class LaterFile {
 public:
  // Once fdopen succeeds the descriptor belongs to file_ and closes with it; until then it has to
  // be closed by hand.
  LaterFile(const std::string& path, bool force) : path_(path), force_(force) {
    const int fd = scratchfile(path);
    file_ = ::fdopen(fd, "w+b");
    if (!file_) {
      // Saved before close, which may set errno itself.
      const std::string err = std::strerror(errno);
      ::close(fd);
      writefailed("cannot write " + path_ + ": " + err);
    }
  }
  // Without finish nothing has appeared under path_, so closing the scratch file is all the
  // cleaning up a failed run needs here.
  ~LaterFile() {
    if (file_) std::fclose(file_);
  }
  // A copy would close the same stream twice.
  LaterFile(const LaterFile&) = delete;
  LaterFile& operator=(const LaterFile&) = delete;

  FILE* stream() { return file_; }
  // Called once, after the last write to stream(): copies the scratch file from its start into an
  // OutFile and finishes that.
  void finish() {
    // Has to come before rewind, which clears the stream's error flag and would hide an earlier
    // failed write.
    if (std::fflush(file_) != 0 || std::ferror(file_)) writefailed("cannot write " + path_ + ": " + std::strerror(errno));
    std::rewind(file_);
    OutFile out(path_, force_);
    std::vector<char> buf(size_t(1) << 16);
    // fread gives 0 both at the end and on an error; the ferror after the loop tells them apart,
    // so a short copy is never finished as a whole file.
    while (const size_t n = std::fread(buf.data(), 1, buf.size(), file_))
      if (std::fwrite(buf.data(), 1, n, out.stream()) != n)
        writefailed("cannot write " + path_ + ": " + std::strerror(errno));
    if (std::ferror(file_)) writefailed("cannot write " + path_ + ": " + std::strerror(errno));
    out.finish();
  }

 private:
  std::string path_;
  bool force_;
  FILE* file_ = nullptr;
};

// Everything one run writes besides the parameter file, each under its
// final name only once it is complete.
struct Outputs {
  // An empty name means that output is not wanted, or was skipped because it exists.
  std::string picture, figure, data;
};

// Sets up a chain of writers for each output named, computes the rows once and feeds each row to
// all of them, then finishes the chains from the inside out.
void compute(const AtlasParameters& p, const Outputs& out, const AtlasOptions& o) {
  const atlas::AtlasDescription desc = atlasdescription(p);
  // By the rule in the help text, band 1 of 3 of 1024 rows runs from row 341 up to, not including,
  // row 682: 341 rows.
  const render::RowRange range = bandrange(o.shard, o.shards, p.height);
  const int rows = range.count;
  const Colours colours = atlaspalette(p.show, p.maxperiod, p.overlay);
  // The picture is deflated on the cells' threads, while they wait for rows.
  const int threads = threadcount(o.threads);

  // The files are declared before the writers that use their streams, so when an error unwinds
  // this function the writers are destroyed first.
  std::unique_ptr<OutFile> picturefile;
  std::unique_ptr<LaterFile> figurefile;
  std::unique_ptr<PngWriter> picture, raster;
  std::unique_ptr<Figure> figure;
  std::unique_ptr<Overlay> overlay;
  if (!out.picture.empty()) {
    picturefile = std::make_unique<OutFile>(out.picture, o.force);
    // The band is recorded whenever one was given, 0/1 included, so that --from can read it back.
    const TextChunks text = o.shardgiven ? bandchunks(atlaschunks(p), o.shard, o.shards) : atlaschunks(p);
    picture = std::make_unique<PngWriter>(picturefile->stream(), out.picture, p.width, rows, colours, text, threads);
    if (p.overlay) overlay = std::make_unique<Overlay>(desc);
  }
  if (!out.figure.empty()) {
    figurefile = std::make_unique<LaterFile>(out.figure, o.force);
    // The figure draws the lines itself; its picture is the plain one, and
    // says so.
    AtlasParameters plain = p;
    plain.overlay = false;
    FigureContent fs;
    fs.atlas = desc;
    fs.legend = atlaslegend(p.show, p.maxperiod);
    // The raster gets the same indices as the picture but never the overlay's, so its palette
    // leaves those entries out.
    fs.colours = atlaspalette(p.show, p.maxperiod, false);
    fs.title = std::string("zorpinex atlas: ") + atlasshowname(p.show);
    fs.description = atlastext(plain);
    figure = std::make_unique<Figure>(figurefile->stream(), out.figure, fs);
    // The PNG goes into the stream the figure hands out, so the figure has to exist first. run
    // lets a figure through only for a whole atlas, so rows is the full height here.
    raster = std::make_unique<PngWriter>(figure->raster(), out.figure, p.width, rows, fs.colours, atlaschunks(plain), threads);
  }

  std::unique_ptr<AtlasData> data;
  if (!out.data.empty()) data = std::make_unique<AtlasData>(out.data, o.force, desc);

  // indices holds the plain row, drawn a copy with the lines on it; the figure's raster must not
  // get the drawn one.
  std::vector<uint8_t> indices(size_t(p.width)), drawn(size_t(p.width));
  // Counted in the whole atlas, not in the band, because the overlay was built from the whole
  // description: a band from row 341 draws its first row as row 341.
  long row = range.top;
  // Takes one row of p.width cells at a time, from the top down; row is right only if no row is
  // missed or comes out of order.
  const atlas::CellPut put = [&](const atlas::Cell* cells) {
    for (int i = 0; i < p.width; ++i) indices[size_t(i)] = atlasindex(p.show, cells[i]);
    if (raster) raster->row(indices.data());
    if (picture) {
      if (overlay) {
        drawn = indices;
        overlay->draw(row, drawn.data());
        picture->row(drawn.data());
      } else {
        picture->row(indices.data());
      }
    }
    if (data) data->row(cells);
    ++row;
  };

  render::RenderSettings settings;
  settings.threads = threadcount(o.threads);
  // Shown only when standard error is a terminal. The cast comes before the product, since 1000000
  // x 1000000 cells do not fit an int.
  Progress progress(!o.quiet && ::isatty(2), Counting::cells, (long long)p.width * rows);
  const render::Outcome done = atlas::renderatlas(desc, settings, put, [&](long long n) { progress.add(n); },
                                                  render::kBandBytes, range);
  // Checked before any finish below, so an atlas that stopped early is not put under its final
  // name.
  if (done.status != render::Status::done)
    writefailed(std::string("cannot compute the atlas: ") + render::describe(done.status));
  progress.finish();
  if (picture) picture->finish();
  // The raster's PNG must be ended before the figure writes what follows it, and the figure before
  // its file is copied out.
  if (raster) {
    raster->finish();
    figure->finish();
  }
  // The picture's file goes first: figurefile opens an OutFile of its own in finish, and only one
  // temporary file at a time is looked after on a signal.
  if (picturefile) picturefile->finish();
  if (figurefile) figurefile->finish();
  if (data) data->finish();
}

// Settles parameters, names and clashes first and writes last, so that bad input leaves no file
// behind. The order matters: gather may set the band, which the name of the picture and the checks
// on bands depend on.
int run(int argc, char** argv) {
  AtlasOptions o;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::string err = parseatlasoptions(args, o); !err.empty()) badinput(err);
  // Before gather, so that help needs neither readable files nor an output.
  if (o.help) {
    std::fputs(atlashelptext(), stdout);
    return 0;
  }
  const AtlasParameters p = gather(o);

  // What is to be written, checked before anything is.
  Outputs out;
  if (!o.output.empty()) {
    if (extension(o.output) != ".png") badinput(o.output + ": unknown extension (-o writes .png)");
    bool numbered = false;
    if (std::string err = checkpattern(o.output, numbered); !err.empty()) badinput(o.output + ": " + err);
    // From here on the name with the band's number in it is the one compared, looked for and
    // written.
    out.picture = numbered ? framename(o.output, o.shard) : o.output;
  }
  if (!o.figure.empty()) {
    if (extension(o.figure) != ".svg") badinput(o.figure + ": unknown extension (--figure writes .svg)");
    out.figure = o.figure;
  }
  if (!o.data.empty()) {
    if (extension(o.data) != ".npz") badinput(o.data + ": unknown extension (--data writes .npz)");
    out.data = o.data;
  }
  if (out.picture.empty() && out.figure.empty() && out.data.empty() && o.writeparams.empty())
    badinput("no output file (-o FILE.png, --figure FILE.svg, --data FILE.npz or --write-params FILE; see "
             "zorpinex atlas --help)");
  if (o.shardgiven) {
    // One band of one is every row: a figure and arrays of it are whole.
    const bool whole = o.shards == 1;
    // Comes before the general test below, which would also catch this case but would blame a
    // --shard the user did not give.
    if ((!out.figure.empty() || !out.data.empty()) && !whole && o.bandfrom)
      badinput(o.from + " is band " + bandvalue(o.shard, o.shards) +
               " of an atlas; --figure and --data are of the whole one (--shard 0/1 makes it)");
    if ((!out.figure.empty() || !out.data.empty()) && !whole)
      badinput("--shard writes one band of the picture (-o); leave out --figure and --data");
    // Holds for --write-params alone too: a band without a picture is refused.
    if (out.picture.empty() && !whole) badinput("--shard writes one band of the picture; give -o FILE.png");
    // More bands than rows would leave some empty: band 0 of 3 of 2 rows would run from 0 to 0.
    if (o.shards > p.height)
      badinput("--shard " + std::to_string(o.shard) + "/" + std::to_string(o.shards) + ": more bands than the " +
               std::to_string(p.height) + " rows");
  }
  {
    // The three outputs have different extensions, so a clash involves the parameter file. Done
    // before existing files are dropped below, which would hide it.
    std::set<std::string> names;
    for (const std::string* n : {&out.picture, &out.figure, &out.data, &o.writeparams})
      if (!n->empty() && !names.insert(*n).second) badinput(*n + " is named for two outputs");
  }

  // Never replace a file unless told to; leave complete ones when told to.
  std::string writeparams = o.writeparams;
  // A cleared name drops out of all that follows. With --skip-existing, if a.png exists and a.npz
  // does not, only the arrays are written; if all exist, the run ends with status 0 and computes
  // nothing.
  for (std::string* n : {&out.picture, &out.figure, &out.data, &writeparams}) {
    if (n->empty() || o.force || !exists(*n)) continue;
    if (!o.skipexisting) badinput(*n + " exists (use --force to replace it, or --skip-existing to keep it)");
    n->clear();
  }
  std::set<std::string> folders;
  for (const std::string* n : {&writeparams, &out.picture, &out.figure, &out.data})
    if (!n->empty()) checkfolder(*n, folders);

  // Before the first write, so that an interrupted run can clean up its temporary file.
  installsignalcleanup();
  // Written before the long computation, so the parameters are kept even if that is stopped.
  if (!writeparams.empty()) {
    writetext(writeparams, o.force, atlastext(p));
  }
  if (!out.picture.empty() || !out.figure.empty() || !out.data.empty()) compute(p, out, o);
  return 0;
}

}  // namespace

int atlasmain(int argc, char** argv) { return runcommand("zorpinex atlas", run, argc, argv); }

}  // namespace zx::cli
