// SPDX-License-Identifier: MIT
// Saving where saving is hard: a read-only directory, all nine names taken,
// names held by links, unreadable files and directories, a disk that fills
// up. The program never replaces or follows a name it did not create, never
// says "Image saved" for a file that is not complete, and says what went
// wrong in the two message rows over the picture.
//
// Screenshots go down a pipe on descriptor 3, so they are taken also where
// the directory or the file-size limit refuses files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "soakkit.h"

namespace soak {
namespace {

const std::string kRow14Saved1 = "  Image saved as zorpin01.gif;  ";
const std::string kRow15Saved = "  Limit: 9 zorpin0X.gif files.  ";
const std::string kRow14Full = "  9  zorpin0X.gif files exist.  ";
const std::string kRow15Full = "  Rename some and try again.    ";
const std::string kRow15NoOpen = "  Couldn't open a save file.    ";
const std::string kRow15NoWrite = "  Couldn't write to save file.  ";
const std::string kBlank(32, ' ');

struct Messages {
  std::string row14, row15;
};

struct SaveRun {
  ChildResult r;
  std::vector<Png> shots;   // the first is the picture just before the Tab
  Messages shown;           // rows 14 and 15 of the first screen that has a message
};

// A small picture in mode letter (a: 320 x 200, b: 640 x 480), saved with Tab,
// a screenshot at every wait after it.
SaveRun saveIn(const std::string& dir, char mode, Child c = {},
               const std::function<void()>& beforeRun = [] {}) {
  std::string script = "x x ";
  script += mode;
  script += " a <Enter><Enter><Enter><Enter><Enter><Enter> 16<Enter> a a <snap /dev/fd/3> <Tab>";
  for (int i = 0; i < 4; ++i) script += " <snap /dev/fd/3> x";
  script += " <Esc>";
  spit(dir + "/keys.txt", script);
  chmod((dir + "/keys.txt").c_str(), 0644);
  beforeRun();
  c.cwd = dir;
  c.args = {"--headless", "--keys", dir + "/keys.txt"};
  c.captureFd3 = true;
  c.timeoutSeconds = 300;
  SaveRun s;
  s.r = run(c);
  s.shots = splitPngs(s.r.fd3);
  const int cell = mode == 'a' ? 8 : 16;
  for (size_t i = 1; i < s.shots.size(); ++i) {
    if (s.shots[i].width != s.shots[0].width) continue;  // back in text mode
    Messages m{readCells(s.shots[i], 5, 14, 32, cell), readCells(s.shots[i], 5, 15, 32, cell)};
    if (m.row15 != kBlank && m.row15.find('?') == std::string::npos) {
      s.shown = m;
      break;
    }
  }
  return s;
}

void expectEndedWell(const SaveRun& s) {
  EXPECT_FALSE(s.r.timedOut);
  EXPECT_EQ(s.r.status, 0) << s.r.err;
  EXPECT_EQ(s.r.err, "");
  EXPECT_GE(s.shots.size(), 2u);
}

struct FileState {
  std::string bytes;
  struct stat st;
};

FileState stateOf(const std::string& path) {
  FileState f;
  lstat(path.c_str(), &f.st);
  char target[4096];
  if (S_ISLNK(f.st.st_mode)) {
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    f.bytes = "-> " + std::string(target, n > 0 ? size_t(n) : 0);
  } else if (S_ISREG(f.st.st_mode)) {
    f.bytes = slurp(path);
  }
  return f;
}

void expectUnchanged(const FileState& before, const std::string& path) {
  const FileState now = stateOf(path);
  EXPECT_EQ(now.bytes, before.bytes) << path;
  EXPECT_EQ(now.st.st_mode, before.st.st_mode) << path;
  EXPECT_EQ(now.st.st_ino, before.st.st_ino) << path;
  EXPECT_EQ(now.st.st_mtim.tv_sec, before.st.st_mtim.tv_sec) << path;
  EXPECT_EQ(now.st.st_size, before.st.st_size) << path;
}

void ageFile(const std::string& path) {
  const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
  lutimes(path.c_str(), old);
}

TEST(SaveFaults, ReadOnlyDirectory) {
  // Root writes anywhere: as root the run drops to an unprivileged user.
  const bool asNobody = geteuid() == 0;
  if (asNobody && !canDropToNobody()) GTEST_SKIP() << "running as root and cannot drop to nobody";
  for (char mode : {'a', 'b'}) {
    const std::string dir = scratch();  // 0755: nobody may enter, not write
    Child c;
    c.asNobody = asNobody;
    SaveRun s = saveIn(dir, mode, c, [&] {
      if (!asNobody) chmod(dir.c_str(), 0555);
    });
    chmod(dir.c_str(), 0755);
    expectEndedWell(s);
    EXPECT_EQ(s.shown.row14, kBlank) << mode;
    EXPECT_EQ(s.shown.row15, kRow15NoOpen) << mode;
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"keys.txt"}) << mode;
    removeTree(dir);
  }
}

