// SPDX-License-Identifier: MIT
// The tile server as its clients see it: the real binary started on a free
// port and stopped by its pid, and raw HTTP requests to it.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace servetest {

struct Reply {
  int status = 0;  // 0: the connection closed without an answer
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// Sends raw as it is and reads the answer (the server closes after it when
// asked to, or once Content-Length bytes have come).
Reply exchange(int port, const std::string& raw, int timeoutms = 20000);
// GET path with Connection: close.
Reply get(int port, const std::string& path);

// A socket connected to the port, or -1.
int connectto(int port);

class ServerProcess {
 public:
  // zorpinex COMMAND --port 0 ARGS, with PATH as given (empty: as now).
  explicit ServerProcess(const std::vector<std::string>& args, const std::string& command = "serve",
                         const std::string& path = "");
  ~ServerProcess();
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::string& firstline() const { return line_; }
  // Sends sig and waits for the exit; the exit status, or 128 + a signal, or
  // -1 when it did not end within the time.
  int stop(int sig = 15);
  // What it wrote on standard error so far.
  std::string err() const;

 private:
  pid_t pid_ = -1;
  int port_ = -1;
  std::string line_, errpath_;
};

}  // namespace servetest
