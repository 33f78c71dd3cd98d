// SPDX-License-Identifier: MIT
#include "engine/keptpool.h"

#include <mutex>

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#endif

namespace zx::render {

namespace {

// The pool that waits for the next picture; only a pool with every thread
// it was asked for is kept, so its count is the one asked for.
struct Kept {
  std::mutex mutex;
  std::unique_ptr<Pool> pool;
};

Kept* const theKept = new Kept;  // never destroyed: see kept()

#ifndef __EMSCRIPTEN__
// A child of fork has none of the pool's threads: it forgets the pool (it
// cannot join threads it does not have), and makes its own when it renders.
void beforefork() { theKept->mutex.lock(); }
void afterfork() { theKept->mutex.unlock(); }
void inchild() {
  (void)theKept->pool.release();
  theKept->mutex.unlock();
}
#endif

Kept& kept() {
  // Never destroyed: its sleeping threads end with the process, and no
  // destructor at exit waits for a picture another thread still computes.
#ifndef __EMSCRIPTEN__
  static const bool watched = pthread_atfork(beforefork, afterfork, inchild) == 0;
  (void)watched;
#endif
  return *theKept;
}

// A page's threads come from a fixed set that other work shares: none is
// kept there.
#ifdef __EMSCRIPTEN__
constexpr bool kKeep = false;
#else
constexpr bool kKeep = true;
#endif

}  // namespace

KeptPool::KeptPool(int threads) : threads_(threads) {
  if (kKeep && threads > 1) {
    Kept& k = kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (k.pool && k.pool->threads() == threads) pool_ = std::move(k.pool);
  }
  if (!pool_) pool_ = std::make_unique<Pool>(threads);
}

KeptPool::~KeptPool() {
  // A pool the system gave fewer threads than asked is not kept: the next
  // picture asks again.
  if (!kKeep || threads_ <= 1 || pool_->threads() != threads_) return;
  Kept& k = kept();
  std::unique_ptr<Pool> old;
  {
    std::lock_guard<std::mutex> lock(k.mutex);
    // The latest picture's size of pool is the likeliest next; an older one
    // is let go, outside the lock (its threads are joined).
    old = std::move(k.pool);
    k.pool = std::move(pool_);
  }
}

}  // namespace zx::render
