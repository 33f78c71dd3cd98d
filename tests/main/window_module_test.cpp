// SPDX-License-Identifier: MIT
// The window back end is a module loaded only for a window: what a
// headless run maps, where the module is looked for, and how a missing or
// broken one is reported.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/runbinary.h"

namespace {

struct Outcome {
  int status = -1;
  std::string err;
};

// program with args in dir, without a display; env is put before it.
Outcome run(const std::string& dir, const std::string& program, const std::string& args, const std::string& env = "") {
  const std::string cmd = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env +
                          " timeout 30 '" + program + "' " + args + " >out.txt 2>err.txt </dev/null";
  const int st = std::system(cmd.c_str());
  Outcome r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = zxtest::readFile(dir + "/err.txt");
  return r;
}

bool copy(const std::string& from, const std::string& to) {
  return std::system(("mkdir -p \"$(dirname '" + to + "')\" && cp '" + from + "' '" + to + "'").c_str()) == 0;
}

const std::string kNoDisplay = "zorpinex: no display to open a window on; run with --headless for a run without one\n";

TEST(WindowModule, HeadlessRunsAndVersionMapNoWindowLibraries) {
  const std::string dir = zxtest::makeScratchDir();
  std::ofstream(dir + "/empty.keys") << "";
  for (const std::string args : {"--version", "--headless --keys empty.keys", "render --help"}) {
    const Outcome r = run(dir, ZX_BINARY, args, "LD_DEBUG=libs");
    EXPECT_NE(r.err.find("libc.so"), std::string::npos) << "the loader's trace is missing: " << args;
    for (const char* lib : {"libSDL2", "libX11", "zorpinex-window"})
      EXPECT_EQ(r.err.find(lib), std::string::npos) << args << " loads " << lib;
  }
}

TEST(WindowModule, AWindowRunLoadsTheModuleAndLinksItWhole) {
  // SDL's display-less driver: the module is loaded, every symbol bound,
  // and the program gets as far as looking for a display.
  const std::string dir = zxtest::makeScratchDir();
  Outcome r = run(dir, ZX_BINARY, "", "SDL_VIDEODRIVER=dummy LD_DEBUG=libs");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("zorpinex-window.so"), std::string::npos);
  EXPECT_NE(r.err.find("libSDL2"), std::string::npos);
  r = run(dir, ZX_BINARY, "", "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.err, kNoDisplay);
}

// A display that cannot be opened is named, in the one line, and what the
// drivers tried say for themselves (libwayland's complaint about
// XDG_RUNTIME_DIR) never reaches standard error.
TEST(WindowModule, ADisplayThatCannotBeOpenedIsNamed) {
  const std::string dir = zxtest::makeScratchDir();
  const std::string hint = "; run with --headless for a run without one\n";
  const struct {
    const char* env;
    std::string err;
  } cases[] = {
      {"DISPLAY=:4917", "zorpinex: cannot open display :4917" + hint},
      {"DISPLAY=:4917 SDL_VIDEODRIVER=x11", "zorpinex: cannot open display :4917" + hint},
      {"WAYLAND_DISPLAY=zx-absent", "zorpinex: cannot open Wayland display zx-absent" + hint},
      {"DISPLAY=:4917 WAYLAND_DISPLAY=zx-absent",
       "zorpinex: cannot open display :4917 nor Wayland display zx-absent" + hint},
      {"DISPLAY=:4917 WAYLAND_DISPLAY=zx-absent SDL_VIDEODRIVER=wayland",
       "zorpinex: cannot open Wayland display zx-absent" + hint},
      {"SDL_VIDEODRIVER=kms", "zorpinex: cannot open a window with SDL_VIDEODRIVER=kms (kms not available)" + hint},
      // A control character in the name is shown, not obeyed.
      {"DISPLAY=\"$(printf ':4917\\033[2J')\"", "zorpinex: cannot open display :4917\\x1B[2J" + hint},
  };
  // libdbus, which the X and Wayland drivers bring up, keeps memory to the
  // end on purpose: a sanitizer build is not to count it.
  const std::string env = "-u XDG_RUNTIME_DIR ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
  for (const auto& c : cases) {
    const Outcome r = run(dir, ZX_BINARY, "", env + c.env);
    EXPECT_EQ(r.status, 2) << c.env;
    EXPECT_EQ(r.err, c.err) << c.env;
  }
}

TEST(WindowModule, AnInstalledProgramFindsItInLibZorpinexModules) {
  const std::string dir = zxtest::makeScratchDir();
  ASSERT_TRUE(copy(ZX_BINARY, dir + "/usr/bin/zorpinex"));
  ASSERT_TRUE(copy(ZX_WINDOW_MODULE, dir + "/usr/lib/zorpinex/modules/zorpinex-window.so"));
  Outcome r = run(dir, dir + "/usr/bin/zorpinex", "", "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, kNoDisplay);
  // and only there: a file beside an installed program is not its module.
  ASSERT_EQ(std::rename((dir + "/usr/lib/zorpinex/modules/zorpinex-window.so").c_str(),
                        (dir + "/usr/bin/zorpinex-window.so").c_str()),
            0);
  r = run(dir, dir + "/usr/bin/zorpinex", "", "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("zorpinex: cannot find the window module zorpinex-window.so in " + dir + "/usr/bin/../lib/", 0), 0u)
      << r.err;
}

// A build tree in a shared folder: the lib/zorpinex/modules beside the
// build folder is anyone's to make, and what is there is never even read.
TEST(WindowModule, ABuildTreeLoadsOnlyTheModuleBesideTheProgram) {
  const std::string dir = zxtest::makeScratchDir();
  ASSERT_TRUE(copy(ZX_BINARY, dir + "/build/zorpinex"));
  ASSERT_TRUE(copy(ZX_WINDOW_MODULE, dir + "/build/zorpinex-window.so"));
  std::system(("mkdir -p '" + dir + "/lib/zorpinex/modules'").c_str());
  std::ofstream(dir + "/lib/zorpinex/modules/zorpinex-window.so") << "planted\n";
  const Outcome r = run(dir, dir + "/build/zorpinex", "", "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, kNoDisplay);
}

TEST(WindowModule, AMissingOrBrokenModuleIsOneLineAndStatusTwo) {
  // Each case is made in a build tree (dir/build) by a shell command run
  // there, with $M the real module; what the program says then begins with
  // fragment and has word in it.
  const struct {
    const char* name;
    const char* setup;
    const char* fragment;
    const char* word;
  } cases[] = {
      {"missing", "true", "zorpinex: cannot find the window module zorpinex-window.so in ", "--headless"},
      {"not a shared object", "echo not a module >zorpinex-window.so", "zorpinex: cannot load the window module: ",
       "zorpinex-window.so"},
      {"empty", ": >zorpinex-window.so", "zorpinex: cannot load the window module: ", "zorpinex-window.so"},
      {"the first 1000 bytes", "head -c 1000 \"$M\" >zorpinex-window.so", "zorpinex: cannot load the window module: ",
       "is damaged"},
      {"the first 100000 bytes", "head -c 100000 \"$M\" >zorpinex-window.so",
       "zorpinex: cannot load the window module: ", "is damaged"},
      {"all but its last byte", "head -c -1 \"$M\" >zorpinex-window.so", "zorpinex: cannot load the window module: ",
       "is damaged"},
      // A named pipe would hold the loader until someone writes to it.
      {"a named pipe", "mkfifo zorpinex-window.so", "zorpinex: refusing the window module ", "not a regular file"},
      {"a folder", "mkdir zorpinex-window.so", "zorpinex: refusing the window module ", "not a regular file"},
      {"writable by all", "cp \"$M\" . && chmod 666 zorpinex-window.so", "zorpinex: refusing the window module ",
       "it may be written by others"},
      {"writable by its group", "cp \"$M\" . && chmod 664 zorpinex-window.so",
       "zorpinex: refusing the window module ", "it may be written by others"},
      {"in a folder all may write", "cp \"$M\" . && chmod 777 .", "zorpinex: refusing the window module ",
       "/build may be written by others"},
      {"below a folder all may write", "cp \"$M\" . && chmod 777 ..", "zorpinex: refusing the window module ",
       "may be written by others"},
      {"owned by another user", "cp \"$M\" . && chown 4242 zorpinex-window.so", "zorpinex: refusing the window module ",
       "it may be written by others"},
      {"through a link into a folder all may write",
       "mkdir ../open && chmod 777 ../open && cp \"$M\" ../open/ && ln -s ../open/zorpinex-window.so .",
       "zorpinex: refusing the window module ", "/open may be written by others"},
  };
  for (const auto& c : cases) {
    if (std::string(c.setup).find("chown") != std::string::npos && geteuid() != 0) continue;  // root's to do
    const std::string dir = zxtest::makeScratchDir();
    ASSERT_TRUE(copy(ZX_BINARY, dir + "/build/zorpinex"));
    const std::string setup = "cd '" + dir + "/build' && M='" + ZX_WINDOW_MODULE + "' && " + c.setup;
    ASSERT_EQ(std::system(setup.c_str()), 0) << c.name;
    for (const char* env : {"SDL_VIDEODRIVER=dummy", "DISPLAY=:99"}) {
      const Outcome r = run(dir, dir + "/build/zorpinex", "", env);
      EXPECT_EQ(r.status, 2) << c.name;
      EXPECT_EQ(r.err.rfind(c.fragment, 0), 0u) << c.name << ": " << r.err;
      EXPECT_NE(r.err.find(c.word), std::string::npos) << c.name << ": " << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    }
    std::system(("chmod 755 '" + dir + "' '" + dir + "/build'").c_str());
  }
  // A headless run does not need the module at all.
  const std::string dir = zxtest::makeScratchDir();
  ASSERT_TRUE(copy(ZX_BINARY, dir + "/zorpinex"));
  std::ofstream(dir + "/bye.keys") << "x x <Esc>";
  const Outcome r = run(dir, dir + "/zorpinex", "--headless --keys bye.keys");
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