TEST(SaveFaults, AllNineNamesTaken) {
  const std::string dir = scratch();
  std::vector<FileState> before;
  for (int n = 1; n <= 9; ++n) {
    const std::string path = dir + "/zorpin0" + std::to_string(n) + ".gif";
    spit(path, "not a picture " + std::to_string(n));
    ageFile(path);
    before.push_back(stateOf(path));
  }
  SaveRun s = saveIn(dir, 'b');
  expectEndedWell(s);
  EXPECT_EQ(s.shown.row14, kRow14Full);
  EXPECT_EQ(s.shown.row15, kRow15Full);
  for (int n = 1; n <= 9; ++n) expectUnchanged(before[size_t(n - 1)], dir + "/zorpin0" + std::to_string(n) + ".gif");
  EXPECT_EQ(listDir(dir).size(), 10u);  // the nine and the script
  removeTree(dir);
}

// Names held by something the program did not create: each is skipped, the
// thing and whatever a link points at stay as they were, the first free
// name is written.
TEST(SaveFaults, NamesHeldByLinksFilesAndDirectories) {
  const bool asNobody = geteuid() == 0 && canDropToNobody();
  struct Case {
    const char* name;
    std::function<void(const std::string& dir, const std::string& outside)> setup;
    const char* saved;
  };
  const Case cases[] = {
      {"link to a file elsewhere",
       [](const std::string& d, const std::string& o) {
         symlink((o + "/precious.gif").c_str(), (d + "/zorpin01.gif").c_str());
       },
       "zorpin02.gif"},
      {"link to a missing file elsewhere",
       [](const std::string& d, const std::string& o) {
         symlink((o + "/missing.gif").c_str(), (d + "/zorpin01.gif").c_str());
       },
       "zorpin02.gif"},
      {"link to a missing name beside it",
       [](const std::string& d, const std::string&) { symlink("zorpin05.gif", (d + "/zorpin01.gif").c_str()); },
       "zorpin02.gif"},
      {"unreadable file",
       [](const std::string& d, const std::string&) {
         spit(d + "/zorpin01.gif", "someone else's");
         chmod((d + "/zorpin01.gif").c_str(), 0);
       },
       "zorpin02.gif"},
      {"directory, link to a directory, gap",
       [](const std::string& d, const std::string& o) {
         mkdir((d + "/zorpin01.gif").c_str(), 0755);
         symlink(o.c_str(), (d + "/zorpin02.gif").c_str());
         spit(d + "/zorpin04.gif", "mine");
       },
       "zorpin03.gif"},
  };
  for (const Case& k : cases) {
    const std::string dir = scratch(), outside = scratch();
    chmod(dir.c_str(), 0777);
    spit(outside + "/precious.gif", "precious bytes");
    k.setup(dir, outside);
    std::map<std::string, FileState> before;
    for (const std::string& n : listDir(dir)) {
      ageFile(dir + "/" + n);
      before[n] = stateOf(dir + "/" + n);
    }
    before["precious.gif"] = stateOf(outside + "/precious.gif");
    Child c;
    c.asNobody = asNobody;
    SaveRun s = saveIn(dir, 'b', c);
    expectEndedWell(s);
    EXPECT_EQ(s.shown.row14, "  Image saved as " + std::string(k.saved) + ";  ") << k.name;
    EXPECT_EQ(s.shown.row15, kRow15Saved) << k.name;
    for (const auto& [n, st] : before)
      if (n != "keys.txt") expectUnchanged(st, (n == "precious.gif" ? outside : dir) + "/" + n);
    EXPECT_EQ(listDir(outside), std::vector<std::string>{"precious.gif"}) << k.name;
    std::vector<std::string> expected = {"keys.txt", k.saved};
    for (const auto& [n, st] : before)
      if (n != "precious.gif") expected.push_back(n);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listDir(dir), expected) << k.name;
    ASSERT_FALSE(s.shots.empty());
    std::string why;
    EXPECT_TRUE(gifShowsSnap(readGif(dir + "/" + k.saved), s.shots[0], &why)) << k.name << ": " << why;
    chmod(dir.c_str(), 0755);
    removeTree(dir);
    removeTree(outside);
  }
}

// A disk that refuses further bytes: every limit, from nothing at all to the
// middle of the raster, is a failed write, never a saved image; what was
// written stays (it takes its number), and the next save goes on from there.
TEST(SaveFaults, DiskRefusesFurtherWrites) {
  for (long limit : {0L, 13L, 800L, 792L + 11L, 5000L, 30000L}) {
    const std::string dir = scratch();
    Child c;
    c.fileSizeLimit = limit;
    SaveRun s = saveIn(dir, 'b', c);
    expectEndedWell(s);
    EXPECT_EQ(s.shown.row14, kBlank) << limit;
    EXPECT_EQ(s.shown.row15, kRow15NoWrite) << limit;
    struct stat st;
    ASSERT_EQ(lstat((dir + "/zorpin01.gif").c_str(), &st), 0) << limit;
    EXPECT_LE(st.st_size, limit);
    EXPECT_FALSE(readGif(dir + "/zorpin01.gif").ok) << limit << ": a short file must not decode";
    removeTree(dir);
  }
}

