#include "cli/bands.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zx::cli {

int bandrows(const render::PictureSpec& spec, size_t bandbytes) {
  const size_t rows = bandbytes / size_t(std::max(spec.width, 1));
  return int(std::clamp<size_t>(rows, 1, size_t(std::max(spec.height, 1))));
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
  bool failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return bool(failure_);
  }
  void rethrow() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
  }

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
  std::thread thread_;  // last: started once everything else exists
};

}  // namespace

void renderrows(const render::PictureSpec& spec, const BandSettings& settings,
                const std::function<void(const uint8_t* row)>& put,
                const std::function<void(long long pixels)>& done) {
  if (spec.width <= 0 || spec.height <= 0) return;
  const int band = bandrows(spec, settings.bandbytes);
  const size_t width = size_t(spec.width);
  Encoder encoder(size_t(band) * width, spec.width, put);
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
      // Column col of the band, its lowest row first, into rows from the top.
      uint8_t* at = buf + size_t(rows - 1) * width + size_t(col);
      for (int r = 0; r < rows; ++r, at -= width) *at = colours[r];
      done(rows);
      return !encoder.failed();
    });
    encoder.hand(rows);
  }
  encoder.drain();
}

}  // namespace zx::cli
