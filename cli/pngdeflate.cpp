// SPDX-License-Identifier: MIT
#include "cli/pngdeflate.h"

#include <zlib.h>
#if defined(ZX_HAVE_ISAL)
#include <isa-l/igzip_lib.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <system_error>

namespace zx::cli {

namespace {

constexpr size_t kWindow = size_t(1) << 15;  // deflate's 32 KiB

// The two bytes before the deflate data: a 32 KiB window, zlib's level
// class for this level (as zlib itself writes it), no preset dictionary.
std::array<uint8_t, 2> zlibheader(int level) {
  const unsigned flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (flevel << 6);
  header += 31 - header % 31;
  return {uint8_t(header >> 8), uint8_t(header)};
}

// The checksum of n bytes after adler, as zlib's adler32 gives it, 16
// bytes a step: zlib's own takes a byte at a time, and its checksum of a
// whole picture's data is time the computing could have had.
unsigned long checksum(unsigned long adler, const uint8_t* p, size_t n) {
#if defined(__SSE2__)
  constexpr uint32_t kBase = 65521;
  constexpr size_t kRun = 5552 / 16 * 16;  // bytes before the sums must be reduced (zlib's NMAX)
  uint64_t s1 = adler & 0xffff, s2 = adler >> 16;
  const __m128i zero = _mm_setzero_si128();
  const __m128i high = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i low = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (n >= 16) {
    const size_t run = std::min(n, kRun) & ~size_t(15);
    // Over the run: the bytes' sum, the sum of that sum before each step,
    // and the bytes weighted by how far each is from its step's end.
    __m128i sum = zero, before = zero, weighted = zero;
    for (size_t i = 0; i < run; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      before = _mm_add_epi32(before, sum);
      sum = _mm_add_epi32(sum, _mm_sad_epu8(v, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), high));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), low));
    }
    alignas(16) uint32_t a[4], b[4], c[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(a), sum);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), before);
    _mm_store_si128(reinterpret_cast<__m128i*>(c), weighted);
    s2 += s1 * run + 16 * (uint64_t(b[0]) + b[2]) + uint64_t(c[0]) + c[1] + c[2] + c[3];
    s1 += uint64_t(a[0]) + a[2];
    s1 %= kBase;
    s2 %= kBase;
    p += run;
    n -= run;
  }
  for (; n > 0; --n) {
    s1 += *p++;
    s2 += s1;
  }
  return ((s2 % kBase) << 16) | (s1 % kBase);
#else
  return adler32(adler, p, uInt(n));
#endif
}

}  // namespace

struct ParallelDeflate::Group {
  std::vector<uint8_t> data;  // the rows, filter bytes and all
  std::vector<uint8_t> dict;  // up to 32 KiB of the data before
  // The deflated group, ready to be written: outsize of room bytes. Not a
  // vector, which would clear all of the room before zlib fills it.
  std::unique_ptr<uint8_t[]> out;
  size_t room = 0, outsize = 0;
  unsigned long adler = 1;  // the data's own checksum
  size_t length = 0;        // the data's length
  bool first = false, last = false;
  bool done = false;      // out is complete
  bool nomemory = false;  // the deflater or the buffers could not have their memory

  // At least n bytes of room, the first kept bytes of out kept; false when
  // there is no memory for them.
  bool reserve(size_t n, size_t kept) {
    if (n <= room) return true;
    std::unique_ptr<uint8_t[]> more(new (std::nothrow) uint8_t[n]);
    if (!more) return false;
    if (kept) std::memcpy(more.get(), out.get(), kept);
    out = std::move(more);
    room = n;
    return true;
  }
};

#if defined(ZX_HAVE_ISAL)
// ISA-L deflates the groups: five times as fast as zlib on this data, for
// files about 6 % larger, the same pixels. Its level 2 is the best of its
// fast ones here; level 1 saves little time and loses more in size.
constexpr int kIsalLevel = 2;
constexpr size_t kIsalLevelBuf = ISAL_DEF_LVL2_DEFAULT;

// ISA-L's stream and its level's buffer, had for the thread's first group
// and kept for every one after: together some 400 KiB, which fresh for each
// group would be pages mapped and handed back again every millisecond or so.
class ParallelDeflate::Scratch {
 public:
  // The stream, set up afresh for a new group; null when there is no
  // memory for it.
  isal_zstream* stream() {
    if (!stream_ || !buf_) {
      stream_.reset(new (std::nothrow) isal_zstream);
      buf_.reset(new (std::nothrow) uint8_t[kIsalLevelBuf]);
      if (!stream_ || !buf_) return nullptr;
    }
    isal_deflate_init(stream_.get());
    stream_->level = kIsalLevel;
    stream_->level_buf = buf_.get();
    stream_->level_buf_size = kIsalLevelBuf;
    stream_->gzip_flag = IGZIP_DEFLATE;
    return stream_.get();
  }

 private:
  std::unique_ptr<isal_zstream> stream_;
  std::unique_ptr<uint8_t[]> buf_;
};
#else
// What zlib asks for while it deflates one group, cut from a block kept
// from the thread's last stream; what did not fit is had afresh, and next
// time the block is as large as all of it. Nothing is given back until
// the thread ends. zlib's window and tables come to it as they were left,
// which it never reads before writing (malloc's memory is no cleaner).
class ParallelDeflate::Scratch {
 public:
  // Before each stream.
  void reset() {
    if (!extra_.empty()) {
      const size_t want = used_ + extraBytes_;
      extra_.clear();
      extraBytes_ = 0;
      block_.reset(new (std::nothrow) uint8_t[want]);
      size_ = block_ ? want : 0;
    }
    used_ = 0;
  }

  static voidpf alloc(voidpf opaque, uInt items, uInt size) {
    return static_cast<Scratch*>(opaque)->take(size_t(items) * size_t(size));
  }
  static void release(voidpf, voidpf) {}

 private:
  void* take(size_t n) {
    n = (n + 63) & ~size_t(63);  // every piece as aligned as the block
    if (size_ - used_ >= n) {
      void* p = block_.get() + used_;
      used_ += n;
      return p;
    }
    try {
      extra_.emplace_back(new uint8_t[n]);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    extraBytes_ += n;
    return extra_.back().get();
  }

  std::unique_ptr<uint8_t[]> block_;
  size_t size_ = 0, used_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> extra_;
  size_t extraBytes_ = 0;
};
#endif

const char* ParallelDeflate::library() {
#if defined(ZX_HAVE_ISAL)
  return "isa-l";
#else
  return "zlib";
#endif
}

size_t ParallelDeflate::grouprows(size_t rowbytes) {
  return std::max<size_t>(1, kGroupBytes / std::max<size_t>(rowbytes, 1));
}

ParallelDeflate::ParallelDeflate(size_t width, long long rows, int level, int threads, Sink sink)
    : rowbytes_(width + 1), rows_(rows), level_(level), perGroup_(grouprows(width + 1)),
      cap_(threads > 1 ? std::clamp<size_t>(kInHandBytes / (perGroup_ * rowbytes_), 2, 2 * size_t(threads) + 2) : 1),
      sink_(std::move(sink)), scratch_(std::make_unique<Scratch>()) {
  // Groups in being are at most those in hand and the one being filled.
  spare_.reserve(cap_ + 1);
  // Threads are started only for a picture of more than one group.
  if (threads > 1 && (long long)perGroup_ < rows) {
    try {
      for (size_t t = 1; t < size_t(threads) && t <= cap_; ++t) workers_.emplace_back([this] { worker(); });
    } catch (const std::system_error&) {
      // Fewer threads than asked: the calling thread does the rest.
    } catch (...) {
      stop();
      throw;
    }
  }
}

ParallelDeflate::~ParallelDeflate() { stop(); }

void ParallelDeflate::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  work_.notify_all();
  for (auto& t : workers_) t.join();
  workers_.clear();
}

void ParallelDeflate::row(const uint8_t* bytes) {
  if (!filling_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!filling_) filling_ = std::make_unique<Group>();
    filling_->first = given_ == 0;
    filling_->dict = tail_;
    filling_->data.reserve(perGroup_ * rowbytes_);
  }
  // No filter: indexed pictures compress best unfiltered.
  filling_->data.push_back(0);
  filling_->data.insert(filling_->data.end(), bytes, bytes + rowbytes_ - 1);
  ++given_;
  if (filling_->data.size() >= perGroup_ * rowbytes_ || given_ == rows_) seal();
}

void ParallelDeflate::finish() {
  if (given_ == 0 && !filling_) {
    // A picture of no rows still has a stream that ends.
    filling_ = std::make_unique<Group>();
    filling_->first = true;
    seal();
  }
  writeready(true);
}

// The group being filled goes to the threads; the next one's dictionary is
// the end of what came before it.
void ParallelDeflate::seal() {
  Group& g = *filling_;
  g.last = given_ >= rows_;
  g.length = g.data.size();
  if (!g.last) {
    if (g.data.size() >= kWindow) {
      tail_.assign(g.data.end() - kWindow, g.data.end());
    } else {
      tail_.insert(tail_.end(), g.data.begin(), g.data.end());
      if (tail_.size() > kWindow) tail_.erase(tail_.begin(), tail_.end() - kWindow);
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inhand_.push_back(std::move(filling_));
  }
  work_.notify_one();
  writeready(false);
}

#if defined(ZX_HAVE_ISAL)
// ISA-L deflates a group that has a dictionary. Its fast code for a stream
// with no history before it hashes the third byte from the stream's own
// address, not the data, so that where its memory happens to lie could
// change a picture's bytes from one run to the next; the stream's first
// group, the only one without a dictionary, goes to zlib instead. The room
// it is given is a sum of the group's length, never the buffer's size,
// which depends on the groups the buffer served before.
bool ParallelDeflate::deflateisal(Group& g, Scratch& scratch, size_t& outsize) const {
  isal_zstream* z = scratch.stream();
  if (!z || isal_deflate_set_dict(z, g.dict.data(), uint32_t(g.dict.size())) != COMP_OK) return false;
  // Room for the whole group at once, were it all stored blocks, the
  // flush's empty block and the checksum: one call does it.
  size_t want = g.length + g.length / 64 + 64 + 4;
  if (!g.reserve(want, 0)) return false;
  z->next_in = g.data.data();
  z->avail_in = uint32_t(g.length);
  // The last group ends the stream as zlib's Z_FINISH does; the others
  // end on a byte boundary for the next to follow.
  z->flush = g.last ? NO_FLUSH : SYNC_FLUSH;
  z->end_of_stream = g.last ? 1 : 0;
  z->next_out = g.out.get();
  z->avail_out = uint32_t(want);
  for (;;) {
    if (isal_deflate(z) != COMP_OK) return false;
    if (z->avail_in == 0 && z->internal_state.state == (g.last ? ZSTATE_END : ZSTATE_NEW_HDR)) break;
    // Short of room after all: more, and on.
    const size_t used = want - z->avail_out;
    want *= 2;
    if (!g.reserve(want, used)) return false;
    z->next_out = g.out.get() + used;
    z->avail_out = uint32_t(want - used);
  }
  outsize = want - z->avail_out;
  return true;
}
#endif

// zlib deflates one group after `lead` bytes of room, in scratch's memory
// where there is one (zlib's own otherwise).
bool ParallelDeflate::deflatezlib(Group& g, Scratch* scratch, size_t lead, size_t& outsize) const {
  z_stream z{};
#if !defined(ZX_HAVE_ISAL)
  scratch->reset();
  z.zalloc = Scratch::alloc;
  z.zfree = Scratch::release;
  z.opaque = scratch;
#else
  (void)scratch;
#endif
  if (deflateInit2(&z, level_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  bool ok = g.dict.empty() || deflateSetDictionary(&z, g.dict.data(), uInt(g.dict.size())) == Z_OK;
  // Room for the whole group at once, the flush's empty block, the header
  // and the checksum: one call does it.
  ok = ok && g.reserve(lead + deflateBound(&z, uLong(g.length)) + 16 + 4, 0);
  const int flush = g.last ? Z_FINISH : Z_SYNC_FLUSH;
  z.next_in = g.data.data();
  z.avail_in = uInt(g.length);
  if (ok) {
    z.next_out = g.out.get() + lead;
    z.avail_out = uInt(g.room - lead);
  }
  while (ok) {
    const int r = ::deflate(&z, flush);
    if (r == Z_STREAM_ERROR) {
      ok = false;
      break;
    }
    if (g.last ? r == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) break;
    // Short of room after all: more, and on.
    const size_t used = g.room - z.avail_out;
    if (!g.reserve(g.room * 2, used)) {
      ok = false;
      break;
    }
    z.next_out = g.out.get() + used;
    z.avail_out = uInt(g.room - used);
  }
  deflateEnd(&z);
  outsize = g.room - z.avail_out;
  return ok;
}

// Deflates one group, on any thread, in that thread's scratch memory;
// never throws.
void ParallelDeflate::deflate(Group& g, Scratch& scratch) const {
  const size_t lead = g.first ? 2 : 0;
  size_t outsize = 0;
#if defined(ZX_HAVE_ISAL)
  bool ok = g.dict.empty() ? deflatezlib(g, nullptr, lead, outsize) : deflateisal(g, scratch, outsize);
#else
  bool ok = deflatezlib(g, &scratch, lead, outsize);
#endif
  // The checksum, after the last group, goes in the same room.
  ok = ok && g.reserve(outsize + 4, outsize);
  if (!ok) {
    g.nomemory = true;
    return;
  }
  g.outsize = outsize;
  if (g.first) {
    const auto h = zlibheader(level_);
    g.out[0] = h[0];
    g.out[1] = h[1];
  }
  g.adler = checksum(1, g.data.data(), g.length);
}

void ParallelDeflate::worker() {
  Scratch scratch;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return closing_ || next_ < inhand_.size(); });
    if (closing_) return;
    helponce(lock, scratch);
  }
}

// Deflates the first group no thread has taken yet, if there is one.
bool ParallelDeflate::helponce(std::unique_lock<std::mutex>& lock, Scratch& scratch) {
  if (next_ >= inhand_.size()) return false;
  Group* g = inhand_[next_++].get();
  lock.unlock();
  deflate(*g, scratch);
  lock.lock();
  g->done = true;
  done_.notify_all();
  return true;
}

// Writes the groups that are ready, in order; then, while too many are in
// hand (or, wait: until none is), deflates one itself or waits for the
// first to be done.
void ParallelDeflate::writeready(bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (!inhand_.empty() && inhand_.front()->done) {
      std::unique_ptr<Group> g = std::move(inhand_.front());
      inhand_.pop_front();
      --next_;
      lock.unlock();
      if (g->nomemory) throw std::bad_alloc();
      adler_ = adler32_combine(adler_, g->adler, z_off_t(g->length));
      if (g->last)
        for (int shift = 24; shift >= 0; shift -= 8) g->out[g->outsize++] = uint8_t(adler_ >> shift);
      sink_(g->out.get(), g->outsize);
      g->data.clear();
      g->done = g->first = g->last = false;
      lock.lock();
      spare_.push_back(std::move(g));
    }
    if (inhand_.empty() || (!wait && inhand_.size() < cap_)) return;
    if (!helponce(lock, *scratch_)) done_.wait(lock, [&] { return inhand_.front()->done; });
  }
}

}  // namespace zx::cli
