#include "host/signals.h"

namespace host {

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void onStopSignal(int) { g_stop = 1; }

}  // namespace

StopSignals::StopSignals() {
  g_stop = 0;
  for (int i = 0; i < 3; ++i) {
    struct sigaction now{};
    sigaction(kSignals[i], nullptr, &now);
    if (now.sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a wait for events wakes up at once
    installed_[i] = sigaction(kSignals[i], &sa, &old_[i]) == 0;
  }
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i)
    if (installed_[i]) sigaction(kSignals[i], &old_[i], nullptr);
}

bool takeStopRequest() {
  if (g_stop == 0) return false;
  g_stop = 0;
  return true;
}

}  // namespace host
