// SPDX-License-Identifier: MIT
// Bad host input: one clear line on standard error naming the problem,
// status 2, and nothing written anywhere (not even the tone log asked for).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cctype>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "pc/font.h"
#include "soakkit.h"

namespace soak {
namespace {

std::string gunzip(const std::string& path) {
  std::string out;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return out;
  char buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  gzclose(f);
  return out;
}

std::string gzip(const std::string& bytes, const std::string& path) {
  gzFile f = gzopen(path.c_str(), "wb");
  gzwrite(f, bytes.data(), unsigned(bytes.size()));
  gzclose(f);
  return path;
}

TEST(HostInput, BadSettingsAreOneLineStatusTwoAndNothingWritten) {
  const std::string fonts = scratch();
  const std::string psf = gunzip(pc::defaultFont16Path());
  ASSERT_GT(psf.size(), 4096u) << "the console font is needed to make broken copies of it";
  spit(fonts + "/half.psf", psf.substr(0, psf.size() / 2));
  spit(fonts + "/header.psf", psf.substr(0, 4));
  spit(fonts + "/empty.psf", "");
  spit(fonts + "/text.psf", "this is not a font at all\n");
  gzip(psf.substr(0, 600), fonts + "/short.psf.gz");
  spit(fonts + "/cut.psf.gz", slurp(fonts + "/short.psf.gz").substr(0, 40));
  // The whole font, its compressed stream cut short: before the check sum,
  // and in the middle of the glyph table's end.
  const std::string whole = slurp(gzip(psf, fonts + "/whole.psf.gz"));
  spit(fonts + "/nosum.psf.gz", whole.substr(0, whole.size() - 8));
  spit(fonts + "/trunc.psf.gz", whole.substr(0, whole.size() - 200));
  ASSERT_EQ(mkfifo((fonts + "/fifo").c_str(), 0644), 0);
  spit(fonts + "/big.keys", "x x <Esc>" + std::string(host::kMaxScriptBytes, ' '));
  spit(fonts + "/taken.png", "someone's picture");
  ASSERT_EQ(symlink((fonts + "/elsewhere.png").c_str(), (fonts + "/link.png").c_str()), 0);
  const std::string good = "x x <Esc>";
  struct Case {
    std::string script;
    std::vector<std::string> args;
    std::string named;  // the line must name this
  };
  const std::vector<Case> cases = {
      {good, {"--font", "/nonexistent/font.psf"}, "/nonexistent/font.psf"},
      {good, {"--font8", "/nonexistent/font8.psf.gz"}, "/nonexistent/font8.psf.gz"},
      {good, {"--font", fonts + "/half.psf"}, fonts + "/half.psf"},
      {good, {"--font", fonts + "/header.psf"}, fonts + "/header.psf"},
      {good, {"--font", fonts + "/empty.psf"}, fonts + "/empty.psf"},
      {good, {"--font", fonts + "/text.psf"}, fonts + "/text.psf"},
      {good, {"--font", fonts + "/short.psf.gz"}, fonts + "/short.psf.gz"},
      {good, {"--font8", fonts + "/short.psf.gz"}, fonts + "/short.psf.gz"},
      {good, {"--font", fonts + "/cut.psf.gz"}, fonts + "/cut.psf.gz"},
      {good, {"--font", fonts}, fonts},
      {good, {"--adapter", "cga"}, "cga"},
      {good, {"--adapter", ""}, "adapter"},
      {"x x <Nope> <Esc>", {}, "<Nope>"},
      {"x x <S-Q> <Esc>", {}, "<S-Q>"},
      {"x x <Esc", {}, "'<'"},
      {"x x\n<Enter\n<Esc>", {}, "line 2"},
      {"x x <poll 0> x", {}, "<poll"},
      {"x x <snap> x", {}, "<snap"},
      {"x x <key 0x10000>", {}, "<key"},
      {std::string("x \xe9 x"), {}, "233"},
      {good, {"--font", fonts + "/nosum.psf.gz"}, fonts + "/nosum.psf.gz"},
      {good, {"--font", fonts + "/trunc.psf.gz"}, fonts + "/trunc.psf.gz"},
      {good, {"--font", fonts + "/fifo"}, fonts + "/fifo"},
      {good, {"--keys", "/dev/zero"}, "/dev/zero"},
      {good, {"--keys", fonts}, "directory"},
      {good, {"--keys", fonts + "/big.keys"}, "16 MiB"},
      {good, {"--threads", " 5"}, "--threads"},
      {good, {"--threads", "+5"}, "--threads"},
      {good, {"--console-color", "0x"}, "--console-color"},
      {good, {"--adapter", "\x1b[2J\x1b[31mred\r"}, "'\\x1B[2J\\x1B[31mred\\x0D'"},
      {good, {"--bogus\x07"}, "--bogus\\x07"},
      // Snaps never replace a file or write through a link: refused before
      // any key is fed, and the file stays as it was.
      {"x x <snap " + fonts + "/taken.png> <Esc>", {}, fonts + "/taken.png"},
      {"x x <snap " + fonts + "/link.png> <Esc>", {}, fonts + "/link.png"},
      {"x <snap a.png> x <snap a.png> <Esc>", {}, "twice"},
  };
  for (const Case& k : cases) {
    const std::string dir = scratch();
    spit(dir + "/keys.txt", k.script);
    Child c;
    c.cwd = dir;
    c.args = {"--headless", "--keys", "keys.txt", "--log", "tones.log"};
    c.args.insert(c.args.end(), k.args.begin(), k.args.end());
    c.timeoutSeconds = 120;
    const ChildResult r = run(c);
    const std::string what = k.named + " (" + k.script + ")";
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
    EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(), [](char ch) { return std::iscntrl(uint8_t(ch)); }), 1)
        << what << ": control characters reach the terminal";
    EXPECT_EQ(r.err.rfind("zorpinex: ", 0), 0u) << what << ": " << r.err;
    EXPECT_NE(r.err.find(k.named), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"keys.txt"}) << what;
    removeTree(dir);
  }
  EXPECT_EQ(slurp(fonts + "/taken.png"), "someone's picture");
  EXPECT_FALSE(access((fonts + "/elsewhere.png").c_str(), F_OK) == 0) << "a snap went through a link";
  removeTree(fonts);
}

