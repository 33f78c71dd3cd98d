// SPDX-License-Identifier: MIT
#include "cli/serve/deadline.h"

#include <sys/socket.h>

#include <string_view>

#include "cli/serve/connection.h"

namespace zx::serve {

namespace {

// How often the connections are looked at: a deadline is kept to within it.
constexpr std::chrono::milliseconds kLook{250};

// Whether what waits to be read on fd ends a request's headers: its client
// has sent it all, and it only waits for a thread to read it.
bool sentwhole(int fd) {
  char buf[16384];
  const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT);
  return n > 0 && std::string_view(buf, size_t(n)).find("\r\n\r\n") != std::string_view::npos;
}

}  // namespace

void RequestDeadline::start(int localport) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this, localport] { watch(localport); });
}

void RequestDeadline::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RequestDeadline::answering(const std::string& address, int port) {
  std::lock_guard<std::mutex> lock(mutex_);
  Seen& s = seen_[{address, port}];
  s.answering = true;
}

void RequestDeadline::answered(const std::string& address, int port) {
  std::lock_guard<std::mutex> lock(mutex_);
  Seen& s = seen_[{address, port}];
  s.answering = false;
  s.since = std::chrono::steady_clock::now();
}

void RequestDeadline::watch(int localport) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, kLook, [this] { return stopping_; })) {
    lock.unlock();
    const auto peers = connectionsockets(localport);
    const auto now = std::chrono::steady_clock::now();
    lock.lock();
    for (auto& [key, s] : seen_) s.present = false;
    for (const Peer& p : peers) {
      auto [it, fresh] = seen_.try_emplace({p.address, p.port});
      Seen& s = it->second;
      if (fresh) s.since = now;
      s.present = true;
      // A thread may have just read a waiting request, and not yet begun
      // to answer it: a connection is let go at the second look that finds
      // it late.
      if (s.answering || now - s.since < limit_ || sentwhole(p.fd)) {
        s.late = false;
        continue;
      }
      if (!s.late) {
        s.late = true;
        continue;
      }
      // The reads of the thread that waits for its request fail at once,
      // and it closes the connection; the descriptor stays its own.
      ::shutdown(p.fd, SHUT_RDWR);
      seen_.erase(it);
    }
    // A request being answered keeps its entry: its connection may have
    // come after this look.
    for (auto it = seen_.begin(); it != seen_.end();)
      it = it->second.present || it->second.answering ? std::next(it) : seen_.erase(it);
  }
}

}  // namespace zx::serve
