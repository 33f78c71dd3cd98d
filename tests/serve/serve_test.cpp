// SPDX-License-Identifier: MIT
// `zorpinex serve`, the real binary on a free port, stopped by its pid:
// tiles equal to the render command's pictures, hostile requests answered
// 4xx with the server still serving, clients that leave costing nothing,
// a full queue answered 503, and the page's folder kept to itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "httpclient.h"
#include "servetest.h"

namespace {

using namespace servetest;
using zxtest::makeScratchDir;
using zxtest::readFile;

const std::string kGood = "/tile/phase/1/0/1.png?iterations=64";

long long statusfield(int port, const std::string& name) {
  const std::string body = get(port, "/status").body;
  const auto at = body.find("\"" + name + "\": ");
  return at == std::string::npos ? -1 : std::atoll(body.c_str() + at + name.size() + 4);
}

TEST(ServeTest, ServedTilesAreTheRenderCommandsPictures) {
  ServerProcess server({"--quiet-not-an-option"});
  EXPECT_EQ(server.port(), -1);  // bad input: no address line
  EXPECT_EQ(server.stop(), 2);
  EXPECT_EQ(server.err(), "zorpinex serve: unknown option --quiet-not-an-option (see --help)\n");

  ServerProcess s({});
  ASSERT_GT(s.port(), 0) << s.err();
  EXPECT_EQ(s.firstline(), "http://127.0.0.1:" + std::to_string(s.port()) + "/\n");
  const std::string dir = makeScratchDir();
  const struct {
    std::string query;
    std::vector<std::string> items;
    int z;
    long long x, y;
  } cases[] = {
      {"", {}, 0, 0, 0},
      {"?xcorner=-0.7&xside=3.3&ycorner=0.1&yside=2.9&palette=d&cycle=7&iterations=100&coloring=circle",
       {"--xcorner", "-0.7", "--xside", "3.3", "--ycorner", "0.1", "--yside", "2.9", "--palette", "d", "--cycle",
        "7", "--iterations", "100", "--coloring", "circle"},
       3, 5, 2},
      // Escapes spell the same names and values.
      {"?h=0%2E6&%70=0.3", {"--h", "0.6", "--p", "0.3"}, 2, 1, 3},
  };
  for (const auto& c : cases) {
    const std::string path = "/tile/phase/" + std::to_string(c.z) + "/" + std::to_string(c.x) + "/" +
                             std::to_string(c.y) + ".png" + c.query;
    const Reply r = get(s.port(), path);
    ASSERT_EQ(r.status, 200) << path << r.body;
    EXPECT_EQ(r.headers.at("content-type"), "image/png");
    // The render command's rectangle: the root's, cut as the scheme cuts it.
    std::vector<std::string> args = c.items;
    args.insert(args.begin(), {"tiles", "--depth", std::to_string(c.z), "-o", "pyr", "--force", "--quiet"});
    ASSERT_EQ(run(dir, args).status, 0);
    const std::string ontile = dir + "/pyr/phase/" + std::to_string(c.z) + "/" + std::to_string(c.x) + "/" +
                               std::to_string(c.y) + ".png";
    EXPECT_EQ(samepicturebytes(ontile, r.body, dir), "") << path;
    EXPECT_EQ(r.body, readFile(ontile)) << path;
  }
  // Against the render command itself for the second case's tile 3/5/2.
  const double w = 3.3 / 8, h = 2.9 / 8;
  const std::string rendered = renderrect(dir, "r.png", -0.7 + 5 * w, w, 0.1 + 5 * h, h,
                                          {"--palette", "d", "--cycle", "7", "--iterations", "100", "--coloring",
                                           "circle"});
  EXPECT_EQ(samepicturebytes(rendered, get(s.port(), "/tile/phase/3/5/2.png" + cases[1].query).body, dir), "");

  // Another spelling of a view is the same cache entry.
  const long long computed = statusfield(s.port(), "computed");
  EXPECT_EQ(get(s.port(), "/tile/phase/0/0/0.png?h=0.7390&xside=6.0").status, 200);
  EXPECT_EQ(statusfield(s.port(), "computed"), computed);

  // An atlas tile is the tiles command's.
  const Reply a = get(s.port(), "/tile/atlas/1/0/1.png?hmin=0.2&pmax=2");
  ASSERT_EQ(a.status, 200) << a.body;
  ASSERT_EQ(run(dir, {"tiles", "--plane", "atlas", "--hmin", "0.2", "--pmax", "2", "--depth", "1", "-o", "atl",
                      "--quiet"})
                .status,
            0);
  EXPECT_EQ(a.body, readFile(dir + "/atl/atlas/1/0/1.png"));
  EXPECT_EQ(s.stop(SIGINT), 0);
}

TEST(ServeTest, HostileRequestsGet4xxAndTheServerGoesOn) {
  const std::string root = makeScratchDir(), outside = makeScratchDir();
  std::ofstream(root + "/index.html") << "<p>index</p>";
  std::ofstream(root + "/explore.html") << "<p>explore</p>";
  std::ofstream(root + "/.hidden") << "secret";
  mkdir((root + "/js").c_str(), 0755);
  std::ofstream(root + "/js/page.js") << "1;";
  std::ofstream(outside + "/secret.txt") << "secret";
  ASSERT_EQ(symlink((outside + "/secret.txt").c_str(), (root + "/link.txt").c_str()), 0);
  ServerProcess s({"--root", root});
  ASSERT_GT(s.port(), 0) << s.err();

  // A slow client holds its connection while the others are answered.
  const int slow = connectto(s.port());
  ASSERT_GE(slow, 0);
  ASSERT_EQ(send(slow, "GET /tile/phase/0/0/0.png HTTP/1.1\r\nHo", 38, MSG_NOSIGNAL), 38);

  const std::string tail = " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  auto getraw = [&](const std::string& target) { return "GET " + target + tail; };
  const struct {
    std::string raw;
    int status;
  } cases[] = {
      {getraw("/tile/phase/2/4/0.png"), 404},                // x past the zoom's tiles
      {getraw("/tile/phase/2/0/-1.png"), 400},
      {getraw("/tile/phase/61/0/0.png"), 400},               // absurd zoom
      {getraw("/tile/phase/99999999999999999999/0/0.png"), 400},
      {getraw("/tile/phase/50/562949953421312/562949953421312.png"), 400},  // past the digits
      {getraw("/tile/phase/1/1/0.png?xcorner=5&xside=16"), 400},            // starts past 8
      {getraw("/tile/phase/1/0/0.png/more"), 400},
      {getraw("/tile/phase/1/0/0.gif"), 400},
      {getraw("/tile/cube/1/0/0.png"), 400},
      {getraw("/tile/phase/1/0/0.png?hue=3"), 400},           // unknown name
      {getraw("/tile/phase/1/0/0.png?size=4000x4000"), 400},  // sizes
      {getraw("/tile/phase/1/0/0.png?mode=107h"), 400},
      {getraw("/tile/phase/1/0/0.png?xcorner=nan"), 400},     // bad coordinates
      {getraw("/tile/phase/1/0/0.png?xcorner=1e9x"), 400},
      {getraw("/tile/phase/1/0/0.png?h=1&h=x"), 400},         // a name again is read again
      {getraw("/tile/phase/1/0/0.png?%"), 400},               // a lone %
      {getraw("/tile/phase/1/0/0.png?h=0.5%"), 400},
      {getraw("/tile/phase/1/0/0.png?h=%zz"), 400},
      // The other plane's names are left alone, but must be good ones.
      {getraw("/tile/phase/1/0/0.png?hmin=abc"), 400},
      {getraw("/tile/phase/1/0/0.png?hmin=1&hmax=0.5"), 400},
      {getraw("/tile/phase/1/0/0.png?show=hue"), 400},
      {getraw("/tile/atlas/1/0/0.png?hmin=1&hmax=0.5"), 400},
      {getraw("/tile/atlas/1/0/0.png?iterations=x"), 400},
      {getraw("/tile/atlas/1/0/0.png?overlay=yes"), 400},     // the posters' alone
      {getraw("/tile/atlas/1/0/0.png?hmin=-5"), 400},          // past where atlas tiles reach
      {getraw("/tile/phase/1/0/0.png?" + std::string(200, '&') + "h=0.5" + std::string(300, '&') + "p=0.5"), 200},
      {getraw("/" + std::string(20000, 'a')), 414},
      {"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n", 400},
      {[] {
         std::string r = "GET / HTTP/1.1\r\nHost: x\r\n";
         for (int i = 0; i < 2000; ++i) r += "X-Many-" + std::to_string(i) + ": 1\r\n";
         return r + "\r\n";
       }(),
       431},
      {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n", 413},
      {"DELETE /tile/phase/0/0/0.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405},
      {"BREW /pot HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {getraw("/../../etc/passwd"), 404},                     // path traversal
      {getraw("/%2e%2e/%2e%2e/etc/passwd"), 404},
      {getraw("/js/../../" + outside.substr(1) + "/secret.txt"), 404},
      {getraw("/link.txt"), 404},                             // a link out of the folder
      {getraw("/.hidden"), 404},
      {getraw("/js"), 404},
      {getraw("/missing.html"), 404},
  };
  for (const auto& c : cases) {
    const Reply r = exchange(s.port(), c.raw);
    EXPECT_EQ(r.status, c.status) << c.raw.substr(0, 120) << " " << r.body;
    EXPECT_EQ(r.body.find("secret"), std::string::npos);
  }
  // Refusals say why in one line.
  EXPECT_EQ(get(s.port(), "/tile/phase/1/0/0.png?hue=3").body, "unknown name 'hue'\n");

  // The page's files.
  const Reply index = get(s.port(), "/");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.body, "<p>index</p>");
  EXPECT_EQ(index.headers.at("content-type"), "text/html; charset=utf-8");
  const Reply explore = get(s.port(), "/explore");
  EXPECT_EQ(explore.body, "<p>explore</p>");
  EXPECT_EQ(explore.headers.at("cross-origin-opener-policy"), "same-origin");
  EXPECT_EQ(get(s.port(), "/js/page.js").headers.at("content-type"), "text/javascript; charset=utf-8");

  // Many connections at once, none of them saying anything: each is let
  // go in time, and the server answers again.
  std::vector<int> idle;
  for (int i = 0; i < 200; ++i)
    if (int fd = connectto(s.port()); fd >= 0) idle.push_back(fd);
  EXPECT_EQ(idle.size(), 200u);
  const Reply during = get(s.port(), kGood);
  EXPECT_TRUE(during.status == 200 || during.status == 503) << during.status;
  for (int fd : idle) close(fd);

  // The slow client was answered 4xx or let go, never served.
  char buf[256] = {};
  const ssize_t n = recv(slow, buf, sizeof buf - 1, 0);
  EXPECT_TRUE(n <= 0 || std::string(buf).rfind("HTTP/1.1 4", 0) == 0) << buf;
  close(slow);

  EXPECT_EQ(get(s.port(), kGood).status, 200);
  EXPECT_EQ(s.stop(), 0);
  EXPECT_EQ(s.err(), "");
}

TEST(ServeTest, AClientThatLeavesCostsNoTile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "its timing needs tiles at full speed; a sanitizer build computes them many times slower";
#endif
  // One engine thread: an atlas tile takes over a second.
  ServerProcess s({"--threads", "1"});
  ASSERT_GT(s.port(), 0) << s.err();
  auto leave = [&](const std::string& path, int afterms) {
    const int fd = connectto(s.port());
    const std::string raw = "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
    EXPECT_EQ(send(fd, raw.data(), raw.size(), MSG_NOSIGNAL), ssize_t(raw.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(afterms));
    close(fd);
  };
  // One that leaves while its tile is computed stops it.
  leave("/tile/atlas/0/0/0.png", 200);
  EXPECT_EQ(get(s.port(), kGood).status, 200);
  // Finished, it would count as computed.
  EXPECT_EQ(statusfield(s.port(), "dropped"), 1);
  EXPECT_EQ(statusfield(s.port(), "computed"), 1);

  // One that leaves while another's tile is computed is never computed.
  auto first = std::async(std::launch::async, [&] { return get(s.port(), "/tile/atlas/1/0/0.png"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  leave("/tile/atlas/1/1/0.png", 0);
  EXPECT_EQ(first.get().status, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(statusfield(s.port(), "dropped"), 2);
  EXPECT_EQ(statusfield(s.port(), "computed"), 2);
  EXPECT_EQ(s.stop(), 0);
}

TEST(ServeTest, AFullQueueIsAnswered503) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "its timing needs tiles at full speed; a sanitizer build computes them many times slower";
#endif
  ServerProcess s({"--threads", "1", "--queue", "1"});
  ASSERT_GT(s.port(), 0) << s.err();
  // One computes, one waits, and the third finds the queue full.
  auto a = std::async(std::launch::async, [&] { return get(s.port(), "/tile/atlas/1/0/0.png"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  auto b = std::async(std::launch::async, [&] { return get(s.port(), "/tile/atlas/1/1/0.png"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const Reply full = get(s.port(), "/tile/atlas/1/0/1.png");
  EXPECT_EQ(full.status, 503);
  EXPECT_EQ(full.headers.at("retry-after"), "1");
  // A tile in the cache needs no engine.
  EXPECT_EQ(a.get().status, 200);
  EXPECT_EQ(get(s.port(), "/tile/atlas/1/0/0.png").status, 200);
  EXPECT_EQ(b.get().status, 200);
  EXPECT_EQ(statusfield(s.port(), "refused"), 1);
  EXPECT_EQ(s.stop(), 0);
}

TEST(ServeTest, OptionsAndAddresses) {
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--port", "70000"}, "--port: '70000' is not a whole number from 0 to 65535"},
      {{"--listen", "localhost"}, "--listen: 'localhost' is not an IPv4 or IPv6 address"},
      {{"--root", "/no/such/folder"}, "--root /no/such/folder: No such file or directory"},
      {{"--queue", "0"}, "--queue: '0' is not a whole number from 1 to 10000"},
      {{"--cache-mb"}, "--cache-mb needs a value"},
      {{"tiles"}, "unexpected argument 'tiles' (see --help)"},
  };
  for (const auto& c : cases) {
    ServerProcess s(c.args);
    EXPECT_EQ(s.stop(0), 2) << c.err;
    EXPECT_EQ(s.err(), std::string("zorpinex serve: ") + c.err + "\n");
  }
  // Elsewhere than this machine, loudly.
  ServerProcess open({"--listen", "0.0.0.0"});
  ASSERT_GT(open.port(), 0) << open.err();
  EXPECT_EQ(get(open.port(), kGood).status, 200);
  EXPECT_NE(open.err().find("WARNING: listening on 0.0.0.0: anyone who can reach this machine can use the server"),
            std::string::npos);
  // A port that is taken.
  const auto taken = zxtest::runArgs({"serve", "--port", std::to_string(open.port())});
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(taken.err.rfind("zorpinex serve: cannot listen on 127.0.0.1 port " + std::to_string(open.port()), 0), 0u)
      << taken.err;
  EXPECT_EQ(open.stop(), 0);
  const auto help = zxtest::runArgs({"serve", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: zorpinex serve [options]\n", 0), 0u);
}

// A stop signal sent as soon as the address is printed, before the server
// may have begun to listen, ends it all the same: once such a stop was lost
// and the server ran on for ever (every time in the thread sanitizer's
// build, now and then on a loaded machine).
TEST(ServeTest, AStopSignalRightAfterTheStartEndsTheServer) {
  for (int i = 0; i < 10; ++i) {
    ServerProcess s({});
    ASSERT_GT(s.port(), 0) << s.err();
    ASSERT_EQ(s.stop(), 0) << "start " << i;
  }
}

TEST(ServeTest, ExploreOpensTheExplorerOrSaysWhere) {
  const std::string bin = makeScratchDir();
  // No xdg-open on the way: the address is printed.
  {
    ServerProcess s({}, "explore", bin);
    ASSERT_GT(s.port(), 0) << s.err();
    EXPECT_EQ(get(s.port(), kGood).status, 200);
    EXPECT_EQ(s.stop(), 0);
    EXPECT_NE(s.err().find("no xdg-open; open http://127.0.0.1:" + std::to_string(s.port()) + "/explore in a browser"),
              std::string::npos)
        << s.err();
  }
  const std::string opened = bin + "/opened";
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" > " + opened + "\n";
  chmod((bin + "/xdg-open").c_str(), 0755);
  ServerProcess s({}, "explore", bin + ":/usr/bin:/bin");
  ASSERT_GT(s.port(), 0) << s.err();
  for (int i = 0; i < 100 && readFile(opened).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(readFile(opened), "http://127.0.0.1:" + std::to_string(s.port()) + "/explore\n");
  EXPECT_EQ(s.stop(), 0);
}

}  // namespace
