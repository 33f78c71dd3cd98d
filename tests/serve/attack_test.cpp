// SPDX-License-Identifier: MIT
// The server under attack, the real binary on a free port: a thousand
// connections at once, and clients that send their requests a byte at a
// time, are answered or let go, and the server answers the next client.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <thread>

#include "httpclient.h"
#include "servetest.h"

namespace {

using namespace servetest;
using Clock = std::chrono::steady_clock;

const std::string kTile = "/tile/phase/1/0/1.png?iterations=64";

// The status of an answer's first line, 0 for none.
int statusof(const std::string& data) {
  return data.rfind("HTTP/1.1 ", 0) == 0 && data.size() >= 12 ? std::atoi(data.c_str() + 9) : 0;
}

TEST(ServeAttackTest, AThousandConnectionsAtOnceAreEachAnswered) {
  // This side needs a descriptor a connection too.
  rlimit files;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  if (files.rlim_cur < 1100) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  ServerProcess s({});
  ASSERT_GT(s.port(), 0) << s.err();
  ASSERT_EQ(get(s.port(), kTile).status, 200);  // in the cache from now on
  constexpr int kConnections = 1000;
  std::vector<int> fds;
  for (int i = 0; i < kConnections; ++i) {
    const int fd = connectto(s.port());
    ASSERT_GE(fd, 0) << "connection " << i;
    fds.push_back(fd);
  }
  // Every request sent before any answer is read.
  const std::string raw = "GET " + kTile + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  for (int fd : fds) ASSERT_EQ(send(fd, raw.data(), raw.size(), MSG_NOSIGNAL), ssize_t(raw.size()));
  std::vector<std::string> data(fds.size());
  std::vector<bool> open(fds.size(), true);
  size_t left = fds.size();
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (left > 0 && Clock::now() < until) {
    std::vector<pollfd> polls;
    std::vector<size_t> which;
    for (size_t i = 0; i < fds.size(); ++i)
      if (open[i]) {
        polls.push_back({fds[i], POLLIN, 0});
        which.push_back(i);
      }
    if (poll(polls.data(), polls.size(), 1000) <= 0) continue;
    for (size_t k = 0; k < polls.size(); ++k) {
      if (!polls[k].revents) continue;
      char buf[65536];
      const ssize_t n = recv(polls[k].fd, buf, sizeof buf, 0);
      if (n > 0) {
        data[which[k]].append(buf, size_t(n));
      } else {
        open[which[k]] = false;
        --left;
      }
    }
  }
  std::map<int, int> statuses;
  for (size_t i = 0; i < fds.size(); ++i) {
    ++statuses[statusof(data[i])];
    close(fds[i]);
  }
  EXPECT_EQ(left, 0u);
  // Served from the cache, or told to come back; never dropped unanswered.
  EXPECT_EQ(statuses[200] + statuses[503], kConnections) << "200: " << statuses[200] << ", 503: " << statuses[503]
                                                         << ", none: " << statuses[0];
  EXPECT_GT(statuses[200], kConnections / 4);
  EXPECT_EQ(get(s.port(), kTile).status, 200);
  EXPECT_EQ(s.stop(), 0);
}

TEST(ServeAttackTest, ClientsSendingAByteAtATimeAreLetGo) {
  ServerProcess s({"--root", servetest::pagefolder()});
  ASSERT_GT(s.port(), 0) << s.err();
  // More of them than the server has connections to serve at once.
  constexpr int kSlow = 300;
  std::vector<int> slow;
  for (int i = 0; i < kSlow; ++i) {
    const int fd = connectto(s.port());
    ASSERT_GE(fd, 0);
    slow.push_back(fd);
  }
  const std::string request = "GET " + kTile + " HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 'a') + "\r\n\r\n";
  auto client = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = Clock::now();
    const Reply r = get(s.port(), kTile);
    return std::make_pair(r.status, Clock::now() - start);
  });
  // A byte every 100 ms each, for longer than a request may take.
  std::vector<bool> cut(slow.size(), false);
  int cuts = 0;
  for (size_t at = 0; at < request.size() && cuts < kSlow; ++at) {
    for (size_t i = 0; i < slow.size(); ++i)
      if (!cut[i] && send(slow[i], request.data() + at, 1, MSG_NOSIGNAL) != 1) {
        cut[i] = true;
        ++cuts;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const auto [status, took] = client.get();
  EXPECT_EQ(status, 200);
  EXPECT_LT(took, std::chrono::seconds(8));
  // Each was let go, or told no; none was served.
  for (int fd : slow) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 3000), 1);
    char buf[64] = {};
    const ssize_t n = recv(fd, buf, sizeof buf - 1, 0);
    EXPECT_TRUE(n <= 0 || statusof(buf) >= 400) << buf;
    close(fd);
  }
  EXPECT_EQ(get(s.port(), kTile).status, 200);
  EXPECT_EQ(s.stop(), 0);
  EXPECT_EQ(s.err(), "");
}

}  // namespace
