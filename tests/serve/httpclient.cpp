// SPDX-License-Identifier: MIT
#include "httpclient.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/runbinary.h"

namespace servetest {

// Runs the server binary as a child process and speaks raw HTTP to it over loopback sockets. The
// ServerProcess constructor forks, execs the binary and learns the port from its first output
// line. exchange() opens a new connection for each request and feeds what arrives to parsed()
// until an answer is whole or the time is up. A descriptor returned from here belongs to the
// caller, who closes it.
int connectto(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

namespace {

// The answer in data, once it is complete; false while more should come.
bool parsed(const std::string& data, Reply& r) {
  const auto end = data.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  r = Reply{};
  const auto sp = data.find(' ');
  r.status = std::atoi(data.c_str() + sp + 1);
  size_t at = data.find("\r\n") + 2;
  // The last header's line break is the one at end, so at then becomes end + 2 and the loop stops;
  // an answer without headers starts there and skips it.
  while (at < end) {
    const auto nl = data.find("\r\n", at);
    const std::string line = data.substr(at, nl - at);
    const auto colon = line.find(':');
    std::string key = line.substr(0, colon);
    for (char& c : key) c = char(std::tolower(uint8_t(c)));
    r.headers[key] = line.substr(colon + 2);
    at = nl + 2;
  }
  const auto len = r.headers.find("content-length");
  // Without a Content-Length the body counts as empty, and the answer is complete with its blank
  // line.
  const size_t want = len == r.headers.end() ? 0 : size_t(std::atol(len->second.c_str()));
  if (data.size() < end + 4 + want) return false;
  r.body = data.substr(end + 4, want);
  return true;
}

}  // namespace

Reply exchange(int port, const std::string& raw, int timeoutms) {
  Reply r;
  const int fd = connectto(port);
  if (fd < 0) return r;
  size_t sent = 0;
  while (sent < raw.size()) {
    const ssize_t n = send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may answer before it has read it all
    sent += size_t(n);
  }
  std::string data;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
  while (!parsed(data, r)) {
    const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                             .count());
    pollfd p{fd, POLLIN, 0};
    // The deadline covers the whole answer, not each read. left is checked first because poll
    // takes a negative timeout as no limit.
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    char buf[65536];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    data.append(buf, size_t(n));
  }
  close(fd);
  // parsed() fills in status and headers before it knows that the body is short, so a cut answer
  // is reset to status 0.
  if (!parsed(data, r)) r = Reply{};
  return r;
}

Reply get(int port, const std::string& path) {
  return exchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

ServerProcess::ServerProcess(const std::vector<std::string>& args, const std::string& command,
                             const std::string& path) {
  errpath_ = zxtest::makeScratchDir() + "/stderr";
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // The copy on descriptor 1 does not inherit O_CLOEXEC, so it outlives the exec while both
    // original pipe ends close.
    dup2(out[1], 1);
    const int err = open(errpath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    if (!path.empty()) setenv("PATH", path.c_str(), 1);
    std::vector<std::string> all = {ZX_BINARY, command, "--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(ZX_BINARY, argv.data());
    _exit(127);
  }
  // With the parent's write end closed, a child that exits early gives end of file here instead of
  // a wait of 20 seconds.
  close(out[1]);
  // The first line is the address, printed once it listens.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c;
    if (read(out[0], &c, 1) != 1) break;
    line_ += c;
  }
  close(out[0]);
  const auto colon = line_.rfind(':');
  if (colon != std::string::npos) port_ = std::atoi(line_.c_str() + colon + 1);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop(SIGKILL);
}

int ServerProcess::stop(int sig) {
  if (pid_ <= 0) return -1;
  // Signal 0 sends nothing, so stop(0) only waits for a child that ends by itself.
  kill(pid_, sig);
  // A server ends in well under a second; half a minute leaves room for a
  // sanitizer's build on a machine full of other tests' processes.
  for (int i = 0; i < 600; ++i) {
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      // Once reaped, the pid may belong to another process; -1 keeps a second stop() or the
      // destructor from signalling it.
      pid_ = -1;
      return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  return -1;
}

std::string ServerProcess::err() const { return zxtest::readFile(errpath_); }

}  // namespace servetest
