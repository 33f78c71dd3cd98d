// SPDX-License-Identifier: MIT
// The server and the explorer's address, the real binary on a free port:
// a tile takes the whole address (both panes' names) and is the commands'
// picture of its rectangle, a poster is the commands' very file, and
// /serve.json tells the page that the native engine is there.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "httpclient.h"
#include "servetest.h"

namespace {

using namespace servetest;
using zxtest::makeScratchDir;
using zxtest::readFile;

// An address as the page writes it: the phase pane's names (no size) and
// the atlas pane's, a few of them not their defaults.
const std::string kPhase = "xcorner=-0.5&xside=3&ycorner=0.25&yside=2&h=0.6&p=0.3&iterations=80&coloring=circle"
                           "&palette=c&cycle=9";
const std::string kAtlas = "hmin=0.25&hmax=0.75&pmin=0&pmax=1&starts=1,1%3B1.5,0.5&transient=60&measure=40"
                           "&max-period=12&show=period";
const std::string kAddress = kPhase + "&" + kAtlas;
const std::vector<std::string> kPhaseArgs = {"--h", "0.6", "--p", "0.3", "--iterations", "80", "--coloring",
                                             "circle", "--palette", "c", "--cycle", "9"};
const std::vector<std::string> kAtlasArgs = {"--starts", "1,1;1.5,0.5", "--transient", "60", "--measure", "40",
                                             "--max-period", "12", "--show", "period"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

long long statusfield(int port, const std::string& name) {
  const std::string body = get(port, "/status").body;
  const auto at = body.find("\"" + name + "\": ");
  return at == std::string::npos ? -1 : std::atoll(body.c_str() + at + name.size() + 4);
}

TEST(ServeAddressTest, TilesTakeTheWholeAddress) {
  ServerProcess s({});
  ASSERT_GT(s.port(), 0) << s.err();
  const std::string dir = makeScratchDir();

  // A phase tile, 2/1/0, is the render command's picture of its rectangle:
  // the root -0.5 + 3/4 ... across, 0.25 + 3 * 2/4 up.
  const Reply phase = get(s.port(), "/tile/phase/2/1/0.png?" + kAddress);
  ASSERT_EQ(phase.status, 200) << phase.body;
  const std::string rendered = renderrect(dir, "r.png", -0.5 + 0.75, 0.75, 0.25 + 1.5, 0.5, kPhaseArgs);
  EXPECT_EQ(phase.body, readFile(rendered));

  // An atlas tile, 1/1/0, is the atlas command's picture of h 0.5 to 0.75,
  // p 0.5 to 1, at 256 x 256, in the colours of what it shows.
  const Reply atlas = get(s.port(), "/tile/atlas/1/1/0.png?" + kAddress);
  ASSERT_EQ(atlas.status, 200) << atlas.body;
  ASSERT_EQ(run(dir, with({"atlas", "--hmin", "0.5", "--hmax", "0.75", "--pmin", "0.5", "--pmax", "1", "--size",
                           "256x256", "--quiet", "-o", "a.png"},
                          kAtlasArgs))
                .status,
            0);
  EXPECT_EQ(samepicturebytes(dir + "/a.png", atlas.body, dir), "");
  // And the tiles command's tile of the same view, byte for byte.
  ASSERT_EQ(run(dir, with({"tiles", "--plane", "atlas", "--hmin", "0.25", "--hmax", "0.75", "--depth", "1", "-o",
                           "pyr", "--quiet"},
                          kAtlasArgs))
                .status,
            0);
  EXPECT_EQ(atlas.body, readFile(dir + "/pyr/atlas/1/1/0.png"));
  const std::string json = readFile(dir + "/pyr/view.json");
  EXPECT_NE(json.find("\"starts\": \"1,1;1.5,0.5\",\n    \"transient\": \"60\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"show\": \"period\""), std::string::npos) << json;

  // A tile of one pane keys on that pane's names alone: the other pane's
  // may change, the tile is the same and not computed again.
  const long long computed = statusfield(s.port(), "computed");
  const Reply other = get(s.port(), "/tile/phase/2/1/0.png?" + kPhase + "&hmin=0.1&show=lyapunov");
  EXPECT_EQ(other.body, phase.body);
  // A name given again counts the last time, as in the page's address: the
  // page may put its tiles' root after the address's rectangle.
  const Reply again = get(s.port(), "/tile/phase/2/1/0.png?xcorner=3&h=0.1&" + kAddress);
  EXPECT_EQ(again.body, phase.body);
  EXPECT_EQ(statusfield(s.port(), "computed"), computed);
  EXPECT_EQ(s.stop(), 0);
}

TEST(ServeAddressTest, PostersAreTheCommandsFiles) {
  ServerProcess s({});
  ASSERT_GT(s.port(), 0) << s.err();
  const std::string dir = makeScratchDir();
  const struct {
    std::string path;
    std::vector<std::string> args;
  } cases[] = {
      {"/png/phase.png?" + kAddress + "&size=300x200",
       with({"render", "--xcorner", "-0.5", "--xside", "3", "--ycorner", "0.25", "--yside", "2", "--size", "300x200"},
            kPhaseArgs)},
      // Out of range, corrected as the render command corrects it.
      {"/png/phase.png?h=2&iterations=5000&size=64x48&" + kAtlas, {"render", "--h", "2", "--iterations", "5000",
                                                                    "--size", "64x48"}},
      // No size: the command's own.
      {"/png/phase.png?iterations=20", {"render", "--iterations", "20"}},
      {"/png/atlas.png?" + kAddress + "&size=120x90",
       with({"atlas", "--hmin", "0.25", "--hmax", "0.75", "--pmin", "0", "--pmax", "1", "--size", "120x90"},
            kAtlasArgs)},
      // An atlas beyond where its tiles reach.
      {"/png/atlas.png?hmin=-6&hmax=-5&transient=20&measure=20&size=40x30",
       {"atlas", "--hmin", "-6", "--hmax", "-5", "--transient", "20", "--measure", "20", "--size", "40x30"}},
  };
  for (const auto& c : cases) {
    const Reply r = get(s.port(), c.path);
    ASSERT_EQ(r.status, 200) << c.path << " " << r.body;
    EXPECT_EQ(r.headers.at("content-type"), "image/png");
    ASSERT_EQ(run(dir, with(c.args, {"--quiet", "--force", "-o", "x.png"})).status, 0) << c.path;
    EXPECT_EQ(r.body, readFile(dir + "/x.png")) << c.path;
    EXPECT_EQ(samepicturebytes(dir + "/x.png", r.body, dir), "") << c.path;
  }
  EXPECT_EQ(s.stop(), 0);
}

TEST(ServeAddressTest, ServeJsonSaysTheEngineIsNative) {
  ServerProcess s({"--threads", "3"});
  ASSERT_GT(s.port(), 0) << s.err();
  const Reply r = get(s.port(), "/serve.json");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.headers.at("content-type"), "application/json");
  EXPECT_EQ(r.body, "{\"engine\":\"native\",\"threads\":3,\"tile\":256}\n");
  EXPECT_EQ(s.stop(), 0);
}

TEST(ServeAddressTest, BadPostersAreRefusedInOneLine) {
  ServerProcess s({"--root", servetest::pagefolder()});
  ASSERT_GT(s.port(), 0) << s.err();
  const struct {
    std::string path;
    int status;
    std::string body;
  } cases[] = {
      {"/png/phase.png?size=5000x10", 400, "size 5000x10 is over the server's limit of 4096x4096"},
      {"/png/atlas.png?size=10x4097", 400, "size 10x4097 is over the server's limit of 4096x4096"},
      {"/png/atlas.png?size=0x10", 400, "size: '0x10' is not WIDTHxHEIGHT with sides from 1 to 1000000"},
      {"/png/phase.png?size=abc", 400, "size: 'abc' is not WIDTHxHEIGHT"},
      {"/png/phase.png?size=64x48&mode=13h", 400, ""},
      {"/png/atlas.png?hmin=1&hmax=0.5", 400, "hmin 1 is not below hmax 0.5"},
      {"/png/phase.png?hmin=1&hmax=0.5", 400, "hmin 1 is not below hmax 0.5"},  // the other pane's, still checked
      {"/png/atlas.png?overlay=yes", 400, "unknown name 'overlay'"},
      {"/png/atlas.png?show=hue", 400, "show: 'hue' is not one of zones, lyapunov, rotation, period, escape, multiplier"},
      {"/png/phase.png?h=%", 400, "a % in the query that is not followed by two hex digits"},
      {"/png/phase.png?%", 400, "'%' is not NAME=VALUE"},
      {"/png/phase.png?hue=3", 400, "unknown name 'hue'"},
      {"/png/cube.png", 404, "a poster is /png/phase.png or /png/atlas.png"},
      {"/png/phase.gif", 404, "a poster is /png/phase.png or /png/atlas.png"},
      {"/png/", 404, "a poster is /png/phase.png or /png/atlas.png"},
      {"/png/../phase.png", 404, "a poster is /png/phase.png or /png/atlas.png"},
  };
  for (const auto& c : cases) {
    const Reply r = get(s.port(), c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    if (!c.body.empty()) {
      EXPECT_EQ(r.body.substr(0, c.body.size()), c.body) << c.path;
    }
    EXPECT_EQ(r.body.find('\n'), r.body.size() - 1) << c.path << ": " << r.body;
  }
  EXPECT_EQ(get(s.port(), "/png/phase.png?size=8x8").status, 200);
  EXPECT_EQ(s.stop(), 0);
  EXPECT_EQ(s.err(), "");
}

TEST(ServeAddressTest, TwoPostersAtOnceAndAThirdIs503) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "its timing needs pictures at full speed; a sanitizer build computes them many times slower";
#endif
  ServerProcess s({"--threads", "1"});
  ASSERT_GT(s.port(), 0) << s.err();
  // Two atlases of minutes on one thread, whose clients then leave.
  std::vector<int> fds;
  for (int i = 0; i < 2; ++i) {
    const int fd = connectto(s.port());
    const std::string raw = "GET /png/atlas.png?size=4096x4096&measure=" + std::to_string(1000 + i) +
                            " HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(send(fd, raw.data(), raw.size(), MSG_NOSIGNAL), ssize_t(raw.size()));
    fds.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Reply busy = get(s.port(), "/png/phase.png?size=8x8");
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.body, "too many posters being made; try again\n");
  EXPECT_EQ(busy.headers.at("retry-after"), "1");
  // Tiles go on meanwhile.
  EXPECT_EQ(get(s.port(), "/tile/phase/0/0/0.png?iterations=16").status, 200);
  // Clients that leave stop their posters, and the next is made.
  for (int fd : fds) close(fd);
  int status = 0;
  for (int i = 0; i < 50 && status != 200; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    status = get(s.port(), "/png/phase.png?size=8x8").status;
  }
  EXPECT_EQ(status, 200);
  EXPECT_EQ(s.stop(), 0);
}

}  // namespace
