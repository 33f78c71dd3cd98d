// SPDX-License-Identifier: MIT
// The remembered window: its file format, where it lives, and writing it
// whole or not at all.
#include "host/sdl/windowstate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using host::WindowState;

// Takes a host::WindowState from text to disk: parsing and formatting, fitting it into a desktop
// area, finding its path from the environment, then saving and loading. Parsing and saving report
// failure as text, and an empty string means success, so the checks compare the message itself.
// The first tests work without touching the disk, while those on the WindowStateFile fixture each
// get a fresh folder under /tmp. The environment and the file-size limit belong to the whole
// process, so the tests that change them put them back for those that run later.
TEST(WindowState, RoundTripAndTolerance) {
  // The second case has a negative x, as a monitor left of the main one gives, so the sign has to
  // survive the text.
  for (const WindowState s :
       {WindowState{100, 80, 1080, 810, false}, WindowState{-1200, 0, 640, 480, true}}) {
    WindowState back;
    ASSERT_EQ(host::parseWindowState(host::formatWindowState(s), back), "");
    EXPECT_EQ(back, s);
  }
  WindowState s;
  // Comments, blanks, names of a later version, a size below the minimum.
  ASSERT_EQ(host::parseWindowState("# x\n\n  size = 100 50 \r\nposition=3 4\nlater = 1\n", s), "");
  // The size 100 50 is raised to the minimum on both axes, not refused. No fullscreen line was
  // given, so it stays false.
  EXPECT_EQ(s, (WindowState{3, 4, host::kMinWindowW, host::kMinWindowH, false}));
}

TEST(WindowState, CorruptFilesSayWhere) {
  // Lines are counted from 1, and a key that is absent altogether has no line to name. The twenty
  // nines exceed even 64 bits and must be refused, not wrapped into some small size.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"position = 1 2\nsize 640 480\n", "line 2: no '='"},
      {"position = 1 2\nsize = 640\n", "line 2: bad size"},
      {"position = 1 2\nsize = 640 480 7\n", "line 2: bad size"},
      {"position = 1 2\nsize = 0 480\n", "line 2: bad size"},
      {"position = 1 2\nsize = 640 99999999999999999999\n", "line 2: bad size"},
      {"position = a b\nsize = 640 480\n", "line 1: bad position"},
      {"position = 1 2\nsize = 640 480\nfullscreen = maybe\n", "line 3: fullscreen is yes or no"},
      {"= 3\n", "line 1: no name"},
      {"size = 640 480\n", "no position and size"},
      {"", "no position and size"},
      {"\x89PNG\r\n\x1a\n", "line 1: no '='"},
  };
  for (const auto& c : cases) {
    WindowState s{1, 2, 3, 4, true};
    EXPECT_EQ(host::parseWindowState(c.text, s), c.error) << c.text;
    // The fullscreen = maybe case has a good size ahead of its bad line: a parser that stored
    // fields as it read would leave 640 480 here in place of 3 4.
    EXPECT_EQ(s, (WindowState{1, 2, 3, 4, true})) << "untouched on error";
  }
}

// The frame (1 px borders, a 20 px title bar) fits the area as well as the
// contents; an axis that fits keeps its place, even partly off the area.
TEST(WindowState, ARememberedWindowFitsWithItsFrame) {
  const host::FrameSizes frame{1, 1, 20, 1};
  const host::DesktopArea desk{0, 0, 1920, 1080}, panelled{0, 30, 1920, 1050};
  // An axis that is too long shrinks to the area less the frame and moves to the area's edge: 1920
  // - 1 - 1 = 1918 wide, 1080 - 20 - 1 = 1059 high. Below the 30 px panel that is 1050 - 21 =
  // 1029, with y at 30. The fourth case feeds the third's result back in, so fitting twice shrinks
  // nothing further. In the last the area is smaller than the minimum size, and the minimum wins.
  const struct {
    WindowState in;
    host::DesktopArea area;
    WindowState out;
  } cases[] = {
      {{100, 50, 800, 600, false}, desk, {100, 50, 800, 600, false}},
      {{1500, 900, 800, 600, false}, desk, {1500, 900, 800, 600, false}},
      {{0, 0, 1920, 1080, false}, desk, {0, 0, 1918, 1059, false}},
      {{0, 0, 1918, 1059, false}, desk, {0, 0, 1918, 1059, false}},
      {{300, 200, 3000, 1000, true}, desk, {0, 200, 1918, 1000, true}},
      {{300, 200, 1000, 2000, false}, panelled, {300, 30, 1000, 1029, false}},
      {{10, 10, 400, 300, false}, {0, 0, 200, 100}, {0, 0, host::kMinWindowW, host::kMinWindowH, false}},
  };
  for (const auto& c : cases) {
    const WindowState got = host::fitFrame(c.in, c.area, frame);
    EXPECT_EQ(got, c.out) << host::formatWindowState(c.in) << "gives\n" << host::formatWindowState(got);
  }
  EXPECT_EQ(host::fitFrame({0, 0, 1920, 1080, false}, desk, {}), (WindowState{0, 0, 1920, 1080, false}));
}

