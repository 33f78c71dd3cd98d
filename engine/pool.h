// SPDX-License-Identifier: MIT
// The engine's one pool of threads, for both ways of receiving a picture:
// columns in order on the calling thread (columns.cpp) and bands of rows to
// one writer (rows.cpp). The calling thread always computes too, so a pool
// of n threads starts n - 1 workers.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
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
  // exception from lead is thrown here after that.
  void run(Job& job);

 private:
  void serve();

  std::mutex mutex_;
  std::condition_variable start_, back_;
  Job* job_ = nullptr;
  uint64_t generation_ = 0;
  int busy_ = 0;
  bool closing_ = false;
  std::vector<std::thread> workers_;  // last: started once everything else exists
};

}  // namespace zx::render
