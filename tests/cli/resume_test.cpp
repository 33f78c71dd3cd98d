// SPDX-License-Identifier: MIT
// Runs that share a folder: two resumes of one sweep at once, what a run
// killed outright leaves and the next run removes, and the names a run
// writes (one rule for %, a parameter file and a picture never one file).
#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "cli/leftovers.h"
#include "cli/outfile.h"
#include "cli/failure.h"
#include "cli/sweep.h"
#include "clitest.h"

namespace {

using namespace clitest;
using zxtest::readFile;

// Opened in binary and truncated, so the file holds exactly these bytes, whatever it held before.
// The stream is a temporary, closed at the end of the statement, so the text is on disk for other
// processes once this returns.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// zorpinex ARGS, started `count` times at once in dir; each one's status
// and standard error.
std::vector<zxtest::RunResult> together(const std::string& dir, const std::vector<std::string>& args, int count) {
  // The logs go to a folder of their own, because the tests compare the full listing of dir.
  const std::string logs = zxtest::makeScratchDir();
  std::vector<pid_t> pids;
  for (int i = 0; i < count; ++i) {
    const std::string err = logs + "/" + std::to_string(i);
    const pid_t pid = fork();
    if (pid == 0) {
      // The child leaves through _exit, not exit, so that it neither runs the test program's exit
      // handlers nor writes out stdio buffers copied from the parent. A failed setup or exec shows
      // up as status 127.
      if (chdir(dir.c_str()) != 0 || !freopen(err.c_str(), "w", stderr)) _exit(127);
      std::vector<std::string> all = args;
      all.insert(all.begin(), ZX_BINARY);
      // The pointers are taken after the insert above, which may move the strings, and all lives
      // until execv replaces the process.
      std::vector<char*> argv;
      for (auto& s : all) argv.push_back(s.data());
      argv.push_back(nullptr);
      execv(ZX_BINARY, argv.data());
      _exit(127);
    }
    pids.push_back(pid);
  }
  // Waiting starts once all the children run; a wait inside the first loop would run them one
  // after another and they would never meet. Results are in the order of starting.
  std::vector<zxtest::RunResult> out;
  for (int i = 0; i < count; ++i) {
    int st = 0;
    waitpid(pids[size_t(i)], &st, 0);
    zxtest::RunResult r;
    // A run ended by a signal gets 128 plus its number, as in a shell: SIGKILL gives 137.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.err = readFile(logs + "/" + std::to_string(i));
    out.push_back(r);
  }
  return out;
}

// The names in dir that are temporary files of ours (.NAME.XXXXXX).
std::vector<std::string> temporaries(const std::string& dir) {
  // The dot is looked for seven places from the end, before the six marks: .a.png.Xy12ab has 13
  // characters and its dot at index 6. More than 8 characters means at least one for NAME. The
  // marks themselves are not checked, so this is looser than the rule for removal tested below.
  std::vector<std::string> out;
  for (const auto& n : entries(dir))
    if (n[0] == '.' && n.size() > 8 && n[n.size() - 7] == '.') out.push_back(n);
  return out;
}

// A file that cannot be examined has size -1, so one that vanishes between the listing and this
// call counts as too small, even when 0 bytes are asked for.
long sizeof_(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// Waits (up to two minutes) until dir holds a temporary file for `name`
// of at least `bytes`; its name, or "".
std::string awaittemporary(const std::string& dir, const std::string& name, long bytes) {
  // The steady clock keeps the limit right if the system time is changed meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& n : temporaries(dir))
      if (n.rfind("." + name + ".", 0) == 0 && sizeof_(dir + "/" + n) >= bytes) return n;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return "";
}

// One undisturbed run gives the expected names and bytes. Then two runs with --skip-existing start
// together in an empty folder, and the result must be the same as if one had done the work.
TEST(ResumeTest, TwoResumesOfOneSweepAtOnceBothFinishTheFolder) {
  // Many small frames, so that the two runs meet on the same frame often.
  const std::vector<std::string> sweep = {"--frames", "60", "--vary", "h=0.3:0.9", "--size", "48x32",
                                          "--threads", "1", "--quiet", "-o", "f%02d.png"};
  const std::string whole = zxtest::makeScratchDir();
  auto args = sweep;
  args.insert(args.begin(), "render");
  ASSERT_EQ(zxtest::runArgs(args, whole).status, 0);
  const auto expected = entries(whole);

  for (const std::string command : {"render", "tiles"}) {
    const std::string dir = zxtest::makeScratchDir();
    std::vector<std::string> run = command == "render" ? sweep
                                                       : std::vector<std::string>{"--depth", "4", "--threads", "1",
                                                                                  "--quiet", "-o", "pyr"};
    run.insert(run.begin(), command);
    run.push_back("--skip-existing");
    // Losing the race for a name is no failure and no news: both runs must end with 0 and an empty
    // standard error.
    for (const auto& r : together(dir, run, 2)) {
      EXPECT_EQ(r.status, 0) << command << ": " << r.err;
      EXPECT_EQ(r.err, "") << command;
    }
    if (command == "render") {
      EXPECT_EQ(entries(dir), expected);
      for (const auto& n : expected) EXPECT_EQ(readFile(dir + "/" + n), readFile(whole + "/" + n)) << n;
    } else {
      // Every tile of zoom 0 to 4, and nothing left half written.
      int st = 0;
      // Zoom z has 4^z tiles, so 1 + 4 + 16 + 64 + 256 = 341.
      EXPECT_EQ(shell("find '" + dir + "/pyr' -name '*.png' | wc -l", st), "341\n");
      EXPECT_EQ(shell("find '" + dir + "/pyr' -name '.*' | wc -l", st), "0\n");
    }
    // This looks at the top folder alone, which is why the tiles inside pyr needed the find for
    // dotted names.
    EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
  }
}

TEST(ResumeTest, AFileThatTakesTheNameMeanwhileIsKeptOnlyWhenAsked) {
  const std::string dir = zxtest::makeScratchDir();
  const std::string path = dir + "/a.txt";
  for (const bool keep : {true, false}) {
    // The second round would otherwise begin with the "theirs" of the first, and the name has to
    // be free when the OutFile is made.
    std::remove(path.c_str());
    zx::cli::OutFile out(path, false);
    std::fputs("ours", out.stream());
    write(path, "theirs");  // another run finished it first
    if (keep) {
      EXPECT_FALSE(out.finishunlesstaken());
    } else {
      try {
        out.finish();
        ADD_FAILURE() << "a taken name was not an error";
      } catch (const zx::cli::Failure& f) {
        EXPECT_EQ(f.message, "cannot write " + path + ": it exists now (use --force to replace it)");
      }
    }
    // Both endings keep the other run's text. out still exists here, so the listing shows that the
    // finishing call itself removed the temporary file, not the destructor.
    EXPECT_EQ(readFile(path), "theirs") << keep;
    EXPECT_EQ(entries(dir), std::vector<std::string>{"a.txt"}) << keep;
  }
  // A name still free is taken as ever.
  std::remove(path.c_str());
  zx::cli::OutFile out(path, false);
  std::fputs("ours", out.stream());
  EXPECT_TRUE(out.finishunlesstaken());
  // Read while out is still alive, so finishing must already have flushed the stream and put the
  // file under its name.
  EXPECT_EQ(readFile(path), "ours");
}

TEST(ResumeTest, TheNamesARunCouldWrite) {
  const struct {
    const char* pattern;
    const char* name;
    bool cut, could;
  } cases[] = {
      {"f%04d.png", "f0007.png", false, true},      {"f%04d.png", "f12345.png", false, true},
      {"f%04d.png", "f007.png", false, false},      {"f%04d.png", "f00123.png", false, false},
      {"f%d.png", "f0.png", false, true},           {"f%d.png", "f01.png", false, false},
      {"f%d.png", "f.png", false, false},           {"f%d.png", "fx.png", false, false},
      {"out/f%d.png", "out/f3.png", false, true},   {"out/f%d.png", "f3.png", false, false},
      {"c%%.png", "c%.png", false, true},           {"c%%.png", "c%%.png", false, false},
      {"a.png", "a.png", false, true},              {"a.png", "b.png", false, false},
      {"%d.png", "12.png", false, true},            {"f%02d.png", "f1", true, true},
      {"f%02d.png", "f01.p", true, true},           {"f%02d.png", "f01.q", true, false},
      {"a.png", "a.p", true, true},                 {"a.png", "a.p", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zx::cli::couldbeframename(c.pattern, c.name, c.cut), c.could) << c.pattern << " " << c.name;
}

TEST(ResumeTest, OnlyOurTemporaryFilesThatNoOneHoldsAreRemoved) {
  const std::string dir = zxtest::makeScratchDir();
  const std::vector<std::string> gone = {".a.png.Xy12ab", ".a.png.000000"};
  // Each of these misses being a removable .a.png.XXXXXX for one reason, so a check that is
  // dropped shows up as one missing name.
  const std::vector<std::string> kept = {
      ".b.png.Xy12ab",   // another name
      ".a.png.Xy12a",    // not six marks
      ".a.png.Xy-2ab",   // not letters and digits
      "a.png.Xy12ab",    // no dot in front
      ".a.png.held00",   // a live run's: locked
      ".a.png.link00",   // a symbolic link
      ".a.png.dir000",   // a folder
      ".a.png.new000",   // just made and empty: its run may not have locked it yet
  };
  for (const auto& n : gone) write(dir + "/" + n, "half a picture");
  for (const auto& n : kept) write(dir + "/" + n, "not ours to remove");
  // The loop above made plain files under these two names as well; they must go first, since
  // symlink and mkdir fail on a name that exists.
  std::remove((dir + "/.a.png.link00").c_str());
  // The link leads to a plain file with text in it, so code that followed it would take it for a
  // leftover.
  ASSERT_EQ(symlink(".b.png.Xy12ab", (dir + "/.a.png.link00").c_str()), 0);
  std::remove((dir + "/.a.png.dir000").c_str());
  ASSERT_EQ(mkdir((dir + "/.a.png.dir000").c_str(), 0777), 0);
  write(dir + "/.a.png.new000", "");
  // A flock lock belongs to the open file, not to the process, so a second open of the same file
  // meets it even within this one process. The descriptor stays open until the listing has been
  // checked.
  const int held = open((dir + "/.a.png.held00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  // The predicate is given the name without the leading dot and the marks. The order of removal
  // follows the folder's, hence the sort before comparing.
  auto removed = zx::cli::removeleftovers(dir, [](std::string_view n, bool) { return n == "a.png"; });
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{".a.png.000000", ".a.png.Xy12ab"}));
  auto left = kept;
  std::sort(left.begin(), left.end());
  EXPECT_EQ(entries(dir), left);
  close(held);

  // The line has a singular and a plural form, names the first three files and puts dots for the
  // rest; an empty list gives no line.
  EXPECT_EQ(zx::cli::leftoverline({".a.png.Xy12ab"}), "removed 1 file left by a run that was stopped (.a.png.Xy12ab)");
  EXPECT_EQ(zx::cli::leftoverline({"1", "2", "3", "4"}), "removed 4 files left by runs that were stopped (1, 2, 3, ...)");
  EXPECT_EQ(zx::cli::leftoverline({}), "");
}

TEST(ResumeTest, AKilledPosterLeavesItsFileForTheNextRunToRemoveButALiveOneKeepsIts) {
  const std::string dir = zxtest::makeScratchDir();
  // About 1.29 billion pixels keep the run busy long enough to be stopped midway.
  const std::vector<std::string> poster = {"render", "--size", "42520x30324", "--iterations", "64", "--threads", "2",
                                           "--quiet", "-o", "poster.png"};
  pid_t pid = startbinary(dir, poster);
  const std::string left = awaittemporary(dir, "poster.png", 256 * 1024);
  // SIGKILL cannot be caught, so the run has no chance to tidy up. Waiting for it afterwards makes
  // sure that it is gone, and its locks with it, before the next run looks.
  kill(pid, SIGKILL);
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_FALSE(left.empty()) << "the poster wrote nothing";
  ASSERT_EQ(temporaries(dir), std::vector<std::string>{left});

  // A live run writing the same name meanwhile: its file is not touched.
  std::vector<std::string> live = poster;
  live.back() = "live.png";
  pid = startbinary(dir, live);
  // Not empty: a file just made is left whoever holds it.
  const std::string held = awaittemporary(dir, "live.png", 1);
  ASSERT_FALSE(held.empty());

  // Giving live.png as the parameter file makes it a name this run writes, so the live run's
  // temporary file comes into question too. What keeps it is that its run still holds it.
  auto r = render(dir, {"--size", "8x8", "-o", "poster.png", "--write-params", "live.png"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "zorpinex render: removed 1 file left by a run that was stopped (" + left + ")\n");
  EXPECT_TRUE(zxtest::readIndexedPng(dir + "/poster.png").ok);
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{held});
  // SIGTERM, unlike SIGKILL, leaves the run time to remove its own file.
  kill(pid, SIGTERM);
  waitpid(pid, &st, 0);
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});

  // Nothing to remove: nothing said.
  r = render(dir, {"--size", "8x8", "--force", "-o", "poster.png"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(ResumeTest, SurprisesAreRefusedBeforeAnythingIsWritten) {
  const std::string dir = zxtest::makeScratchDir();
  write(dir + "/x.png", "mine");
  // Three ways for two spellings to reach one file: a symbolic link, a hard link and a linked
  // folder. Comparing the names as text would miss them all.
  ASSERT_EQ(symlink("x.png", (dir + "/link.png").c_str()), 0);
  ASSERT_EQ(link((dir + "/x.png").c_str(), (dir + "/hard.png").c_str()), 0);
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0777), 0);
  ASSERT_EQ(symlink("sub", (dir + "/alias").c_str()), 0);
  const std::vector<std::string> sweep = {"--frames", "3", "--vary", "h=0.1:0.9", "--size", "4x4"};
  // Puts the three-frame sweep in front of a case's own arguments.
  const auto with = [&](std::vector<std::string> a) {
    a.insert(a.begin(), sweep.begin(), sweep.end());
    return a;
  };
  expectbadinput("render", dir, {
      {{"--vary", "h=0.1:0.9", "-o", "a.png"}, "--vary needs --frames N, the frames it moves over"},
      {with({"--write-params", "p.txt", "-o", "f%d.png"}),
       "--write-params p.txt: the 3 frames differ; a name with a frame number, such as params-%04d.txt, writes "
       "each one's"},
      {with({"--write-params", "p.txt"}), "--write-params p.txt: the 3 frames differ"},
      {{"--write-params", "50%.txt"}, "50%.txt: a % in the file name must be %d, %0Nd (N from 1 to 9) or %%"},
      {{"--write-params", "n.png", "-o", "n.png"}, "--write-params n.png and -o n.png name one file"},
      {{"--write-params", "./n.png", "-o", "n.png"}, "--write-params ./n.png and -o n.png name one file"},
      {{"--write-params", "alias/n.png", "-o", "sub/n.png"}, "--write-params alias/n.png and -o sub/n.png name"},
      {{"--force", "--write-params", "link.png", "-o", "x.png"}, "--write-params link.png and -o x.png name one"},
      {{"--force", "--write-params", "hard.png", "-o", "x.png"}, "--write-params hard.png and -o x.png name one"},
      {with({"--write-params", "f%d.png", "-o", "f%d.png"}), "--write-params f0.png and -o f0.png name one file"},
  });
  // Holds even after the cases with --force, which would have been free to replace x.png.
  EXPECT_EQ(readFile(dir + "/x.png"), "mine");
}

TEST(ResumeTest, NamesAndTheSweepsParametersFollowOneRule) {
  const std::string dir = zxtest::makeScratchDir();
  // %% is a percent sign in a name with a frame number and in one without.
  auto r = render(dir, {"--size", "4x4", "-o", "c%%.png", "--write-params", "c%%.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // In s%%%d.png the first two signs make one percent sign and %d takes the frame number, giving
  // s%0.png and s%1.png.
  r = render(dir, {"--size", "4x4", "--frames", "2", "-o", "s%%%d.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(entries(dir), (std::vector<std::string>{"c%.png", "c%.txt", "s%0.png", "s%1.png"}));

  // Each frame's parameter file is the parameters its picture carries.
  const std::string sweepdir = zxtest::makeScratchDir();
  r = render(sweepdir, {"--frames", "3", "--vary", "h=0.1:0.9", "--size", "4x4", "-o", "f%d.png", "--write-params",
                        "p%d.txt", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (int k = 0; k < 3; ++k) {
    const std::string text = readFile(sweepdir + "/p" + std::to_string(k) + ".txt");
    zx::cli::Parameters p = zx::cli::defaultparameters();
    // An empty string means the text was read without complaint. Both sides are then printed by
    // parametertext, so layout cannot make them differ.
    ASSERT_EQ(zx::cli::readparametertext(p, text), "") << text;
    EXPECT_EQ(zx::cli::parametertext(p),
              zx::cli::parametertext(pngparameters(zxtest::readIndexedPng(sweepdir + "/f" + std::to_string(k) +
                                                                          ".png"))))
        << k;
  }
  // Three frames from 0.1 to 0.9 are 0.1, 0.5 and 0.9. The newlines around the text pin the whole
  // line.
  EXPECT_NE(readFile(sweepdir + "/p1.txt").find("\nh = 0.5\n"), std::string::npos);
}

// 1e999 and a 1 with 400 zeros become infinity, 1e-400 becomes 0. An infinite end is corrected
// once, before the sweep, and the message names --vary; the 0 is met when frame 2 reaches it, so
// the message names that frame.
TEST(ResumeTest, VaryNumbersPastADoublesRangeAreCorrectedAndSaid) {
  const struct {
    std::vector<std::string> vary;
    const char* says;  // the lines, in order
    const char* name;
    double last;  // the value in the last frame
  } cases[] = {
      {{"h=0.1:1e999"}, "zorpinex render: --vary: h inf is above 1; using 1\n", "h", 1},
      {{"xside=-1e999:2"}, "zorpinex render: --vary: xside -inf is not above 0; using 1\n", "xside", 2},
      {{"iterations=2:1" + std::string(400, '0')},
       "zorpinex render: --vary: iterations inf is above 2048; using 2048\n", "iterations", 2048},
      {{"cycle=0:1e999"}, "zorpinex render: --vary: cycle inf is above 2147483647; using 2147483647\n", "cycle",
       2147483647},
      {{"yside=1:1e-400"}, "zorpinex render: frame 2: yside 0 is not above 0; using 1\n", "yside", 1},
  };
  for (const auto& c : cases) {
    const std::string dir = zxtest::makeScratchDir();
    std::vector<std::string> args = {"--frames", "3", "--size", "4x4", "--quiet", "-o", "v%d.png"};
    for (const auto& v : c.vary) args.insert(args.end(), {"--vary", v});
    const auto r = render(dir, args);
    ASSERT_EQ(r.status, 0) << c.vary[0] << ": " << r.err;
    // The corrections are reported in spite of --quiet.
    EXPECT_EQ(r.err, c.says) << c.vary[0];
    const auto p = pngparameters(zxtest::readIndexedPng(dir + "/v2.png"));
    EXPECT_EQ(zx::cli::numericvalue(zx::cli::corrected(p, nullptr), c.name), c.last) << c.vary[0];
  }
}

// A PNG of the given header size that holds the parameter h and no picture
// worth the name: what --from reads, crafted.
std::string craftedpng(uint32_t width, uint32_t height) {
  // A PNG chunk is length, type, data and checksum. The length counts the data alone, the CRC
  // covers type and data, and both go out high byte first: 1000000 is 00 0F 42 40.
  const auto chunk = [](const std::string& type, const std::string& data) {
    std::string out;
    const uint32_t n = uint32_t(data.size());
    for (int s = 24; s >= 0; s -= 8) out += char(n >> s & 0xFF);
    const std::string body = type + data;
    out += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    for (int s = 24; s >= 0; s -= 8) out += char(crc >> s & 0xFF);
    return out;
  };
  std::string ihdr;
  for (uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) ihdr += char(v >> s & 0xFF);
  // The length is given because the zeros would end the string early. The bytes are depth 8 and
  // colour type 3 (a palette), then compression, filter and interlace 0.
  ihdr += std::string("\x08\x03\x00\x00\x00", 5);
  // The literal is split after \0 because "\00.6" would read the digit as part of the escape and
  // lose it.
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("tEXt", std::string("h\0" "0.6", 5)) +
         chunk("IDAT", "") + chunk("IEND", "");
}

TEST(ResumeTest, APictureOfHoursSaysSoAtOnce) {
  const std::string dir = zxtest::makeScratchDir();
  write(dir + "/huge.png", craftedpng(1000000, 1000000));
  int st = 0;
  // script runs the command on a terminal of its own, which the progress line needs to be seen
  // here, and its typescript goes to /dev/null. A million by a million pixels cannot be done in
  // six seconds, so timeout ends it.
  const std::string seen =
      shell("cd '" + dir + "' && timeout -s TERM 6 script -qec \"'" + ZX_BINARY +
                "' render --from huge.png --iterations 2048 --threads 1 -o out.png\" /dev/null 2>/dev/null",
            st);
  if (seen.empty() && WIFEXITED(st) && WEXITSTATUS(st) == 127) GTEST_SKIP() << "no script(1) to give a terminal";
  // The first line says nothing yet; a later one an estimate of an hour
  // or more (h:mm:ss).
  EXPECT_EQ(seen.rfind("\rframe 0 (1/1)", 0), 0u) << seen;
  EXPECT_TRUE(std::regex_search(seen, std::regex(" [0-9]+:[0-9][0-9]:[0-9][0-9] left"))) << seen;
  // Stopped, it leaves nothing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The run may still be tidying up when the shell returns, so its file gets up to ten seconds to
  // go. huge.png stays, hence more than 1.
  while (entries(dir).size() > 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(entries(dir), std::vector<std::string>{"huge.png"});
}

}  // namespace
