// SPDX-License-Identifier: MIT
// The real binary, headless: start-up refusal, host errors, what goes where.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/runbinary.h"

namespace {

using zxtest::runZorpinex;

int lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(BinaryTest, WithoutCoprocessorTheRefusalIsAllThereIs) {
  auto r = runZorpinex("", {"--no-fpu"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Sorry; program won't run without floating point coprocessor :-(\n");
  EXPECT_EQ(r.err, "");
  r = runZorpinex("", {"--no-fpu", "g"});  // the switch changes nothing here
  EXPECT_EQ(r.status, 1);
}

TEST(BinaryTest, HostErrorsAreOneLineAndStatusTwo) {
  const struct {
    const char* script;
    std::vector<std::string> args;
    const char* fragment;
  } cases[] = {
      {"", {"--bogus"}, "unknown option --bogus"},
      {"ab<Nope>", {}, "unknown key name <Nope>"},
      {"", {"--font", "/nonexistent/font.psf.gz"}, "/nonexistent/font.psf.gz"},
      {"", {"--adapter", "ega"}, "unknown adapter"},
      {"", {"--console-color", "300"}, "--console-color"},
  };
  for (const auto& c : cases) {
    auto r = runZorpinex(c.script, c.args);
    EXPECT_EQ(r.status, 2) << c.fragment;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(c.fragment), std::string::npos) << r.err;
  }
}

TEST(BinaryTest, AnUnreadableFontFileIsAHostError) {
  const std::string dir = zxtest::makeScratchDir();
  std::ofstream(dir + "/bad.psf") << "not a font";
  auto r = runZorpinex("", {"--font", dir + "/bad.psf"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.err), 1);
}

TEST(BinaryTest, WithoutADisplayAWindowRunSaysSoInOneLine) {
  const std::string dir = zxtest::makeScratchDir();
  const std::string cmd = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
                          ZX_BINARY + "' >out.txt 2>err.txt";
  const int st = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 2);
  EXPECT_EQ(zxtest::readFile(dir + "/out.txt"), "");
  const std::string err = zxtest::readFile(dir + "/err.txt");
  EXPECT_EQ(lines(err), 1) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

}  // namespace
