// SPDX-License-Identifier: MIT
#include "engine/pool.h"

#include <sched.h>

#include <exception>
#include <system_error>

namespace zx::render {

Pool::Pool(int threads) {
  try {
    for (int t = 1; t < threads; ++t) workers_.emplace_back([this] { serve(); });
  } catch (const std::system_error&) {
    // Fewer threads still finish every picture: the calling thread computes
    // whatever no worker takes.
  }
}

Pool::~Pool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  start_.notify_all();
  for (auto& t : workers_) t.join();
}

void Pool::run(Job& job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    busy_ = int(workers_.size());
    ++generation_;
  }
  start_.notify_all();
  std::exception_ptr failure;
  try {
    job.lead();
  } catch (...) {
    failure = std::current_exception();
  }
  job.end();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    back_.wait(lock, [&] { return busy_ == 0; });
    job_ = nullptr;
  }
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
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    start_.wait(lock, [&] { return closing_ || generation_ != seen; });
    if (closing_) return;
    seen = generation_;
    Job* job = job_;
    lock.unlock();
    job->work();
    lock.lock();
    if (--busy_ == 0) back_.notify_all();
  }
}

}  // namespace zx::render
