// SPDX-License-Identifier: MIT
#include "host/signals.h"

#include <pthread.h>

#include <atomic>
#include <csignal>

namespace host {

namespace {

// Lock-free, so safe in a handler, and atomic because the handler may run
// on any thread that has the signals unblocked, not only the program's.
std::atomic<int> g_stop{0};
static_assert(std::atomic<int>::is_always_lock_free);
bool g_installed = false;

extern "C" void onStopSignal(int) { g_stop.store(1); }

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t stopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void catchStopSignals() {
  if (g_installed) return;
  g_installed = true;
  const sigset_t set = stopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  for (int sig : kSignals) {
    struct sigaction now{};
    sigaction(sig, nullptr, &now);
    if (now.sa_handler == SIG_IGN) continue;
    struct sigaction sa{};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a wait for events wakes up at once
    sigaction(sig, &sa, nullptr);
  }
}

void releaseStopSignals() {
  catchStopSignals();
  const sigset_t set = stopSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool takeStopRequest() {
  return g_stop.exchange(0) != 0;
}

}  // namespace host
