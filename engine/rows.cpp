// A picture as rows from the top down, a band of rows at a time: while the
// pool computes one band, a thread of its own hands the rows of the band
// before to the writer.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/rows.h"
#include "engine/pool.h"

namespace zx::render {

int bandrows(const PictureSpec& desc, size_t bandbytes) {
  const size_t height = size_t(std::max(desc.height, 1));
  // The last band is encoded after the computing has ended; a picture in
  // many bands keeps that tail short.
  const size_t share = (height + kMinBands - 1) / kMinBands;
  const size_t rows = std::min(bandbytes / size_t(std::max(desc.width, 1)), std::max<size_t>(share, kMinBandRows));
  return int(std::clamp<size_t>(rows, 1, height));
}

namespace {

// One band's job: runs of columns claimed with one counter and computed
// straight into the band's buffer. Nothing needs the columns in order
// here, so they are handed over all at once when the band is complete. The
// calling thread computes too, and between its runs tells progress and
// asks whether to stop.
class Band final : public Job {
 public:
  Band(const Picture& pic, Path path, int threads, uint8_t* buf, const Progress& progress,
       const std::function<bool()>& stop)
      : pic_(pic), path_(path), buf_(buf), progress_(progress), stop_(stop),
        chunk_(chunkcolumns(pic, threads)), chunks_((pic.xres + chunk_ - 1) / chunk_) {}

  bool stopped() const { return stopped_; }

  void work() override {
    std::vector<uint8_t> scratch;
    while (runone(scratch)) {
    }
  }

  void lead() override {
    std::vector<uint8_t> scratch;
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
  bool runone(std::vector<uint8_t>& scratch) {
    const int k = next_.fetch_add(1);
    if (k >= chunks_) return false;
    const int c0 = k * chunk_, c1 = std::min(pic_.xres, c0 + chunk_);
    // Columns come from the bottom up; the band holds rows from the top.
    // Turning the few columns of a run round here, while they are in this
    // core's cache, spares the encoder a pass across the band.
    const size_t rows = size_t(pic_.yres), width = size_t(pic_.xres);
    scratch.resize(size_t(c1 - c0) * rows);
    computecolumns(pic_, c0, c1, scratch.data(), path_);
    for (size_t r = 0; r < rows; ++r) {
      uint8_t* to = buf_ + (rows - 1 - r) * width + size_t(c0);
      const uint8_t* from = scratch.data() + r;
      for (int c = 0; c < c1 - c0; ++c) to[c] = from[size_t(c) * rows];
    }
    pixels_.fetch_add((long long)(c1 - c0) * pic_.yres);
    return true;
  }

  const Picture pic_;
  const Path path_;
  uint8_t* const buf_;
  const Progress& progress_;
  const std::function<bool()>& stop_;
  const int chunk_, chunks_;
  std::atomic<int> next_{0};
  std::atomic<long long> pixels_{0};
  long long told_ = 0;
  bool stopped_ = false;
};

// Two band buffers: the calling thread has one filled while the encoding
// thread empties the other.
class Encoder {
 public:
  Encoder(size_t bytes, int width, const RowPut& put)
      : width_(width), put_(put) {
    for (auto& b : bufs_) b.pixels.resize(bytes);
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

  // The buffer to fill next, once the encoder is done with it; null once
  // the encoder has failed.
  uint8_t* claim() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return bufs_[next_].rows == 0 || failure_; });
    return failure_ ? nullptr : bufs_[next_].pixels.data();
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
  // Waits until every handed row is encoded; rethrows what put threw.
  void drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return (bufs_[0].rows == 0 && bufs_[1].rows == 0) || failure_; });
    if (failure_) std::rethrow_exception(failure_);
  }
  bool failed() const { return failed_.load(std::memory_order_relaxed); }

 private:
  struct Buffer {
    std::vector<uint8_t> pixels;
    int rows = 0;  // rows waiting to be encoded; 0: free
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
      for (int r = 0; r < b->rows; ++r) put_(b->pixels.data() + size_t(r) * size_t(width_));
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
  const RowPut& put_;
  Buffer bufs_[2];
  int next_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closing_ = false;
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
  std::thread thread_;  // last: started once everything else exists
};

}  // namespace

Status renderbands(const PictureSpec& desc, Path path, Pool& pool, const RowPut& put, const Progress& progress,
                   const std::function<bool()>& stop, size_t bandbytes) {
  const int band = bandrows(desc, bandbytes);
  std::unique_ptr<Encoder> encoder;
  try {
    encoder = std::make_unique<Encoder>(size_t(band) * size_t(desc.width), desc.width, put);
  } catch (const std::bad_alloc&) {
    return Status::nomemory;
  }
  const std::function<bool()> halt = [&] { return encoder->failed() || (stop && stop()); };
  bool stopped = false;
  // Bands from the top of the picture down; row 0 of the picture is the bottom.
  for (int top = desc.height; top > 0 && !stopped; top -= band) {
    uint8_t* buf = encoder->claim();
    if (!buf) break;
    const int first = std::max(0, top - band);
    Band job(prepare(desc, first, top - first), path, pool.threads(), buf, progress, halt);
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
