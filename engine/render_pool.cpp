#include "engine/render_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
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

// One picture's worth of shared state between the calling thread and the
// workers. Slot s of the ring holds column c with c % capacity == s; a
// worker claims whole chunks, and only once the calling thread has taken
// every column that used to live in those slots.
class Pipeline {
 public:
  Pipeline(const Picture& pic, Path path, int threads)
      : pic_(pic), path_(path), chunk_(chunkcolumns(pic, threads)),
        capacity_(chunk_ * std::max(8, 4 * threads)),
        ring_(size_t(capacity_) * size_t(pic.yres)),
        ready_(size_t(capacity_), -1) {
    try {
      for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Fewer threads than asked for still finish the picture; none at all
      // is reported to the caller through started().
    }
  }

  // Stops and joins the workers, however the picture ended.
  ~Pipeline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    space_.notify_all();
    for (auto& t : workers_) t.join();
  }

  bool started() const { return !workers_.empty(); }

  void run(const ColumnTake& take) {
    const int yres = pic_.yres;
    for (int c = 0; c < pic_.xres; ++c) {
      const int slot = c % capacity_;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return ready_[size_t(slot)] == c; });
      }
      if (!take(c, ring_.data() + size_t(slot) * size_t(yres))) return;
      bool wake;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_[size_t(slot)] = -1;
        consumed_ = c + 1;
        wake = consumed_ % chunk_ == 0;
      }
      if (wake) space_.notify_all();
    }
  }

 private:
  void work() {
    const int ncols = pic_.xres;
    for (;;) {
      int c0, c1;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        space_.wait(lock, [&] {
          return stop_ || next_ >= ncols || std::min(ncols, next_ + chunk_) <= consumed_ + capacity_;
        });
        if (stop_ || next_ >= ncols) return;
        c0 = next_;
        c1 = next_ = std::min(ncols, next_ + chunk_);
      }
      // Chunks start at multiples of the chunk size and the ring holds a
      // whole number of chunks, so a chunk's slots are contiguous.
      computecolumns(pic_, c0, c1, ring_.data() + size_t(c0 % capacity_) * size_t(pic_.yres), path_);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int c = c0; c < c1; ++c) ready_[size_t(c % capacity_)] = c;
      }
      done_.notify_one();
    }
  }

  const Picture pic_;
  const Path path_;
  const int chunk_;
  const int capacity_;  // columns
  std::vector<uint8_t> ring_;
  std::mutex mutex_;
  std::condition_variable done_;   // a chunk is ready
  std::condition_variable space_;  // slots were freed, or stop
  std::vector<int> ready_;         // per slot: the column it holds, -1 if none
  int next_ = 0;                   // first column not yet claimed
  int consumed_ = 0;               // columns taken by the caller
  bool stop_ = false;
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
    if (pipeline.started()) {
      pipeline.run(take);
      return;
    }
  }
  renderinline(pic, path, take);
}

}  // namespace zx::render
