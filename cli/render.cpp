// SPDX-License-Identifier: MIT
#include "cli/render.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "cli/bandfile.h"
#include "cli/bands.h"
#include "cli/colours.h"
#include "cli/command.h"
#include "cli/failure.h"
#include "cli/options.h"
#include "cli/outfile.h"
#include "cli/paths.h"
#include "cli/picturepng.h"
#include "cli/pngfile.h"
#include "cli/progress.h"
#include "cli/textfile.h"
#include "cli/threadcount.h"
#include "cli/gifout.h"
#include "cli/inputfile.h"
#include "cli/leftovers.h"
#include "cli/quote.h"
#include "display/cycling.h"

namespace zx::cli {

namespace {

// The parameters from --params or --from, then the options over them.
Parameters gather(const Options& o) {
  Parameters p = defaultparameters();
  // Each source writes over the one before in p, so a picture's chunks win over a parameter file
  // and options over both.
  if (!o.params.empty()) {
    std::string text;
    if (std::string err = readparameterfile(o.params, text); !err.empty()) badinput(err);
    if (std::string err = readparametertext(p, text); !err.empty())
      badinput(printable(o.params) + ": " + tidied(err));
  }
  if (!o.from.empty()) {
    // What other programs add, "mode" among it, is passed over; each value
    // is its chunk's whole text.
    PngText png;
    const auto ours = [](std::string_view k) { return k != "mode" && isparametername(k); };
    if (std::string err = readpngparameters(o.from, ours, png); !err.empty()) badinput(err);
    const std::string from = printable(o.from);
    // A name that comes twice among the chunks is an error, whereas for the options below the last
    // one counts.
    ParameterReader chunks(p, ParameterReader::Repeats::refused);
    bool sized = false;
    for (const auto& [key, value] : png.text) {
      if (value.find('\n') != std::string::npos) badinput(from + ": " + key + ": a value of more than one line");
      if (std::string err = chunks.read(key, value); !err.empty()) badinput(from + ": " + tidied(err));
      sized = sized || key == "size";
    }
    if (png.text.empty()) badinput(from + " has no zorpinex parameters");
    // Without a size chunk the header's size is used, and it has to be bounded here since it did
    // not pass through the reader.
    if (!sized) {
      if (png.width > limits::kMaxSide || png.height > limits::kMaxSide)
        badinput(from + ": its size " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                 " is over the largest side of " + std::to_string(limits::kMaxSide));
      p.width = png.width;
      p.height = png.height;
    }
  }
  ParameterReader reader(p, ParameterReader::Repeats::lastcounts);
  for (const auto& [name, value] : o.set) reader.read(name, value);  // checked when parsed
  return p;
}

// The corrections of every frame, one line per name: the first frame that
// needed it, and how many more did.
void reportcorrections(const Parameters& base, const Sweep& sweep, const std::vector<int>& frames) {
  // There is one frame, or all frames have the same parameters, so the notes are said once without
  // a frame number.
  if (sweep.frames <= 1 || sweep.vary.empty()) {
    std::vector<std::string> notes;
    corrected(base, &notes);
    for (const auto& n : notes) say(n);
    return;
  }
  struct Seen {
    std::string first;
    int more = 0;
  };
  std::map<std::string, Seen> seen;
  std::vector<std::string> order;
  for (int k : frames) {
    std::vector<std::string> notes;
    corrected(frameparameters(base, sweep, k), &notes);
    for (const auto& n : notes) {
      // Notes are grouped by their first word, taken to be the parameter's name; without a space
      // the whole note is the key.
      const std::string name = n.substr(0, n.find(' '));
      auto [it, fresh] = seen.try_emplace(name);
      if (fresh) {
        it->second.first = "frame " + std::to_string(k) + ": " + n;
        // The map sorts by name; order keeps the names as they first came up.
        order.push_back(name);
      } else {
        ++it->second.more;
      }
    }
  }
  for (const auto& name : order) {
    const Seen& s = seen[name];
    // A name corrected in frames 4, 5 and 9 gives the note of frame 4 and "(and in 2 more
    // frames)".
    say(s.first + (s.more ? " (and in " + std::to_string(s.more) + " more frames)" : ""));
  }
}

// The picture, or (shards > 0) band shard of shards of its rows.
void writepng(const std::string& name, const Parameters& fp, bool force, bool keeptaken,
              const render::RenderSettings& bands, Progress& progress, int shard, int shards) {
  // The text starts from the whole picture's parameters even for a band; the PNG itself is only as
  // high as the band's rows.
  TextChunks text = picturechunks(fp);
  render::RowRange range;
  int rows = fp.height;
  if (shards > 0) {
    range = bandrange(shard, shards, fp.height);
    rows = range.count;
    text = bandchunks(std::move(text), shard, shards);
  }
  // out is declared before png, so png is destroyed first, while the stream it writes to still
  // exists.
  OutFile out(name, force);
  PngWriter png(out.stream(), name, fp.width, rows, cycledcolours(fp.palette, rotationafter(fp.cycle)), text,
                bands.threads);
  computerows(descriptionof(fp), bands, [&](const uint8_t* row) { png.row(row); },
             [&](long long n) { progress.add(n); }, range);
  // The PNG is ended before the file is, since its end chunk still has to go through out's stream.
  png.finish();
  if (keeptaken) out.finishunlesstaken();
  else out.finish();
}

// The names a run writes, as one file each: its folder as the system finds
// it (symbolic links followed) and the name in it.
// folders: each folder's real path, found once.
std::string filekey(const std::string& path, std::map<std::string, std::string>& folders) {
  // a.png gives the folder ".", /a.png gives "/" and out/a.png gives "out".
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  auto [it, fresh] = folders.try_emplace(dir);
  if (fresh) {
    // realpath allocates the result itself, hence the free; for a folder it cannot resolve, the
    // name as written stands in, and free accepts the null.
    char* real = ::realpath(dir.c_str(), nullptr);
    it->second = real ? real : dir;
    std::free(real);
  }
  return it->second + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

// A parameter file and a picture that would be one file: the same name
// however spelt, or (when it exists) the same file by a link.
void checkdistinct(const std::vector<std::string>& params, const std::vector<std::string>& pictures) {
  // Names are compared by real folder, which works before either file exists; device and inode
  // then catch links between files that do. Both maps keep the first picture for a key.
  std::map<std::string, std::string> folders;
  std::map<std::string, const std::string*> keys;
  std::map<std::pair<dev_t, ino_t>, const std::string*> files;
  for (const auto& n : pictures) {
    keys.emplace(filekey(n, folders), &n);
    struct stat st;
    if (::stat(n.c_str(), &st) == 0) files.emplace(std::make_pair(st.st_dev, st.st_ino), &n);
  }
  for (const auto& n : params) {
    const std::string* same = nullptr;
    if (auto it = keys.find(filekey(n, folders)); it != keys.end()) same = it->second;
    struct stat st;
    if (!same && ::stat(n.c_str(), &st) == 0)
      if (auto it = files.find({st.st_dev, st.st_ino}); it != files.end()) same = it->second;
    if (same) badinput("--write-params " + printable(n) + " and -o " + printable(*same) + " name one file");
  }
}

// The folder of a name as it is written ("" or "out/").
std::string folderof(const std::string& path) {
  // The slash stays, so that folder and name joined give the path again.
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Goes from checks to writing: options, parameters and names are settled and clashes refused
// first, then leftovers are removed, parameter files written and pictures computed. What follows
// each badinput counts on its not returning.
int run(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::string err = parseoptions(args, o); !err.empty()) badinput(err);
  if (o.help) {
    std::fputs(helptext(), stdout);
    return 0;
  }

  const Parameters base = gather(o);
  // base stays uncorrected, since the sweep is applied to it and the correction made for each
  // frame after that; fixed serves the checks and sizes that hold for the whole run.
  const Parameters fixed = corrected(base, nullptr);
  const std::vector<std::string> varynotes = boundvary(o.sweep);

  // What is to be written, checked before anything is.
  enum class Format { png, gif } format = Format::png;
  bool numbered = false;
  if (!o.output.empty()) {
    const std::string ext = extension(o.output);
    if (ext == ".png") format = Format::png;
    else if (ext == ".gif") format = Format::gif;
    else badinput(o.output + ": unknown extension (use .png or .gif)");
    if (std::string err = checkpattern(o.output, numbered); !err.empty()) badinput(o.output + ": " + err);
  } else if (o.writeparams.empty()) {
    badinput("no output file (-o FILE; see zorpinex render --help)");
  }
  if (format == Format::gif && (fixed.width > kGifMaxSide || fixed.height > kGifMaxSide))
    badinput("size " + valuetext(fixed, "size") + " is over the GIF limit of " + std::to_string(kGifMaxSide));
  const int frames = o.sweep.frames;
  // Several frames under one name without a number become one animation; a numbered name makes a
  // file of each.
  const bool animation = !o.output.empty() && !numbered && (frames > 1 || o.cycleanimation);
  if (o.cycleanimation && (format != Format::gif || numbered))
    badinput("--cycle-animation writes one animated GIF (-o FILE.gif)");
  if (o.cycleanimation && frames > 1) badinput("--cycle-animation makes the frames itself; leave out --frames");
  if (animation && format == Format::png)
    badinput(o.output + ": " + std::to_string(frames) +
             " frames need a frame number in the name, such as out-%04d.png");
  if (animation && o.shardgiven)
    badinput("--shard needs numbered files (-o out-%04d.png); one animated GIF cannot be split");
  if (o.delaygiven && !animation) badinput("--delay is for an animated GIF");
  // Frames whose parameters differ have a parameter file each.
  bool paramsnumbered = false;
  if (!o.writeparams.empty()) {
    if (std::string err = checkpattern(o.writeparams, paramsnumbered); !err.empty())
      badinput(o.writeparams + ": " + err);
    // Without varied parameters all frames share one set, and one unnumbered file holds it.
    if (frames > 1 && !o.sweep.vary.empty() && !paramsnumbered)
      badinput("--write-params " + o.writeparams + ": the " + std::to_string(frames) +
               " frames differ; a name with a frame number, such as params-%04d.txt, writes each one's");
  }
  // --shard on one picture: a band of its rows, which `zorpinex join` puts
  // together with the others into the picture.
  const bool banded = o.shardgiven && frames == 1 && !animation && !o.output.empty();
  const int shard = o.selection.shard, shards = o.selection.shards;
  if (banded && format == Format::gif)
    badinput("--shard on one picture writes a band of its rows, a PNG (-o band-%02d.png)");
  if (banded && shards > fixed.height)
    badinput("--shard " + bandvalue(shard, shards) + ": " + std::to_string(shards) + " bands of a picture of " +
             std::to_string(fixed.height) + " rows (at most one band a row)");

  Selection selection = o.selection;
  // The shard is spent on rows here; left in the selection, it could drop the one frame that every
  // band needs.
  if (banded) {
    selection.shard = 0;
    selection.shards = 1;
  }
  const std::vector<int> selected = selectedframes(frames, selection);
  struct Job {
    std::string name;
    std::vector<int> frames;
  };
  // %% is a percent sign in every name, numbered or not.
  std::vector<Job> jobs;
  if (!o.output.empty()) {
    if (animation) {
      if (!selected.empty()) jobs.push_back({framename(o.output, 0), selected});
    } else {
      // A band takes its shard as the number in the name, since all bands share one frame: shard 2
      // with band-%02d.png gives band-02.png.
      for (int k : selected) jobs.push_back({framename(o.output, banded ? shard : k), {k}});
    }
  }
  // The parameter files: one of the picture, or one for each frame.
  std::vector<Job> paramjobs;
  if (!o.writeparams.empty()) {
    if (paramsnumbered) {
      for (int k : selected) paramjobs.push_back({framename(o.writeparams, banded ? shard : k), {k}});
    } else {
      // Passed through framename even without a number, for the %% it may hold. Frame 0 stands for
      // all.
      paramjobs.push_back({framename(o.writeparams, 0), {0}});
    }
  }
  // Never replace a file unless told to; leave complete frames when told to.
  std::vector<Job> paramtodo;
  for (auto& j : paramjobs) {
    if (!o.force && exists(j.name)) {
      if (!o.skipexisting) badinput(j.name + " exists (use --force to replace it)");
      continue;
    }
    paramtodo.push_back(j);
  }
  std::vector<Job> todo;
  // Names that exist are found before anything is written, so a refusal here leaves no part of the
  // run behind.
  for (auto& j : jobs) {
    if (!o.force && exists(j.name)) {
      if (o.skipexisting) continue;
      badinput(j.name + " exists (use --force to replace it, or --skip-existing to keep it)");
    }
    todo.push_back(j);
  }
  // The full lists are compared, not what is left to do, so a clash is refused even when one of
  // the files is to be skipped.
  if (!paramjobs.empty() && !jobs.empty()) {
    std::vector<std::string> paramnames, picturenames;
    for (const auto& j : paramjobs) paramnames.push_back(j.name);
    for (const auto& j : jobs) picturenames.push_back(j.name);
    checkdistinct(paramnames, picturenames);
  }

  std::set<std::string> folders;
  for (const auto& j : paramtodo) checkfolder(j.name, folders);
  for (const auto& j : todo) checkfolder(j.name, folders);

  std::vector<int> rendered;
  for (const auto& j : todo) rendered.insert(rendered.end(), j.frames.begin(), j.frames.end());
  for (const auto& n : varynotes) say(n);
  // With no picture to compute, frame 0 stands in, so the corrections behind a parameter file are
  // still said.
  reportcorrections(base, o.sweep, rendered.empty() ? std::vector<int>{0} : rendered);
  // Rounded to the nearest ten, halves up: 25 becomes 30, 24 becomes 20.
  if (o.delaygiven && o.delayms % 10 != 0)
    say("delay " + std::to_string(o.delayms) + " ms is kept as " + std::to_string((o.delayms + 5) / 10 * 10) +
        " ms (GIF counts hundredths of a second)");

  // What runs that were killed while writing left in these folders, of the
  // names this run writes.
  std::set<std::string> written;
  for (const auto* list : {&jobs, &paramjobs})
    for (const auto& j : *list) written.insert(folderof(j.name));
  std::vector<std::string> removed;
  for (const auto& dir : written) {
    const auto ours = [&](std::string_view name, bool cut) {
      // The folder is put back in front because the patterns are matched as they were written.
      const std::string path = dir + std::string(name);
      return (!o.output.empty() && couldbeframename(o.output, path, cut)) ||
             (!o.writeparams.empty() && couldbeframename(o.writeparams, path, cut));
    };
    for (const auto& n : removeleftovers(dir, ours)) removed.push_back(dir + n);
  }
  if (!removed.empty()) say(leftoverline(removed));

  // Set up before the first output file is opened, so that a signal during the writing below finds
  // it in place.
  installsignalcleanup();
  // A parameter file holds the corrected values, the same ones its picture is computed from.
  for (const auto& j : paramtodo)
    writetext(j.name, o.force, parametertext(corrected(frameparameters(base, o.sweep, j.frames.front()), nullptr)),
              o.skipexisting);

  render::RenderSettings bands;
  bands.threads = threadcount(o.threads);
  // The cast comes before the product: 50000 x 50000 is 2500000000, past a 32-bit int.
  const long long perframe =
      (long long)fixed.width * (banded ? bandrange(shard, shards, fixed.height).count : fixed.height);
  long long total = 0;
  // A colour-cycling animation counts as one picture's pixels, however many frames come of it.
  for (const auto& j : todo) total += perframe * (long long)(o.cycleanimation ? 1 : j.frames.size());
  Progress progress(!o.quiet && ::isatty(2), Counting::frames, total, int(rendered.size()));
  int index = 0;
  for (const auto& j : todo) {
    // Another run of the same sweep (a duplicated task) may have done it
    // since.
    if (o.skipexisting && exists(j.name)) {
      // Takes out exactly what total counted for this job, or the percentage would stop short of
      // 100.
      progress.skipped(perframe * (long long)(o.cycleanimation ? 1 : j.frames.size()));
      continue;
    }
    if (format == Format::png) {
      const int k = j.frames.front();
      progress.frame(k, ++index);
      // Zero shards asks writepng for the whole picture.
      writepng(j.name, corrected(frameparameters(base, o.sweep, k), nullptr), o.force, o.skipexisting, bands,
               progress, shard, banded ? shards : 0);
    } else {
      GifJob g;
      g.name = j.name;
      g.force = o.force;
      g.keeptaken = o.skipexisting;
      g.animation = animation;
      g.cycleanimation = o.cycleanimation;
      g.delayms = o.delayms;
      // Each frame carries its own number and corrected parameters, so the job says nothing of the
      // sweep.
      for (int k : j.frames) g.frames.push_back({k, corrected(frameparameters(base, o.sweep, k), nullptr)});
      writegif(g, bands, progress, index);
    }
  }
  // Reached once the loop has gone through every job; an exception leaves the open line to the
  // destructor of progress.
  progress.finish();
  return 0;
}

}  // namespace

int rendermain(int argc, char** argv) { return runcommand("zorpinex render", run, argc, argv); }

}  // namespace zx::cli
