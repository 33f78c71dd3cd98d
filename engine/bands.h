// SPDX-License-Identifier: MIT
// A picture as rows from the top down, a band of rows at a time, for any
// kind of picture: while the pool computes one band, a thread of its own
// hands the rows of the band before to the writer. The phase-plane picture
// (rows.cpp) and the atlas (atlas.cpp) are its two kinds.
//
// A kind K provides:
//   K::Cell                       what one pixel is (trivially copyable)
//   K::Description                the whole picture as its user describes it
//   K::Plan K::prepare(desc, firstrow, rows)   rows counted from the bottom
//   void K::compute(plan, c0, c1, Cell* out, Path)  columns c0 to c1 - 1,
//                                 each from the plan's first row up
//   int K::chunk(plan, threads)   columns a thread computes in one go
// and a Plan has xres and yres.
#pragma once
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/pool.h"
#include "zorpinex/engine.h"

namespace zx::render {

// Rows in each band: at most about cellsperband cells, and a tall picture
// has at least kMinBands bands of at least kMinBandRows rows, so that the
// last band's encoding is short.
int bandrowsfor(int width, int height, size_t cellsperband);

// The rows of range that exist in a picture of height rows: first (from the
// top) and how many; none when the range starts past the bottom.
struct Span {
  int top = 0, count = 0;
};
Span spanof(const RowRange& range, int height);

namespace bands {

// One band's job: runs of columns claimed with one counter and computed
// straight into the band's buffer. Nothing needs the columns in order
// here, so they are handed over all at once when the band is complete. The
// calling thread computes too, and between its runs tells progress and
// asks whether to stop.
template <class K>
class Band final : public Job {
 public:
  using Cell = typename K::Cell;
  using Plan = typename K::Plan;

  Band(const Plan& plan, Path path, int threads, Cell* buf, const Progress& progress,
       const std::function<bool()>& stop)
      : plan_(plan), path_(path), buf_(buf), progress_(progress), stop_(stop),
        chunk_(K::chunk(plan, threads)), chunks_((plan.xres + chunk_ - 1) / chunk_) {}

  bool stopped() const { return stopped_; }

  void work() override {
    std::vector<Cell> scratch;
    while (runone(scratch)) {
    }
  }

  void lead() override {
    std::vector<Cell> scratch;
    while (runone(scratch)) {
      tell();
      if (stop_ && stop_()) {
        stopped_ = true;
        return;
      }
    }
  }

  // No more runs are taken.
  void end() override { next_.store(chunks_); }

  // The pixels computed since progress was last told.
  void tell() {
    const long long now = pixels_.load();
    if (now != told_ && progress_) progress_(now - told_);
    told_ = now;
  }

 private:
  bool runone(std::vector<Cell>& scratch) {
    const int k = next_.fetch_add(1);
    if (k >= chunks_) return false;
    const int c0 = k * chunk_, c1 = std::min(plan_.xres, c0 + chunk_);
    // Columns come from the bottom up; the band holds rows from the top.
    // Turning the few columns of a run round here, while they are in this
    // core's cache, spares the writer a pass across the band.
    const size_t rows = size_t(plan_.yres), width = size_t(plan_.xres);
    scratch.resize(size_t(c1 - c0) * rows);
    K::compute(plan_, c0, c1, scratch.data(), path_);
    for (size_t r = 0; r < rows; ++r) {
      Cell* to = buf_ + (rows - 1 - r) * width + size_t(c0);
      const Cell* from = scratch.data() + r;
      for (int c = 0; c < c1 - c0; ++c) to[c] = from[size_t(c) * rows];
    }
    pixels_.fetch_add((long long)(c1 - c0) * plan_.yres);
    return true;
  }

  const Plan plan_;
  const Path path_;
  Cell* const buf_;
  const Progress& progress_;
  const std::function<bool()>& stop_;
  const int chunk_, chunks_;
  std::atomic<int> next_{0};
  std::atomic<long long> pixels_{0};
  long long told_ = 0;
  bool stopped_ = false;
};

// Two band buffers: the calling thread has one filled while the writing
// thread empties the other.
template <class Cell>
class Encoder {
 public:
  using Put = std::function<void(const Cell* row)>;