// The limit is above the file's size: the same run saves, as a check that
// the limits above were what made those saves fail.
TEST(SaveFaults, ALimitAboveTheFileChangesNothing) {
  const std::string dir = scratch();
  Child c;
  c.fileSizeLimit = 10 * 1024 * 1024;
  SaveRun s = saveIn(dir, 'b', c);
  expectEndedWell(s);
  EXPECT_EQ(s.shown.row14, kRow14Saved1);
  EXPECT_EQ(s.shown.row15, kRow15Saved);
  ASSERT_FALSE(s.shots.empty());
  std::string why;
  EXPECT_TRUE(gifShowsSnap(readGif(dir + "/zorpin01.gif"), s.shots[0], &why)) << why;
  removeTree(dir);
}

}  // namespace
}  // namespace soak

namespace soak {
namespace {

// A shell's `ulimit -f` leaves SIGXFSZ at its default, which would kill the
// process at the first byte past the limit: the save must still end as a
// failed write, with the message, and the run go on.
TEST(SaveFaults, AShellsFileSizeLimitIsAFailedWriteNotADeath) {
  const std::string dir = scratch();
  Child c;
  c.fileSizeLimit = 5000;
  c.xfszDefault = true;
  SaveRun s = saveIn(dir, 'b', c);
  expectEndedWell(s);
  EXPECT_EQ(s.shown.row14, kBlank);
  EXPECT_EQ(s.shown.row15, kRow15NoWrite);
  removeTree(dir);
}

// SIGTERM, SIGINT or SIGHUP while the GIF is half written (the process held
// at its 40th write into the file, the signal sent, then let go): the save
// is finished, the run ends as a quit from the menus does, and the file
// decodes to the picture.
TEST(SaveFaults, AStopSignalInTheMiddleOfASaveEndsTheRunAfterTheSave) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string dir = scratch();
    Child c;
    c.faultShim = true;
    c.env = {"ZX_HOLD_AT_GIF_WRITE=40"};
    c.signalWhenStopped = sig;
    SaveRun s = saveIn(dir, 'b', c);
    EXPECT_EQ(s.r.stops, 1) << sig << ": the save was not held half way";
    EXPECT_FALSE(s.r.timedOut);
    EXPECT_EQ(s.r.status, 0) << sig << ": " << s.r.err;
    EXPECT_EQ(s.r.err, "") << sig;
    EXPECT_NE(s.r.out.find("Thank you for using this program."), std::string::npos) << sig;
    EXPECT_EQ(listDir(dir), (std::vector<std::string>{"keys.txt", "zorpin01.gif"})) << sig;
    ASSERT_FALSE(s.shots.empty());
    std::string why;
    EXPECT_TRUE(gifShowsSnap(readGif(dir + "/zorpin01.gif"), s.shots[0], &why)) << sig << ": " << why;
    removeTree(dir);
  }
}

// Another process creates the chosen name between the look and the create:
// that name is passed over like any taken one, and the file left as it is.
TEST(SaveFaults, ANameTakenJustBeforeTheCreateIsPassedOver) {
  const struct {
    int present;  // zorpin01.gif ... present before the run
    int planted;  // names created just before the program's create
    std::string row14, row15;
  } cases[] = {
      {0, 2, "  Image saved as zorpin03.gif;  ", kRow15Saved},
      {8, 1, kRow14Full, kRow15Full},
  };
  for (const auto& k : cases) {
    const std::string dir = scratch();
    for (int n = 1; n <= k.present; ++n) spit(dir + "/zorpin0" + std::to_string(n) + ".gif", "mine");
    Child c;
    c.faultShim = true;
    c.env = {"ZX_PLANT_GIF=" + std::to_string(k.planted)};
    SaveRun s = saveIn(dir, 'b', c);
    expectEndedWell(s);
    EXPECT_EQ(s.shown.row14, k.row14) << k.present;
    EXPECT_EQ(s.shown.row15, k.row15) << k.present;
    for (int n = k.present + 1; n <= k.present + k.planted; ++n)
      EXPECT_EQ(slurp(dir + "/zorpin0" + std::to_string(n) + ".gif"), "planted\n") << n;
    if (k.present + k.planted < 9) {
      const std::string saved = dir + "/zorpin0" + std::to_string(k.present + k.planted + 1) + ".gif";
      ASSERT_FALSE(s.shots.empty());
      std::string why;
      EXPECT_TRUE(gifShowsSnap(readGif(saved), s.shots[0], &why)) << why;
    }
    removeTree(dir);
  }
}

}  // namespace
}  // namespace soak
