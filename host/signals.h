// Ctrl+C, SIGTERM and SIGHUP (the terminal went away) ask the program to
// stop; they never kill it where it stands. A back end looks at the request
// at its next call from the program and ends the run the way a quit from the
// menus does, so a save under way is finished first.
#pragma once
#include <csignal>

namespace host {

class StopSignals {
 public:
  // A signal that was ignored when the process started (nohup, a shell's
  // background job) stays ignored.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[3]{};
  bool installed_[3]{};
};

// True once for a stop signal that has arrived since the handlers were
// installed or since the last call that said so: the request is then the
// caller's to carry out, and a signal after it is a new request.
bool takeStopRequest();

}  // namespace host
