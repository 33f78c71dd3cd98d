// SPDX-License-Identifier: MIT
#include "engine/pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <exception>
#include <system_error>

#include "engine/futex.h"

namespace zx::render {

namespace {

// How long a worker keeps looking for the next job before it sleeps. Waking
// a sleeping thread takes tens of microseconds, on a virtual machine often
// hundreds, and fourteen of them one after another take longer than many a
// picture; pictures that follow one another (a sweep's frames, a server's
// tiles) find the workers awake. The cost is at most this long a core per
// worker after the last picture.
constexpr auto kLookout = std::chrono::microseconds(200);

}  // namespace

Pool::Pool(int threads) {
#ifndef __EMSCRIPTEN__
  // The workers take none of the process's signals: a stop asked for by a
  // signal is the calling program's to see, on its own threads, and a
  // worker busy on a core would otherwise be the likeliest to receive it.
  // They start with every signal blocked, the caller's mask put back after.
  sigset_t all, before;
  sigfillset(&all);
  const bool masked = pthread_sigmask(SIG_BLOCK, &all, &before) == 0;
#endif
  try {
    for (int t = 1; t < threads; ++t) workers_.emplace_back([this] { serve(); });
  } catch (const std::system_error&) {
    // Fewer threads still finish every picture: the calling thread computes
    // whatever no worker takes.
  }
#ifndef __EMSCRIPTEN__
  if (masked) pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
}

Pool::~Pool() {
  closing_.store(true);
  round_.fetch_add(1);
  wakeall(round_);
  for (auto& t : workers_) t.join();
}

void Pool::run(Job& job) {
  job_.store(&job);
  // The round changes before the job opens, so that a worker that gets in
  // sees this round's number (and will not come back for it). A worker
  // that woke late for the last job and is still counting itself out of
  // it keeps its count: the job opens by clearing the flag alone.
  // Sequentially consistent, as the sleepers' count: a worker either sees
  // the new round or is woken.
  round_.fetch_add(1);
  inside_.fetch_and(~kClosed);
  if (sleepers_.load() > 0) wakeall(round_);
  std::exception_ptr failure;
  try {
    job.lead();
  } catch (...) {
    failure = std::current_exception();
  }
  job.end();
  // Those inside are finishing their last pieces; those not yet in stay out.
  for (int now = inside_.fetch_or(kClosed) | kClosed; now != kClosed; now = inside_.load())
    awaitchange(inside_, now, std::chrono::microseconds(1000), waiting_);
  job_.store(nullptr);
  if (failure) std::rethrow_exception(failure);
}

void Pool::serve() {
  // Batch threads, so that the calling thread (the program's, or the one
  // that encodes a file), when it wakes, does not queue behind a machine
  // full of workers. A page's threads have no scheduler class.
#if defined(SCHED_BATCH) && !defined(__EMSCRIPTEN__)
  const sched_param batch{};
  sched_setscheduler(0, SCHED_BATCH, &batch);  // this thread only; a refusal changes nothing
#endif
  // Round 0 is before any job: a worker that starts late still sees the
  // first job's round, or the closing, as a change.
  int seen = 0;
  // Closing is looked at before each wait as well: the round a worker has
  // seen may already be the closing's own.
  while (!closing_.load()) {
    awaitchange(round_, seen, kLookout, sleepers_);
    if (closing_.load()) return;
    const int before = round_.load();
    const bool open = (inside_.fetch_add(1) & kClosed) == 0;
    // Inside an open job the round cannot move on until this worker is
    // out, so this is the round of the job it takes. A closed job's round
    // may have moved on meanwhile: the round seen before is the one missed.
    seen = open ? round_.load() : before;
    if (open) job_.load()->work();
    if (inside_.fetch_sub(1) == (kClosed | 1) && waiting_.load() > 0) wakeall(inside_);
  }
}

}  // namespace zx::render
