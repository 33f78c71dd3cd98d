#include "engine/render_pool.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/threading.h>
#else
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace zx::render {

int chunkcolumns(const Picture& pic, int threads) {
  constexpr int kPixelsPerChunk = 2048;
  const int want = (kPixelsPerChunk + pic.yres - 1) / std::max(pic.yres, 1);
  const int fair = pic.xres / (4 * std::max(threads, 1));
  return std::max(1, std::min(want, fair));
}

namespace {

// Sleeping on a word until it changes: Linux futexes, so that a wake-up
// reaches only the threads that wait on that very word. Callers keep count
// of sleepers and skip the system call when nobody sleeps.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

#if defined(__EMSCRIPTEN__)
// In a web page the same, through the browser's atomics wait and notify
// (and without threads, nobody ever sleeps).
void sleepwhile(std::atomic<int>& word, int value) {
#ifdef __EMSCRIPTEN_PTHREADS__
  emscripten_futex_wait(reinterpret_cast<int*>(&word), uint32_t(value), INFINITY);
#else
  (void)word, (void)value;
#endif
}

void wakeall(std::atomic<int>& word) {
#ifdef __EMSCRIPTEN_PTHREADS__
  emscripten_futex_wake(reinterpret_cast<int*>(&word), INT_MAX);
#else
  (void)word;
#endif
}
#else
void sleepwhile(std::atomic<int>& word, int value) {
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void wakeall(std::atomic<int>& word) {
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}
#endif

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
class Pipeline {
 public:
  Pipeline(const Picture& pic, Path path, int threads)
      : pic_(pic), path_(path), chunk_(chunkcolumns(pic, threads)),
        capacity_(chunk_ * std::max(8, 4 * threads)),
        ring_(size_t(capacity_) * size_t(pic.yres)),
        slots_(new std::atomic<int>[size_t(capacity_)]) {
    for (int s = 0; s < capacity_; ++s) slots_[size_t(s)].store(freefor(s), std::memory_order_relaxed);
    try {
      for (int t = 1; t < threads; ++t) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Fewer threads than asked for still finish the picture: the calling
      // thread computes whatever no worker claims.
    }
  }

  // Stops the workers, however the picture ended: every slot word changes,
  // so no worker can sleep through it, then all are woken and joined.
  ~Pipeline() {
    stop_.store(true);
    for (int s = 0; s < capacity_; ++s) {
      slots_[size_t(s)].store(kStopped);
      wakeall(slots_[size_t(s)]);
    }
    for (auto& t : workers_) t.join();
  }

  void run(const ColumnTake& take) {
    const int yres = pic_.yres;
    for (int c = 0; c < pic_.xres; ++c) {
      std::atomic<int>& slot = slots_[size_t(c % capacity_)];
      while (slot.load(std::memory_order_acquire) != c)
        if (!helped()) waitfor(slot, c);
      if (!take(c, ring_.data() + size_t(c % capacity_) * size_t(yres))) return;
      announce(slot, freefor(c + capacity_));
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

  void waitfor(std::atomic<int>& slot, int value) {
    sleepers_.fetch_add(1);
    const int seen = slot.load();
    if (seen != value && seen != kStopped) sleepwhile(slot, seen);
    sleepers_.fetch_sub(1);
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
      // A slot the destructor has stopped stays stopped.
      std::atomic<int>& slot = slots_[size_t(c % capacity_)];
      int word = freefor(c);
      if (slot.compare_exchange_strong(word, c) && sleepers_.load() > 0) wakeall(slot);
    }
  }

  void work() {
#if defined(SCHED_BATCH) && !defined(__EMSCRIPTEN__)  // a page's threads have no scheduler class
    const sched_param batch{};
    sched_setscheduler(0, SCHED_BATCH, &batch);  // this thread only; a refusal changes nothing
#endif
    const int ncols = pic_.xres;
    for (;;) {
      const int c0 = next_.fetch_add(chunk_);
      if (c0 >= ncols || stop_.load()) return;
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

  const Picture pic_;
  const Path path_;
  const int chunk_;
  const int capacity_;  // columns
  std::vector<uint8_t> ring_;
  std::unique_ptr<std::atomic<int>[]> slots_;
  std::atomic<int> next_{0};      // first column not yet claimed
  std::atomic<int> sleepers_{0};  // threads asleep on some slot word
  std::atomic<bool> stop_{false};
  std::vector<std::thread> workers_;  // last: started after everything else exists
};

// One thread: compute a chunk, hand it over, go on.
void renderinline(const Picture& pic, Path path, const ColumnTake& take) {
  const int chunk = chunkcolumns(pic, 1);
  std::vector<uint8_t> buf(size_t(chunk) * size_t(pic.yres));
  for (int c0 = 0; c0 < pic.xres; c0 += chunk) {
    const int c1 = std::min(pic.xres, c0 + chunk);
    computecolumns(pic, c0, c1, buf.data(), path);
    for (int c = c0; c < c1; ++c)
      if (!take(c, buf.data() + size_t(c - c0) * size_t(pic.yres))) return;
  }
}

}  // namespace

void rendercolumns(const Picture& pic, Path path, int threads, const ColumnTake& take) {
  if (pic.xres <= 0 || pic.yres <= 0) return;
  if (threads > 1) {
    Pipeline pipeline(pic, path, threads);
    pipeline.run(take);
    return;
  }
  renderinline(pic, path, take);
}

}  // namespace zx::render
