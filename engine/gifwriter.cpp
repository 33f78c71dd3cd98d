// SPDX-License-Identifier: MIT
#include "zorpinex/gifwriter.h"

#include <cstring>
#include <new>

namespace zx::gif {

namespace {

constexpr int kCodeSize = 8;  // bits per index, the LZW minimum code size
constexpr unsigned kClearCode = 1u << kCodeSize, kEndCode = kClearCode + 1;
constexpr int kMaxCodeBits = 12;
// A string this long is never extended: codes stand for at most 96 pixels.
constexpr int kMaxLength = 97;
// The table starts afresh once the next code would pass this...
constexpr int kMaxEntry = 4093;
// ...or once the strings stored since the last clear, at three bytes each
// beside their pixels, take more than this many bytes. Both limits shape
// every file we have ever written, so they stay as they are.
constexpr int kStoreLimit = 23895;
// Data bytes after which a sub-block goes out (251 or 252 of them).
constexpr int kBlockFull = 251;

// Open addressing over (code of the string without its last pixel, that
// pixel): at most 3837 strings between clears in 8192 slots.
constexpr int kSlotBits = 13;
constexpr uint32_t kSlots = 1u << kSlotBits, kSlotMask = kSlots - 1;
constexpr uint32_t kKeyMask = 0xFFFFF;  // bits 0-19 of a slot; bits 20-31 hold the code

inline uint32_t home(uint32_t key) { return (key * 2654435761u) >> (32 - kSlotBits); }

void putword(uint8_t* at, unsigned v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

bool validside(int n) { return n >= 1 && n <= kMaxSide; }

}  // namespace

bool MemorySink::write(const uint8_t* data, size_t n) {
  bytes.insert(bytes.end(), data, data + n);
  return true;
}

bool FileSink::write(const uint8_t* data, size_t n) { return std::fwrite(data, 1, n, f_) == n; }

// A slot that holds 0 is empty: every stored code is 258 or more.
struct Encoder::Tables {
  uint32_t slot[kSlots];
  uint16_t used[4096];  // the slots filled since the last clear
  int nused;
};

Encoder::Encoder(std::pmr::memory_resource* workspace) : workspace_(workspace) {}

Encoder::~Encoder() {
  if (t_) workspace_->deallocate(t_, sizeof(Tables), alignof(Tables));
}

bool Encoder::put(const uint8_t* data, size_t n) {
  if (failed_) return false;
  if (!out_->write(data, n)) failed_ = true;
  return !failed_;
}

void Encoder::flushblock(bool last) {
  if (last && nbits_ > 0) {
    // The partly filled byte goes out with the rest, zero bits after the code.
    block_[1 + blockbytes_++] = uint8_t(bits_);
    bits_ = 0;
    nbits_ = 0;
  }
  block_[0] = uint8_t(blockbytes_);
  put(block_, size_t(blockbytes_) + 1);
  blockbytes_ = 0;
}

// Packs a code least significant bit first after the bits already
// pending; a code of at most 12 bits on at most 7 pending completes at most
// two bytes, both stored at once.
inline void Encoder::code(unsigned c) {
  bits_ |= uint64_t(c) << nbits_;
  nbits_ += codebits_;
  uint8_t* at = block_ + 1 + blockbytes_;
  at[0] = uint8_t(bits_);
  at[1] = uint8_t(bits_ >> 8);
  const int whole = nbits_ >> 3;
  blockbytes_ += whole;
  bits_ >>= 8 * whole;
  nbits_ &= 7;
  if (blockbytes_ >= kBlockFull) flushblock(false);
}

void Encoder::cleartable() {
  for (int i = 0; i < t_->nused; ++i) t_->slot[t_->used[i]] = 0;
  t_->nused = 0;
  numentries_ = 0;
  store_ = 1;
  length_ = 0;
}

Status Encoder::begin(Sink& out, int width, int height) {
  if (out_ || !validside(width) || !validside(height)) return Status::invalid;
  if (!t_) {
    try {
      t_ = static_cast<Tables*>(workspace_->allocate(sizeof(Tables), alignof(Tables)));
    } catch (const std::bad_alloc&) {
      return Status::nomemory;
    }
    std::memset(t_->slot, 0, sizeof t_->slot);
    t_->nused = 0;
  }
  out_ = &out;
  img_ = nullptr;
  failed_ = false;
  width_ = width;
  height_ = height;
  rowsleft_ = height;
  bits_ = 0;
  nbits_ = 0;
  blockbytes_ = 0;
  cleartable();
  codebits_ = kCodeSize + 1;
  code(kClearCode);
  return Status::ok;
}

Status Encoder::begin(EncodedImage& img, int width, int height) {
  if (out_) return Status::invalid;
  img.width = img.height = 0;
  img.data.bytes.clear();
  const Status s = begin(img.data, width, height);
  if (s == Status::ok) img_ = &img;
  return s;
}

void Encoder::abandon() {
  out_ = nullptr;
  img_ = nullptr;
}

Status Encoder::addrows(const uint8_t* rows, int count, size_t stride) {
  if (stride == 0) stride = size_t(width_);
  if (!out_ || count < 0 || count > rowsleft_ || stride < size_t(width_)) return Status::invalid;
  if (failed_) return Status::writefailed;
  uint32_t* const slot = t_->slot;
  int prefix = prefix_, length = length_;
  for (int r = 0; r < count; ++r, rows += stride) {
    const uint8_t* p = rows;
    const uint8_t* const end = rows + width_;
    if (length == 0) {
      prefix = *p++;  // a one-pixel string is its own code
      length = 1;
    }
    while (p < end) {
      const uint32_t c = *p++;
      const uint32_t key = uint32_t(prefix) << 8 | c;
      uint32_t h = home(key), s;
      while ((s = slot[h]) != 0 && (s & kKeyMask) != key) h = (h + 1) & kSlotMask;
      ++length;
      if (s != 0 && length < kMaxLength) {
        prefix = int(s >> 20);
        continue;
      }
      // Not in the table, or in it but as long as a string may grow: send
      // the longest match and start again from this pixel. In the second
      // case the code number is used up all the same, as a decoder adds an
      // entry for every code.
      code(unsigned(prefix));
      ++numentries_;
      if (s == 0) {
        slot[h] = key | uint32_t(numentries_ + int(kEndCode)) << 20;
        t_->used[t_->nused++] = uint16_t(h);
        store_ += length + 3;
      }
      prefix = int(c);
      length = 1;
      if ((1 << codebits_) == numentries_ + int(kEndCode)) ++codebits_;
      if (numentries_ + int(kEndCode) > kMaxEntry || store_ > kStoreLimit) {
        code(c);
        // A decoder counts this one-pixel code like any other: when it
        // brings the decoder's next code number to a power of two, the
        // decoder reads the clear code one bit wider. The store limit can
        // fall there; write the clear code at the width it will be read with.
        if (codebits_ < kMaxCodeBits && (1 << codebits_) == numentries_ + 1 + int(kEndCode)) ++codebits_;
        code(kClearCode);
        codebits_ = kCodeSize + 1;
        cleartable();
        length = 0;
        if (p < end) {
          prefix = *p++;
          length = 1;
        }
      }
    }
  }
  prefix_ = prefix;
  length_ = length;
  rowsleft_ -= count;
  return failed_ ? Status::writefailed : Status::ok;
}

Status Encoder::end() {
  if (!out_ || (rowsleft_ != 0 && !failed_)) return Status::invalid;
  if (!failed_) {
    if (length_ >= 1) {
      code(unsigned(prefix_));
      // The same count as before a clear: the decoder reads the end code at
      // the width its next code number needs.
      if (codebits_ < kMaxCodeBits && (1 << codebits_) == numentries_ + 1 + int(kEndCode)) ++codebits_;
    }
    // The end code always closes its sub-block, however full.
    bits_ |= uint64_t(kEndCode) << nbits_;
    nbits_ += codebits_;
    while (nbits_ >= 8) {
      block_[1 + blockbytes_++] = uint8_t(bits_);
      bits_ >>= 8;
      nbits_ -= 8;
    }
    flushblock(true);
  }
  const uint8_t terminator = 0;
  put(&terminator, 1);
  if (img_ && !failed_) {
    img_->width = width_;
    img_->height = height_;
  }
  abandon();
  return failed_ ? Status::writefailed : Status::ok;
}

Status encode(const uint8_t* pixels, int width, int height, EncodedImage& img, size_t stride,
              std::pmr::memory_resource* workspace) {
  Encoder e(workspace);
  Status s = e.begin(img, width, height);
  if (s == Status::ok) s = e.addrows(pixels, height, stride);
  if (s == Status::ok) s = e.end();
  return s;
}

Writer::Writer(Sink& out, std::pmr::memory_resource* workspace) : out_(out), encoder_(workspace) {}

bool Writer::put(const uint8_t* data, size_t n) {
  if (failed_) return false;
  if (!out_.write(data, n)) failed_ = true;
  return !failed_;
}

Status Writer::begin(const Screen& screen) {
  if (begun_ || !validside(screen.width) || !validside(screen.height)) return Status::invalid;
  if (screen.loops < -1 || screen.loops > 65535) return Status::invalid;
  if (screen.loops >= 0 && screen.version != Version::gif89a) return Status::invalid;
  begun_ = true;
  version_ = screen.version;
  uint8_t header[13];
  std::memcpy(header, version_ == Version::gif87a ? "GIF87a" : "GIF89a", 6);
  putword(header + 6, unsigned(screen.width));
  putword(header + 8, unsigned(screen.height));
  // A global table of 256 entries (or none), 8 bits of colour resolution.
  header[10] = screen.global ? 0xF7 : 0x70;
  header[11] = 0;  // background colour
  header[12] = 0;  // no aspect ratio
  width_ = screen.width;
  height_ = screen.height;
  put(header, sizeof header);
  if (screen.global) put(screen.global->data(), screen.global->size());
  if (screen.loops >= 0) {
    uint8_t loop[19] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    putword(loop + 16, unsigned(screen.loops));
    put(loop, sizeof loop);
  }
  return failed_ ? Status::writefailed : Status::ok;
}

Status Writer::checkframe(const Frame& frame, int width, int height) const {
  if (!begun_ || finished_ || encoder_.active()) return Status::invalid;
  if (!validside(width) || !validside(height)) return Status::invalid;
  if (frame.left < 0 || frame.top < 0 || frame.left + width > width_ || frame.top + height > height_)
    return Status::invalid;
  if (frame.delay < -1 || frame.delay > 65535 || frame.disposal < 0 || frame.disposal > 7) return Status::invalid;
  if (frame.delay >= 0 && version_ != Version::gif89a) return Status::invalid;
  return Status::ok;
}

void Writer::frameheader(const Frame& frame, int width, int height) {
  if (frame.delay >= 0) {
    uint8_t control[8] = {0x21, 0xF9, 4, uint8_t(frame.disposal << 2), 0, 0, 0, 0};
    putword(control + 4, unsigned(frame.delay));
    put(control, sizeof control);
  }
  uint8_t desc[11];
  desc[0] = ',';
  putword(desc + 1, unsigned(frame.left));
  putword(desc + 3, unsigned(frame.top));
  putword(desc + 5, unsigned(width));
  putword(desc + 7, unsigned(height));
  desc[9] = frame.local ? 0x87 : 0;  // a local table of 256 entries, or none; rows in order
  // The LZW minimum code size follows the table: with no table between
  // them it goes out with the descriptor, as the save has always sent it.
  desc[10] = kCodeSize;
  if (frame.local) {
    put(desc, 10);
    put(frame.local->data(), frame.local->size());
    put(desc + 10, 1);
  } else {
    put(desc, sizeof desc);
  }
}

Status Writer::beginimage(const Frame& frame, int width, int height) {
  if (const Status s = checkframe(frame, width, height); s != Status::ok) return s;
  // The work area first: without it nothing of the image goes out.
  if (const Status s = encoder_.begin(out_, width, height); s != Status::ok) return s;
  frameheader(frame, width, height);
  if (failed_) {
    encoder_.abandon();
    return Status::writefailed;
  }
  return Status::ok;
}

Status Writer::addrows(const uint8_t* rows, int count, size_t stride) {
  if (!encoder_.active()) return Status::invalid;
  if (failed_) return Status::writefailed;
  const Status s = encoder_.addrows(rows, count, stride);
  if (s == Status::writefailed) failed_ = true;
  return s;
}

Status Writer::endimage() {
  if (!encoder_.active()) return Status::invalid;
  const Status s = encoder_.end();
  if (s == Status::writefailed) failed_ = true;
  return s;
}

Status Writer::image(const Frame& frame, const EncodedImage& img) {
  if (const Status s = checkframe(frame, img.width, img.height); s != Status::ok) return s;
  frameheader(frame, img.width, img.height);
  put(img.data.bytes.data(), img.data.bytes.size());
  return failed_ ? Status::writefailed : Status::ok;
}

Status Writer::finish() {
  if (!begun_ || finished_ || (encoder_.active() && !failed_)) return Status::invalid;
  encoder_.abandon();
  finished_ = true;
  // The trailer goes out even after a failure, so that what was written
  // ends like a GIF; only a file that took everything is ok.
  const uint8_t trailer = ';';
  const bool ok = out_.write(&trailer, 1);
  if (!ok) failed_ = true;
  return failed_ ? Status::writefailed : Status::ok;
}

}  // namespace zx::gif
