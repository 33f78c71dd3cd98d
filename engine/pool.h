// SPDX-License-Identifier: MIT
// The engine's one pool of threads, for both ways of receiving a picture:
// columns in order on the calling thread (columns.cpp) and bands of rows to
// one writer (rows.cpp). The calling thread always computes too, so a pool
// of n threads starts n - 1 workers.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace zx::render {

// One piece of work that every thread of the pool takes part in.
class Job {
 public:
  virtual ~Job() = default;
  // On each worker; returns when the job has nothing left for it. Must not
  // throw.
  virtual void work() = 0;
  // On the calling thread, beside the workers.
  virtual void lead() = 0;
  // After lead has returned or thrown: makes every work() return soon.
  virtual void end() = 0;
};

class Pool {
 public:
  // threads counts the calling thread. Fewer workers than asked for start
  // when the system refuses more; threads() says how many there are.
  explicit Pool(int threads);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  int threads() const { return int(workers_.size()) + 1; }

  // Runs job.work() on every worker and job.lead() on the calling thread,
  // then job.end(); returns once every worker is back from work(). An
  // exception from lead is thrown here after that. One job at a time.
  void run(Job& job);

 private:
  void serve();

  // Without a lock: a worker waits for the round to change, enters the
  // job if it is still open, and counts itself out. The calling thread does
  // not wait for workers that have not woken: when its own part is done it
  // closes the job and waits only for those inside.
  static constexpr int kClosed = 1 << 30;
  std::atomic<Job*> job_{nullptr};
  std::atomic<int> round_{0};      // changes for each job, and at closing
  std::atomic<int> inside_{kClosed};  // workers inside the job, and kClosed once no more may enter
  std::atomic<int> sleepers_{0};   // workers asleep on round_
  std::atomic<int> waiting_{0};    // 1 while the calling thread sleeps on inside_
  std::atomic<bool> closing_{false};
  std::vector<std::thread> workers_;  // last: started once everything else exists
};

}  // namespace zx::render
