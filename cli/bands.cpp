#include "cli/bands.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zx::cli {

int bandrows(const render::PictureSpec& spec, size_t bandbytes) {
  const size_t height = size_t(std::max(spec.height, 1));
  // The last band is encoded after the computing has ended; a picture in
  // many bands keeps that tail short.
  const size_t share = (height + kMinBands - 1) / kMinBands;
  const size_t rows = std::min(bandbytes / size_t(std::max(spec.width, 1)), std::max<size_t>(share, kMinBandRows));
  return int(std::clamp<size_t>(rows, 1, height));
}

namespace {

// Two band buffers: the calling thread fills one while the encoding thread
// empties the other.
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
    std::vector<uint8_t> row(static_cast<size_t>(width_));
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
        // The band holds columns, each from its lowest row up; rows go out
        // from the top. Turning them round here keeps the calling thread,
        // which the workers wait on, to one copy per column.
        const size_t rows = size_t(b->rows);
        for (size_t r = rows; r-- > 0;) {
          const uint8_t* from = b->pixels.data() + r;
          for (size_t c = 0; c < size_t(width_); ++c) row[c] = from[c * rows];
          put_(row.data());
        }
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

void renderrows(const render::PictureSpec& spec, const BandSettings& settings,
                const std::function<void(const uint8_t* row)>& put,
                const std::function<void(long long pixels)>& done) {
  if (spec.width <= 0 || spec.height <= 0) return;
  const int band = bandrows(spec, settings.bandbytes);
  Encoder encoder(size_t(band) * size_t(spec.width), spec.width, put);
  // Bands from the top of the picture down; row 0 of the picture is the bottom.
  for (int top = spec.height; top > 0; top -= band) {
    const int first = std::max(0, top - band), rows = top - first;
    uint8_t* buf = encoder.claim();
    if (!buf) break;
    render::RenderSettings rs;
    rs.threads = settings.threads;
    rs.path = settings.path;
    rs.firstrow = first;
    rs.rows = rows;
    render::renderpicture(spec, rs, [&](int col, const uint8_t* colours) {
      std::memcpy(buf + size_t(col) * size_t(rows), colours, size_t(rows));
      done(rows);
      return !encoder.failed();
    });
    encoder.hand(rows);
  }
  encoder.drain();
}

}  // namespace zx::cli
