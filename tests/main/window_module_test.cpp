// The window back end is a module loaded only for a window: what a
// headless run maps, where the module is looked for, and how a missing or
// broken one is reported.
#include <gtest/gtest.h>

#include <sys/wait.h>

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
                          " '" + program + "' " + args + " >out.txt 2>err.txt </dev/null";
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

TEST(WindowModule, AnInstalledProgramFindsItInLibZorpinexModules) {
  const std::string dir = zxtest::makeScratchDir();
  ASSERT_TRUE(copy(ZX_BINARY, dir + "/usr/bin/zorpinex"));
  ASSERT_TRUE(copy(ZX_WINDOW_MODULE, dir + "/usr/lib/zorpinex/modules/zorpinex-window.so"));
  const Outcome r = run(dir, dir + "/usr/bin/zorpinex", "", "SDL_VIDEODRIVER=dummy");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, kNoDisplay);
}

TEST(WindowModule, AMissingOrBrokenModuleIsOneLineAndStatusTwo) {
  const struct {
    const char* name;
    const char* module;  // what lies where the module belongs; null: nothing
    const char* fragment;
  } cases[] = {
      {"missing", nullptr, "zorpinex: cannot find the window module zorpinex-window.so in "},
      {"not a shared object", "not a module\n", "zorpinex: cannot load the window module: "},
      {"empty", "", "zorpinex: cannot load the window module: "},
  };
  for (const auto& c : cases) {
    const std::string dir = zxtest::makeScratchDir();
    ASSERT_TRUE(copy(ZX_BINARY, dir + "/bin/zorpinex"));
    if (c.module) std::ofstream(dir + "/bin/zorpinex-window.so") << c.module;
    for (const char* env : {"SDL_VIDEODRIVER=dummy", "DISPLAY=:99"}) {
      const Outcome r = run(dir, dir + "/bin/zorpinex", "", env);
      EXPECT_EQ(r.status, 2) << c.name;
      EXPECT_EQ(r.err.rfind(c.fragment, 0), 0u) << c.name << ": " << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    }
  }
  // A headless run does not need the module at all.
  const std::string dir = zxtest::makeScratchDir();
  ASSERT_TRUE(copy(ZX_BINARY, dir + "/zorpinex"));
  std::ofstream(dir + "/bye.keys") << "x x <Esc>";
  const Outcome r = run(dir, dir + "/zorpinex", "--headless --keys bye.keys");
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
