#include "cli/bands.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zx::cli {

int bandrows(const render::PictureSpec& desc, size_t bandbytes) {
  const size_t height = size_t(std::max(desc.height, 1));
  // The last band is encoded after the computing has ended; a picture in
  // many bands keeps that tail short.
  const size_t share = (height + kMinBands - 1) / kMinBands;
  const size_t rows = std::min(bandbytes / size_t(std::max(desc.width, 1)), std::max<size_t>(share, kMinBandRows));
  return int(std::clamp<size_t>(rows, 1, height));
}

namespace {

// Workers that compute one band at a time, runs of columns straight into
// the band's buffer. Nothing needs the columns in order here, so they are
// claimed with one counter and handed over all at once, not column by column.
class Workers {
 public:
  Workers(int threads, render::Path path) : path_(path) {
    for (int t = 0; t < std::max(threads, 1); ++t) threads_.emplace_back([this] { work(); });
  }
  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    start_.notify_all();
    for (auto& t : threads_) t.join();
  }

  // Computes pic's pixels into buf, rows from the top, pic.xres each.
  // Every interval, and at the end, tells done the pixels computed since;
  // stops early when stop() says so.
  template <class Done, class Stop>
  void band(const render::Picture& pic, uint8_t* buf, Done&& done, Stop&& stop) {
    const int chunk = std::max(1, std::min(kChunkPixels / std::max(pic.yres, 1), pic.xres / (4 * int(threads_.size()))));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pic_ = pic;
      buf_ = buf;
      chunk_ = chunk;
      chunks_ = (pic.xres + chunk - 1) / chunk;
      ++generation_;
      next_.store(generation_ << 32);
    }
    start_.notify_all();
    long long reported = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    // Over once every chunk is taken (or skipped after a stop) and no
    // worker is still at one.
    auto over = [&] { return (next_.load() & kIndex) >= uint64_t(chunks_) && busy_ == 0; };
    for (;;) {
      const bool ended = over();
      lock.unlock();
      const long long now = pixels_.load();
      if (now != reported) done(now - reported);
      reported = now;
      if (ended) break;
      if (stop()) next_.store(generation_ << 32 | uint64_t(chunks_));  // no more chunks are taken
      lock.lock();
      ended_.wait_for(lock, kReportEvery, over);
    }
    pixels_.store(0);
  }

 private:
  static constexpr int kChunkPixels = 8192;
  static constexpr uint64_t kIndex = 0xFFFFFFFF;  // next_: the band's generation above, its next chunk here
  static constexpr auto kReportEvery = std::chrono::milliseconds(50);

  void work() {
    // Batch threads: the encoding thread, when it wakes, does not queue
    // behind a machine full of workers.
#ifdef SCHED_BATCH
    const sched_param batch{};
    sched_setscheduler(0, SCHED_BATCH, &batch);  // this thread only; a refusal changes nothing
#endif
    std::vector<uint8_t> scratch;
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      start_.wait(lock, [&] { return closing_ || generation_ != seen; });
      if (closing_) return;
      seen = generation_;
      ++busy_;
      const render::Picture pic = pic_;
      uint8_t* const buf = buf_;
      const int chunk = chunk_, chunks = chunks_;
      lock.unlock();
      // A chunk is taken only while this band is still the current one: a
      // worker that wakes after its band was finished by the others must
      // not take the next band's chunks for it.
      const size_t rows = size_t(pic.yres), width = size_t(pic.xres);
      for (uint64_t v = next_.load();;) {
        if (v >> 32 != seen || (v & kIndex) >= uint64_t(chunks)) break;
        if (!next_.compare_exchange_weak(v, v + 1)) continue;
        const int c0 = int(v & kIndex) * chunk, c1 = std::min(pic.xres, c0 + chunk);
        // Columns come from the bottom up; the band holds rows from the top.
        // Turning the few columns of a chunk round here, while they are in
        // this core's cache, spares the encoder a pass across the band.
        scratch.resize(size_t(c1 - c0) * rows);
        render::computecolumns(pic, c0, c1, scratch.data(), path_);
        for (size_t r = 0; r < rows; ++r) {
          uint8_t* to = buf + (rows - 1 - r) * width + size_t(c0);
          const uint8_t* from = scratch.data() + r;
          for (int c = 0; c < c1 - c0; ++c) to[c] = from[size_t(c) * rows];
        }
        pixels_.fetch_add((long long)(c1 - c0) * pic.yres);
        v = next_.load();
      }
      lock.lock();
      --busy_;
      ended_.notify_all();
    }
  }

  const render::Path path_;
  std::mutex mutex_;
  std::condition_variable start_, ended_;
  render::Picture pic_;
  uint8_t* buf_ = nullptr;
  int chunk_ = 1, chunks_ = 0, busy_ = 0;
  uint64_t generation_ = 0;
  bool closing_ = false;
  std::atomic<uint64_t> next_{0};
  std::atomic<long long> pixels_{0};
  std::vector<std::thread> threads_;  // last: started once everything else exists
};

// Two band buffers: the calling thread has one filled while the encoding
// thread empties the other.
class Encoder {
 public:
  Encoder(size_t bytes, int width, const std::function<void(const uint8_t*)>& put)
      : width_(width), put_(put) {
    for (auto& b : bufs_) b.pixels.resize(bytes);
    thread_ = std::thread([this] { run(); });
  }
  ~Encoder() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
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
      Buffer* b;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return bufs_[which].rows > 0 || closing_; });
        if (bufs_[which].rows == 0) return;
        b = &bufs_[which];
      }
      try {
        for (int r = 0; r < b->rows; ++r) put_(b->pixels.data() + size_t(r) * size_t(width_));
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::current_exception();
        failed_ = true;
        b->rows = 0;
        changed_.notify_all();
        return;
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        b->rows = 0;
      }
      changed_.notify_all();
      which ^= 1;
    }
  }

  const int width_;
  const std::function<void(const uint8_t*)>& put_;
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

void renderrows(const render::PictureSpec& desc, const BandSettings& settings,
                const std::function<void(const uint8_t* row)>& put,
                const std::function<void(long long pixels)>& done) {
  if (desc.width <= 0 || desc.height <= 0) return;
  const int band = bandrows(desc, settings.bandbytes);
  Encoder encoder(size_t(band) * size_t(desc.width), desc.width, put);
  Workers workers(settings.threads, settings.path);
  // Bands from the top of the picture down; row 0 of the picture is the bottom.
  for (int top = desc.height; top > 0; top -= band) {
    uint8_t* buf = encoder.claim();
    if (!buf) break;
    render::RenderSettings rs;
    rs.firstrow = std::max(0, top - band);
    rs.rows = top - rs.firstrow;
    workers.band(render::prepare(desc, rs), buf, done, [&] { return encoder.failed(); });
    encoder.hand(rs.rows);
  }
  encoder.drain();
}

}  // namespace zx::cli
