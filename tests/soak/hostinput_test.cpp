// Bad host input: one clear line on standard error naming the problem,
// status 2, and nothing written anywhere (not even the tone log asked for).
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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
    EXPECT_EQ(r.err.rfind("zorpinex: ", 0), 0u) << what << ": " << r.err;
    EXPECT_NE(r.err.find(k.named), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(listDir(dir), std::vector<std::string>{"keys.txt"}) << what;
    removeTree(dir);
  }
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

}  // namespace
}  // namespace soak