  Encoder(size_t cells, int width, const Put& put) : width_(width), put_(put) {
    for (auto& b : bufs_) b.cells.resize(cells);
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // Without a thread of its own (a page built without threads, or the
      // system refuses one) the rows are handed over on the calling thread.
    }
  }
  ~Encoder() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // The buffer to fill next, once the writer is done with it; null once
  // the writer has failed.
  Cell* claim() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return bufs_[next_].rows == 0 || failure_; });
    return failure_ ? nullptr : bufs_[next_].cells.data();
  }
  // The claimed buffer now holds rows rows.
  void hand(int rows) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bufs_[next_].rows = rows;
      next_ ^= 1;
    }
    changed_.notify_all();
    if (!thread_.joinable()) encode(next_ ^ 1);
  }
  // Waits until every handed row is written; rethrows what put threw.
  void drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return (bufs_[0].rows == 0 && bufs_[1].rows == 0) || failure_; });
    if (failure_) std::rethrow_exception(failure_);
  }
  bool failed() const { return failed_.load(std::memory_order_relaxed); }

 private:
  struct Buffer {
    std::vector<Cell> cells;
    int rows = 0;  // rows waiting to be written; 0: free
  };

  void run() {
    int which = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return bufs_[which].rows > 0 || closing_; });
        if (bufs_[which].rows == 0) return;
      }
      if (!encode(which)) return;
      which ^= 1;
    }
  }

  // Hands buffer which's rows to put; false once put has failed.
  bool encode(int which) {
    Buffer* b = &bufs_[which];
    try {
      for (int r = 0; r < b->rows; ++r) put_(b->cells.data() + size_t(r) * size_t(width_));
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      failed_ = true;
      b->rows = 0;
      changed_.notify_all();
      return false;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      b->rows = 0;
    }
    changed_.notify_all();
    return true;
  }

  const int width_;
  const Put& put_;
  Buffer bufs_[2];
  int next_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closing_ = false;
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
  std::thread thread_;  // last: started once everything else exists
};

}  // namespace bands

// done, stopped, or nomemory (the band buffers could not be had; nothing
// was put). An exception from put is thrown here once no thread runs.
template <class K>
Status renderbands(const typename K::Description& desc, int width, int height, Path path, Pool& pool,
                   const std::function<void(const typename K::Cell*)>& put, const Progress& progress,
                   const std::function<bool()>& stop, size_t bandbytes, const RowRange& range) {
  using Cell = typename K::Cell;
  const Span span = spanof(range, height);
  if (span.count == 0) return Status::done;
  const int band = bandrowsfor(width, span.count, std::max<size_t>(bandbytes / sizeof(Cell), 1));
  std::unique_ptr<bands::Encoder<Cell>> encoder;
  try {
    encoder = std::make_unique<bands::Encoder<Cell>>(size_t(band) * size_t(width), width, put);
  } catch (const std::bad_alloc&) {
    return Status::nomemory;
  }
  const std::function<bool()> halt = [&] { return encoder->failed() || (stop && stop()); };
  bool stopped = false;
  // Bands from the top of the span down; row 0 of the picture is the bottom.
  const int bottom = height - (span.top + span.count);
  for (int top = height - span.top; top > bottom && !stopped; top -= band) {
    Cell* buf = encoder->claim();
    if (!buf) break;
    const int first = std::max(bottom, top - band);
    bands::Band<K> job(K::prepare(desc, first, top - first), path, pool.threads(), buf, progress, halt);
    pool.run(job);
    job.tell();
    // A band that was stopped is not complete: it is not handed over.
    stopped = job.stopped() && !encoder->failed();
    if (!job.stopped()) encoder->hand(top - first);
  }
  encoder->drain();
  return stopped ? Status::stopped : Status::done;
}

}  // namespace zx::render
