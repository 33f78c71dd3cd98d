// SPDX-License-Identifier: MIT
// The pool without locks: jobs that end before a worker wakes, pools that
// close before their workers start, and every piece of work done once.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/pool.h"

namespace {

// Pieces claimed from a counter by whoever comes, as the engine's jobs do.
class Pieces final : public zx::render::Job {
 public:
  explicit Pieces(int count) : count_(count) {}
  void work() override { take(); }
  void lead() override { take(); }
  void end() override { next_.store(count_); }
  long long sum() const { return sum_.load(); }

 private:
  void take() {
    for (int k = next_.fetch_add(1); k < count_; k = next_.fetch_add(1)) sum_.fetch_add(k);
  }
  const int count_;
  std::atomic<int> next_{0};
  std::atomic<long long> sum_{0};
};

TEST(Pool, EveryPieceIsDoneOnceWhateverTheWorkersWakeFor) {
  for (int threads : {1, 2, 15}) {
    zx::render::Pool pool(threads);
    for (int round = 0; round < 300; ++round) {
      // Jobs of nothing, of a few pieces and of many, and some after a
      // pause long enough for the workers to sleep.
      const int count = round % 3 == 0 ? 0 : round % 3 == 1 ? 5 : 5000;
      if (round % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      // Each job is gone as soon as run returns: a worker that woke too
      // late for it must not touch it (the address sanitizer watches).
      auto job = std::make_unique<Pieces>(count);
      pool.run(*job);
      ASSERT_EQ(job->sum(), (long long)count * (count - 1) / 2) << threads << " threads, round " << round;
    }
  }
}

TEST(Pool, ClosesWhetherItsWorkersHaveStartedOrNot) {
  // A pool made and dropped at once, with or without one job, must not
  // wait for ever on a worker that began after it closed.
  for (int k = 0; k < 200; ++k) {
    zx::render::Pool pool(8);
    if (k % 2) {
      Pieces job(3);
      pool.run(job);
      EXPECT_EQ(job.sum(), 3);
    }
  }
}

// A stop signal is the program's to see: no worker takes one, whatever the
// mask of the thread that made the pool.
TEST(Pool, WorkersTakeNoSignals) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "a page's threads have no process signals to take";
#endif
  class Masks final : public zx::render::Job {
   public:
    void work() override {
      sigset_t now;
      pthread_sigmask(SIG_BLOCK, nullptr, &now);
      if (!sigismember(&now, SIGINT) || !sigismember(&now, SIGTERM)) open_.fetch_add(1);
      seen_.fetch_add(1);
    }
    void lead() override {
      // Long enough for the workers to come in.
      for (int k = 0; k < 2000 && seen_.load() < 3; ++k) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    void end() override {}
    std::atomic<int> open_{0}, seen_{0};
  };
  sigset_t none, before;
  sigemptyset(&none);
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &none, &before), 0);
  {
    zx::render::Pool pool(4);
    Masks job;
    pool.run(job);
    EXPECT_GT(job.seen_.load(), 0);
    EXPECT_EQ(job.open_.load(), 0);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace
