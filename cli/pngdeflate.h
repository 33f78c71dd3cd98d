// SPDX-License-Identifier: MIT
// The zlib stream of a PNG's picture data, deflated on many threads.
//
// The rows are cut into groups of a number of rows that goes by the row's
// length alone, about kGroupBytes each. Every group is deflated on its own,
// with the 32 KiB of data before it as its dictionary (so that little is
// lost at the seams), and ends in a sync flush, which leaves it on a byte
// boundary for the next to follow; the last ends the stream. The checksum
// is put together from the groups' own with adler32_combine. So the stream
// is the same, byte for byte, for any number of threads and however the
// rows are handed in: a picture joined from bands is the picture of one run.
//
// Memory stays bounded: at most a few groups per thread are in hand at
// once, each held only until it is its turn to be written. The buffers of
// a group that has been written serve the next one, and each thread keeps
// the memory of its last stream for its next: deflating a picture
// neither maps fresh pages nor hands them back to the system, which on
// many cores costs the computing threads more than the copying would.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zx::cli {

class ParallelDeflate {
 public:
  // Where the stream goes, in order, on the thread that calls row and
  // finish. It may throw; the deflater is then only fit to be destroyed.
  using Sink = std::function<void(const uint8_t* data, size_t n)>;

  static constexpr size_t kGroupBytes = size_t(256) << 10;
  // Groups in hand, deflated or waiting to be, are about two for each
  // thread, but rows of a very wide picture at most about this many bytes
  // of them (and two groups at the least). Beside a computing picture the
  // deflating threads fall behind in bursts (the computing has the cores),
  // and a writer held back at the last band would leave its last groups
  // to be deflated one after another once the computing is over.
  static constexpr size_t kInHandBytes = size_t(8) << 20;

  // rows rows of width bytes each, at zlib's level (ISA-L, where it deflates
  // the groups after the first, has a fast level of its own; the header
  // names this one); threads counts the calling one, which deflates too
  // when the others are behind (1: all of it, no thread is started).
  ParallelDeflate(size_t width, long long rows, int level, int threads, Sink sink);
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  // The next row's width bytes, which go in after the filter byte 0. Out
  // of memory throws std::bad_alloc.
  void row(const uint8_t* bytes);
  // Writes what is left; every row must have been given.
  void finish();

  // Rows in each group for rows of this many bytes, filter byte included.
  static size_t grouprows(size_t rowbytes);
  // What deflates the groups in this build: "isa-l" where the build has
  // it (much the faster; the first group, which has no dictionary, is
  // zlib's all the same), "zlib" otherwise. Either stream is zlib's format.
  static const char* library();

 private:
  struct Group;
  class Scratch;
  void seal();
  void deflate(Group& g, Scratch& scratch) const;
  bool deflatezlib(Group& g, Scratch* scratch, size_t lead, size_t& outsize) const;
#if defined(ZX_HAVE_ISAL)
  bool deflateisal(Group& g, Scratch& scratch, size_t& outsize) const;
#endif
  void worker();
  void stop();  // every thread back
  bool helponce(std::unique_lock<std::mutex>& lock, Scratch& scratch);
  void writeready(bool wait);

  const size_t rowbytes_;  // the filter byte and the row
  const long long rows_;
  const int level_;
  const size_t perGroup_;
  const size_t cap_;  // groups in hand at most
  Sink sink_;

  long long given_ = 0;  // rows handed in
  std::unique_ptr<Group> filling_;
  std::vector<uint8_t> tail_;  // the last 32 KiB of data before filling_
  unsigned long adler_ = 1;

  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<std::unique_ptr<Group>> inhand_;  // sealed, in stream order
  size_t next_ = 0;                            // inhand_[next_] is the first not yet taken
  std::vector<std::unique_ptr<Group>> spare_;  // written, their buffers kept for the next
  std::unique_ptr<Scratch> scratch_;           // the calling thread's deflating memory
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace zx::cli