TEST(WindowState, PathFromTheEnvironment) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copied now, because setenv and unsetenv may invalidate what getenv returned. Later the
  // pointers serve only to tell unset from empty.
  const std::string xdg = oldXdg ? oldXdg : "", home = oldHome ? oldHome : "";
  setenv("XDG_CONFIG_HOME", "/x/conf", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(host::windowStatePath(), "/x/conf/zorpinex/window");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored, as it must be
  EXPECT_EQ(host::windowStatePath(), "/home/u/.config/zorpinex/window");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(host::windowStatePath(), "/home/u/.config/zorpinex/window");
  // With neither variable there is no place to keep the file, and the path is empty.
  unsetenv("HOME");
  EXPECT_EQ(host::windowStatePath(), "");
  // Both variables are unset by now, so one that was unset at the start needs nothing done.
  if (oldXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  if (oldHome) setenv("HOME", home.c_str(), 1);
}

class WindowStateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/zx-winstate-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // Owner rights come back first, since a folder without them could not be emptied. The
    // error_code forms keep a failed clean-up from throwing.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  std::vector<std::string> names(const std::string& d) const {
    std::vector<std::string> n;
    // The iterator gives names in no set order, which does not matter while the tests expect a
    // single entry.
    for (const auto& e : std::filesystem::directory_iterator(d))
      n.push_back(e.path().filename().string());
    return n;
  }
  std::filesystem::path dir_;
};

TEST_F(WindowStateFile, SavedWholeAndReadBack) {
  const std::string folder = (dir_ / "conf" / "zorpinex").string();
  const std::string path = folder + "/window";
  std::string problem;
  EXPECT_FALSE(host::loadWindowState(path, problem));
  EXPECT_EQ(problem, "") << "no file yet is no problem";

  const WindowState s{10, 20, 800, 600, true};
  ASSERT_EQ(host::saveWindowState(path, s), "");  // makes the folders
  EXPECT_EQ(names(folder), std::vector<std::string>{"window"}) << "no temporary file left";
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(host::loadWindowState(path, problem), s);

  ASSERT_EQ(host::saveWindowState(path, WindowState{1, 2, 640, 480, false}), "");
  EXPECT_EQ(host::loadWindowState(path, problem), (WindowState{1, 2, 640, 480, false}));

  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // load.
  std::ofstream(path) << "position = 1 2\nsize = wide\n";
  EXPECT_FALSE(host::loadWindowState(path, problem));
  EXPECT_EQ(problem, path + ": line 2: bad size");
}

// A write that fails half way (here a file-size limit, which holds for
// root too) leaves the old file as it was and no temporary file behind.
TEST_F(WindowStateFile, AFailedSaveLeavesTheOldFile) {
  const std::string path = (dir_ / "window").string();
  ASSERT_EQ(host::saveWindowState(path, WindowState{1, 2, 640, 480, false}), "");
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the process may raise it again without privileges.
  small.rlim_cur = 20;
  // By default SIGXFSZ would kill the test program; when it is ignored, the write fails with EFBIG
  // instead.
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string err = host::saveWindowState(path, WindowState{5, 6, 800, 600, true});
  // Lifted before the first check, because the limit would also hold for other files this process
  // writes.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(err.find("File too large"), std::string::npos) << err;
  std::string problem;
  EXPECT_EQ(host::loadWindowState(path, problem), (WindowState{1, 2, 640, 480, false}));
  EXPECT_EQ(names(dir_.string()), std::vector<std::string>{"window"});
}

TEST_F(WindowStateFile, UnwritablePlacesAreOneLine) {
  std::ofstream((dir_ / "file").string()) << "x";
  // A folder that would have to be made where a file is.
  const std::string err = host::saveWindowState((dir_ / "file" / "zorpinex" / "window").string(),
                                                WindowState{1, 2, 640, 480, false});
  EXPECT_NE(err.find("Not a directory"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), std::string::npos);
  std::string problem;
  EXPECT_FALSE(host::loadWindowState(dir_.string(), problem));  // a folder, not a file
  EXPECT_EQ(problem, dir_.string() + ": not a regular file");
}

// A named pipe where the file belongs is passed over at once, as a corrupt
// file is; if the read does wait, the pipe is opened from this end to free it.
TEST_F(WindowStateFile, ANamedPipeIsNoFileAndHoldsNothing) {
  const std::string path = (dir_ / "window").string();
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // The load has its own thread, so that one stuck on the pipe can be noticed and freed.
  auto load = std::async(std::launch::async, [&path] {
    std::string problem;
    const bool got = host::loadWindowState(path, problem).has_value();
    return std::make_pair(got, problem);
  });
  if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // O_NONBLOCK makes this open fail at once if nobody is reading, so the rescue cannot hang
    // itself. Closing the end again gives the reader end of file, and load.get() below can return.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    ADD_FAILURE() << "reading the remembered window waited for a writer";
  }
  const auto [got, problem] = load.get();
  EXPECT_FALSE(got);
  EXPECT_EQ(problem, path + ": not a regular file");
}

}  // namespace
