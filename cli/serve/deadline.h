// SPDX-License-Identifier: MIT
// Connections that have not sent a whole request within a few seconds of
// opening, or of their last answer, are closed: a client that sends its
// request a byte at a time would otherwise hold its connection for as long
// as it likes, and a few hundred of them every connection the server has.
#pragma once
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace zx::serve {

class RequestDeadline {
 public:
  explicit RequestDeadline(std::chrono::milliseconds limit) : limit_(limit) {}
  ~RequestDeadline() { stop(); }
  RequestDeadline(const RequestDeadline&) = delete;
  RequestDeadline& operator=(const RequestDeadline&) = delete;

  // Watches the connections accepted on localport until stop().
  void start(int localport);
  void stop();

  // The request of the connection from address:port is being answered: no
  // deadline until it has been.
  void answering(const std::string& address, int port);
  // It has been: the next request has the time again.
  void answered(const std::string& address, int port);

 private:
  struct Seen {
    std::chrono::steady_clock::time_point since;
    bool answering = false;
    bool present = true;  // seen in the last look
    bool late = false;    // found late by the last look
  };
  void watch(int localport);

  const std::chrono::milliseconds limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::pair<std::string, int>, Seen> seen_;
  std::thread thread_;
};

}  // namespace zx::serve