// The same in the program's own options: a missing key script.
TEST(HostInput, MissingKeyScript) {
  const std::string dir = scratch();
  Child c;
  c.cwd = dir;
  c.args = {"--headless", "--keys", "absent.keys"};
  const ChildResult r = run(c);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("absent.keys"), std::string::npos) << r.err;
  EXPECT_TRUE(listDir(dir).empty());
  removeTree(dir);
}

// A named pipe as the key script, nobody writing to it: start-up does not
// wait for a writer; the script is empty and the run ends at the first key.
TEST(HostInput, ANamedPipeWithoutWriterIsAnEmptyScript) {
  const std::string dir = scratch();
  ASSERT_EQ(mkfifo((dir + "/keys").c_str(), 0644), 0);
  Child c;
  c.cwd = dir;
  c.args = {"--headless", "--keys", "keys"};
  c.timeoutSeconds = 30;
  const ChildResult r = run(c);
  EXPECT_FALSE(r.timedOut) << "start-up waited for a writer";
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "zorpinex: key script ended\n");
  removeTree(dir);
}

// A long script is kept two bytes a key: one of 15 MiB (keys the program
// never reads, after a quit) costs a few times its size above the same run
// without them, where it once cost 60 times (970 MB).
TEST(HostInput, ALongScriptIsReadCompactly) {
#if defined(__SANITIZE_THREAD__)
  const double sanitizer = 6;  // shadow memory and allocator of the sanitizer
#elif defined(__SANITIZE_ADDRESS__)
  const double sanitizer = 2.5;
#else
  const double sanitizer = 1;
#endif
  const size_t extra = size_t(15) << 20;
  long rss[2];
  for (int longer : {0, 1}) {
    const std::string dir = scratch();
    spit(dir + "/keys", "x x <Esc>" + std::string(longer ? extra : 0, 'a'));
    Child c;
    c.cwd = dir;
    c.args = {"--headless", "--keys", "keys"};
    const ChildResult r = run(c);
    EXPECT_EQ(r.status, 0) << r.err;
    rss[longer] = r.maxRssKb;
    removeTree(dir);
  }
  EXPECT_LT(double(rss[1] - rss[0]) * 1024, 4 * sanitizer * double(extra))
      << "peak resident set " << rss[1] << " kB against " << rss[0] << " kB";
}

// Descriptors 0-2 closed at start: the files the run opens must not take
// their places (the text screen, or an error, would go into the tone log).
TEST(HostInput, ClosedStandardDescriptorsDoNotLeakIntoFiles) {
  for (int closed : {1, 2}) {
    const std::string dir = scratch();
    spit(dir + "/keys", closed == 1 ? "x x <Esc>" : "x x");
    Child c;
    c.cwd = dir;
    c.args = {"--headless", "--keys", "keys", "--log", "tones.log"};
    if (closed == 1) c.stdoutTo = Child::Out::Closed;
    else c.stderrClosed = true;
    const ChildResult r = run(c);
    EXPECT_EQ(r.status, closed == 1 ? 0 : 3) << closed;
    const std::string log = slurp(dir + "/tones.log");
    size_t at = 0;
    while (at < log.size()) {
      const size_t nl = log.find('\n', at);
      const std::string line = log.substr(at, nl - at);
      const size_t sp = line.find(' ');
      const std::string what = sp == std::string::npos ? "" : line.substr(sp + 1);
      EXPECT_TRUE(what == "beep" || what == "nosound" || what.rfind("sound ", 0) == 0)
          << "descriptor " << closed << " closed: the tone log holds \"" << line << "\"";
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
    removeTree(dir);
  }
}

// Standard output that refuses the text screen (a full disk, a pipe whose
// reader is gone): one line on standard error and status 1, not a silent
// status 0 nor a death by SIGPIPE.
TEST(HostInput, AFailedWriteToStandardOutputIsReported) {
  const struct {
    Child::Out to;
    const char* reason;
  } cases[] = {{Child::Out::Full, "No space left on device"}, {Child::Out::BrokenPipe, "Broken pipe"}};
  for (const auto& k : cases) {
    const std::string dir = scratch();
    spit(dir + "/keys", "x x <Esc>");
    Child c;
    c.cwd = dir;
    c.args = {"--headless", "--keys", "keys"};
    c.stdoutTo = k.to;
    const ChildResult r = run(c);
    EXPECT_EQ(r.status, 1) << k.reason;
    EXPECT_EQ(r.err, std::string("zorpinex: cannot write to standard output: ") + k.reason + "\n");
    removeTree(dir);
  }
}

// A snap that cannot be written is our one line with the reason; libpng
// says nothing of its own.
TEST(HostInput, AFailedSnapIsOneLineWithTheReason) {
  const std::string dir = scratch();
  spit(dir + "/keys", "<snap /dev/fd/1> x x <Esc>");
  Child c;
  c.cwd = dir;
  c.args = {"--headless", "--keys", "keys"};
  c.stdoutTo = Child::Out::Full;
  const ChildResult r = run(c);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.err.find("libpng"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.rfind("zorpinex: cannot write /dev/fd/1: No space left on device\n", 0), 0u) << r.err;
  removeTree(dir);
}

}  // namespace
}  // namespace soak
