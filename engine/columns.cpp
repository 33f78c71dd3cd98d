// SPDX-License-Identifier: MIT
#include "engine/columns.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "engine/futex.h"
#include "engine/pool.h"

namespace zx::render {

namespace {

// One picture's worth of shared state between the calling thread and the
// workers, without a lock: chunks are claimed in order from one counter,
// and each ring slot's word says what the slot is doing. Slot s holds
// column c with c % capacity == s; its word is c while column c waits to
// be taken, and free(c) once column c may be computed into it.
//
// The calling thread computes too: whenever the column it needs next is
// still being computed, it claims the next free chunk itself instead of
// sleeping. So threads - 1 workers are started, every core does picture
// work, and the program thread is never left waiting behind a machine
// full of workers for a turn on a core. Workers also run as batch
// threads, so that the calling thread, when it wakes, does not queue
// behind them either.
class Pipeline final : public Job {
 public:
  // threads: the pool's, which sizes the chunks and the ring.
  Pipeline(const Picture& pic, Path path, int threads, const ColumnTake& take, const std::function<bool()>& stop)
      : pic_(pic), path_(path), take_(take), stop_(stop), chunk_(chunkcolumns(pic, threads)),
        capacity_(chunk_ * std::max(8, 4 * threads)),
        ring_(size_t(capacity_) * size_t(pic.yres)),
        slots_(new std::atomic<int>[size_t(capacity_)]) {
    for (int s = 0; s < capacity_; ++s) slots_[size_t(s)].store(freefor(s), std::memory_order_relaxed);
  }

  bool stopped() const { return stopped_; }

  void lead() override {
    const int yres = pic_.yres;
    for (int c = 0; c < pic_.xres; ++c) {
      std::atomic<int>& slot = slots_[size_t(c % capacity_)];
      while (slot.load(std::memory_order_acquire) != c)
        if (!helped()) waitfor(slot, c);
      if (!take_(c, ring_.data() + size_t(c % capacity_) * size_t(yres)) || (stop_ && stop_())) {
        stopped_ = true;
        return;
      }
      announce(slot, freefor(c + capacity_));
    }
  }

  // Stops the workers, however the picture ended: every slot word changes,
  // so no worker can sleep through it, then all are woken.
  void end() override {
    ended_.store(true);
    for (int s = 0; s < capacity_; ++s) {
      slots_[size_t(s)].store(kStopped);
      wakeall(slots_[size_t(s)]);
    }
  }

  void work() override {
    const int ncols = pic_.xres;
    for (;;) {
      const int c0 = next_.fetch_add(chunk_);
      if (c0 >= ncols || ended_.load()) return;
      const int c1 = std::min(ncols, c0 + chunk_);
      // The caller frees slots in order: once the chunk's last slot is
      // free for it, so are the others.
      std::atomic<int>& last = slots_[size_t((c1 - 1) % capacity_)];
      for (int word = last.load(std::memory_order_acquire); word != freefor(c1 - 1);
           word = last.load(std::memory_order_acquire)) {
        if (word == kStopped) return;
        waitfor(last, freefor(c1 - 1));
      }
      compute(c0, c1);
    }
  }

 private:
  static constexpr int kStopped = INT_MIN;
  // The word of a slot that column c may be computed into; never a column.
  static int freefor(int c) { return -1 - c; }

  // Sequentially consistent, as the sleepers' count, so that a sleeper
  // either sees the new word or is woken.
  void announce(std::atomic<int>& slot, int value) {
    slot.store(value);
    if (sleepers_.load() > 0) wakeall(slot);
  }

  // A column is a fraction of a millisecond of work: the wait looks out
  // on the core a little before it sleeps, since a thread put to sleep
  // takes about as long again to wake.
  void waitfor(std::atomic<int>& slot, int value) {
    const int seen = slot.load();
    if (seen != value && seen != kStopped) awaitchange(slot, seen, std::chrono::microseconds(50), sleepers_);
  }

  // The calling thread computes the next free chunk if its slots are free
  // now; it never waits for space, which only it can make.
  bool helped() {
    int c0 = next_.load();
    const int c1 = std::min(pic_.xres, c0 + chunk_);
    if (c0 >= pic_.xres) return false;
    if (slots_[size_t((c1 - 1) % capacity_)].load(std::memory_order_acquire) != freefor(c1 - 1)) return false;
    if (!next_.compare_exchange_strong(c0, c0 + chunk_)) return true;  // taken meanwhile: look again
    compute(c0, c1);
    return true;
  }

  void compute(int c0, int c1) {
    // Chunks start at multiples of the chunk size and the ring holds a
    // whole number of chunks, so a chunk's slots are contiguous.
    computecolumns(pic_, c0, c1, ring_.data() + size_t(c0 % capacity_) * size_t(pic_.yres), path_);
    for (int c = c0; c < c1; ++c) {
      // A slot that end() has stopped stays stopped.
      std::atomic<int>& slot = slots_[size_t(c % capacity_)];
      int word = freefor(c);
      if (slot.compare_exchange_strong(word, c) && sleepers_.load() > 0) wakeall(slot);
    }
  }

  const Picture pic_;
  const Path path_;
  const ColumnTake& take_;
  const std::function<bool()>& stop_;
  const int chunk_;
  const int capacity_;  // columns
  std::vector<uint8_t> ring_;
  std::unique_ptr<std::atomic<int>[]> slots_;
  std::atomic<int> next_{0};      // first column not yet claimed
  std::atomic<int> sleepers_{0};  // threads asleep on some slot word
  std::atomic<bool> ended_{false};
  bool stopped_ = false;
};

}  // namespace

Status rendercolumns(const Picture& pic, Path path, Pool& pool, const ColumnTake& take,
                     const std::function<bool()>& stop) {
  if (pool.threads() > 1) {
    std::unique_ptr<Pipeline> pipeline;
    try {
      pipeline = std::make_unique<Pipeline>(pic, path, pool.threads(), take, stop);
    } catch (const std::bad_alloc&) {
      return Status::nomemory;
    }
    pool.run(*pipeline);
    return pipeline->stopped() ? Status::stopped : Status::done;
  }
  // One thread: compute a chunk, hand it over, go on.
  const int chunk = chunkcolumns(pic, 1);
  std::vector<uint8_t> buf;
  try {
    buf.resize(size_t(chunk) * size_t(pic.yres));
  } catch (const std::bad_alloc&) {
    return Status::nomemory;
  }
  for (int c0 = 0; c0 < pic.xres; c0 += chunk) {
    const int c1 = std::min(pic.xres, c0 + chunk);
    computecolumns(pic, c0, c1, buf.data(), path);
    for (int c = c0; c < c1; ++c)
      if (!take(c, buf.data() + size_t(c - c0) * size_t(pic.yres)) || (stop && stop())) return Status::stopped;
  }
  return Status::done;
}

}  // namespace zx::render
