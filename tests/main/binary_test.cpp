// SPDX-License-Identifier: MIT
// The real binary, headless: start-up refusal, host errors, what goes where.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/runbinary.h"

namespace {

using zxtest::runZorpinex;

// Runs the built program as a child process and checks what it leaves behind: exit status, both
// output streams and, for the render paths, the saved picture. Status 1 is the refusal without a
// coprocessor, told on standard output; status 2 is a host error, told in one line on standard
// error. lines() counts newline characters, so a message that lacks its final newline counts as 0
// and fails the one-line checks.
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
  // The unnamed stream closes at the end of the statement, so the program finds the whole text.
  std::ofstream(dir + "/bad.psf") << "not a font";
  auto r = runZorpinex("", {"--font", dir + "/bad.psf"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines(r.err), 1);
}

TEST(BinaryTest, WithoutADisplayAWindowRunSaysSoInOneLine) {
  const std::string dir = zxtest::makeScratchDir();
  // env -u takes the variables from the child alone and leaves the test's own environment as it
  // was.
  const std::string cmd = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
                          ZX_BINARY + "' >out.txt 2>err.txt";
  const int st = std::system(cmd.c_str());
  // std::system returns a wait status, and WEXITSTATUS means something only after a normal exit.
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 2);
  EXPECT_EQ(zxtest::readFile(dir + "/out.txt"), "");
  const std::string err = zxtest::readFile(dir + "/err.txt");
  EXPECT_EQ(lines(err), 1) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
}

// The vector code may be named in the environment; a name that is none, or
// a path the processor lacks, is a host error; every path saves the same.
TEST(BinaryTest, TheRenderPathFromTheEnvironment) {
  std::ifstream in(std::string(ZX_SOURCE_DIR) + "/examples/default-picture.keys");
  const std::string keys((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file reads as an empty string here, not as an error.
  auto saved = [](const zxtest::RunResult& r) {
    std::ifstream f(r.dir + "/zorpin01.gif", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  const auto plain = runZorpinex(keys);
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Without this check, runs that saved nothing at all would compare equal below and pass.
  ASSERT_FALSE(saved(plain).empty());
  for (const char* name : {"scalar", "sse2"}) {
    // Set in the test's own environment for the child to inherit, and removed right after the run
    // so that later runs do not see it.
    setenv("ZORPINEX_RENDER_PATH", name, 1);
    const auto r = runZorpinex(keys);
    unsetenv("ZORPINEX_RENDER_PATH");
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(saved(r), saved(plain)) << name;
  }
  // AVX2 in capitals shows that case counts in these names. The last name ends in an escape
  // character, which must not reach the terminal raw when the message quotes it.
  for (const char* name : {"fastest", "AVX2", "avx2\x1b"}) {
    setenv("ZORPINEX_RENDER_PATH", name, 1);
    const auto r = runZorpinex("");
    unsetenv("ZORPINEX_RENDER_PATH");
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("ZORPINEX_RENDER_PATH"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  }
}

}  // namespace
