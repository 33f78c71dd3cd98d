// SPDX-License-Identifier: MIT
#include "cli/pngtext.h"

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cli/quote.h"

namespace zx::cli {

namespace {

// Goes through a PNG from signature to end chunk and collects the text whose keywords the caller
// wants. Walk holds the file, the name for messages and a running checksum, which ties its calls
// to an order: raw for a chunk's length and type, start, take or skip over exactly its data, then
// checksum. readtextchunks decodes a text only once its chunk's checksum matches, and one running
// count bounds what the kept texts add up to.
constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr uint32_t kLengthMax = 0x7FFFFFFF;  // the most a chunk or a side may be
constexpr size_t kKeywordMax = 79;

uint32_t bigendian(const uint8_t* b) {
  // The casts come before the shifts because a uint8_t becomes a signed int, where 128 << 24 would
  // not fit. Bytes 0, 0, 1, 2 give 258.
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

class Walk {
 public:
  Walk(FILE* f, const std::string& name) : f_(f), name_(printable(name)) {}

  // Each returns an empty string or the message.
  std::string damaged(const std::string& why) const { return name_ + " is damaged (" + why + ")"; }
  std::string readerror() const {
    // Asked after a short read: a stream without its error flag set simply ended. EIO stands in
    // when errno is 0.
    if (std::ferror(f_)) return "cannot read " + name_ + ": " + std::strerror(errno ? errno : EIO);
    return damaged("it ends before its last chunk");
  }
  const std::string& name() const { return name_; }

  // n bytes into to, counted in the chunk's checksum.
  bool take(void* to, size_t n) {
    if (n == 0) return true;
    if (std::fread(to, 1, n, f_) != n) return false;
    crc_ = crc32(crc_, static_cast<const Bytef*>(to), uInt(n));
    return true;
  }
  // n bytes passed over, counted in the checksum.
  bool skip(size_t n) {
    // A fixed buffer lets a long chunk be checked without holding it: 150000 bytes go as 65536,
    // 65536 and 18928.
    uint8_t buf[65536];
    while (n > 0) {
      const size_t k = n < sizeof buf ? n : sizeof buf;
      if (!take(buf, k)) return false;
      n -= k;
    }
    return true;
  }
  // The checksum covers the type and the data, not the length.
  void start(const uint8_t type[4]) { crc_ = crc32(crc32(0, nullptr, 0), type, 4); }
  // The stored checksum after the data: true when it matches.
  bool checksum(bool& ok) {
    // Read without take, since the stored checksum is no part of what it covers. The return value
    // tells of reading, ok of matching.
    uint8_t b[4];
    if (std::fread(b, 1, 4, f_) != 4) return false;
    ok = bigendian(b) == uint32_t(crc_);
    return true;
  }
  bool raw(void* to, size_t n) { return std::fread(to, 1, n, f_) == n; }

 private:
  FILE* f_;
  std::string name_;
  uLong crc_ = 0;
};

// A zlib stream inflated to at most room bytes. 0: done; 1: more than room;
// -1: not a zlib stream that ends.
int inflatebounded(const uint8_t* in, size_t n, size_t room, std::string& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return -1;
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = uInt(n);
  std::vector<uint8_t> buf(65536);
  int status = 0;
  for (;;) {
    z.next_out = buf.data();
    z.avail_out = uInt(buf.size());
    const int r = inflate(&z, Z_NO_FLUSH);
    const size_t got = buf.size() - z.avail_out;
    // Compared before appending, so out never exceeds room and the subtraction cannot wrap. With
    // room 100000 a first 65536 bytes fit; a second full buffer finds 34464 left and gives 1.
    if (got > room - out.size()) {
      status = 1;
      break;
    }
    out.append(reinterpret_cast<const char*>(buf.data()), got);
    if (r == Z_STREAM_END) break;
    // A stream cut short has no input left and gives nothing more; one that needs a preset
    // dictionary is refused too.
    if (r != Z_OK || (got == 0 && z.avail_in == 0)) {
      status = -1;
      break;
    }
  }
  inflateEnd(&z);
  return status;
}

}  // namespace

std::string readtextchunks(FILE* f, const std::string& name, const std::function<bool(std::string_view)>& wanted,
                           PngText& out) {
  Walk w(f, name);
  out = PngText{};
  uint8_t sig[8];
  if (!w.raw(sig, 8)) {
    if (std::ferror(f)) return w.readerror();
    return w.name() + " is not a PNG file";
  }
  if (std::memcmp(sig, kSignature, 8) != 0) return w.name() + " is not a PNG file";
  size_t kept = 0;  // bytes of text kept so far
  bool header = false, data = false;
  for (;;) {
    uint8_t head[8];
    // Even an end exactly between two chunks is an error, since IEND is the only good way out of
    // the loop.
    if (!w.raw(head, 8)) return w.readerror();
    const uint32_t length = bigendian(head);
    const uint8_t* type = head + 4;
    const std::string kind(reinterpret_cast<const char*>(type), 4);
    for (uint8_t c : kind)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
        return w.damaged("a chunk's name, " + quoted(kind) + ", is not four letters");
    if (length > kLengthMax) return w.damaged("the " + kind + " chunk is longer than a PNG allows");
    if (!header && kind != "IHDR") return w.damaged("it does not begin with its header");
    w.start(type);
    const bool text = kind == "tEXt" || kind == "zTXt" || kind == "iTXt";
    std::string body;  // the data of a chunk that is read, not passed over
    bool keep = false;
    if (kind == "IHDR") {
      if (header || length != 13) return w.damaged("its header is not 13 bytes");
      body.resize(13);
      if (!w.take(body.data(), 13)) return w.readerror();
    } else if (text) {
      // The keyword first: the rest of a chunk not asked for is passed over.
      const size_t peek = length < kKeywordMax + 1 ? length : kKeywordMax + 1;
      // At most 80 bytes: the longest keyword and its zero byte. If no zero is among them, the
      // keyword is missing or too long.
      body.resize(peek);
      if (!w.take(body.data(), peek)) return w.readerror();
      const size_t nul = body.find('\0');
      if (nul == std::string::npos || nul == 0) return w.damaged("a " + kind + " chunk without its keyword");
      keep = wanted(std::string_view(body).substr(0, nul));
      if (keep) {
        // Checked before the resize, so a length near 2 GiB is refused without being allocated.
        // nul lies inside the chunk, so length - nul - 1 cannot wrap. For compressed text this
        // counts the stored bytes; the inflated ones are bounded further down.
        if (length - nul - 1 > kPngTextMax - kept)
          return w.name() + ": its text chunks come to more than " + kPngTextMaxText +
                 ", the most read from one file";
        body.resize(length);
        if (!w.take(body.data() + peek, length - peek)) return w.readerror();
      } else if (!w.skip(length - peek)) {
        return w.readerror();
      }
    } else if (!w.skip(length)) {
      return w.readerror();
    }
    bool ok = false;
    if (!w.checksum(ok)) return w.readerror();
    if (!ok) return w.damaged("the checksum of its " + kind + " chunk is wrong");

    if (kind == "IHDR") {
      const auto* b = reinterpret_cast<const uint8_t*>(body.data());
      const uint32_t wd = bigendian(b), ht = bigendian(b + 4);
      // Both sides fit an int after this, which the casts rely on.
      if (wd == 0 || ht == 0 || wd > kLengthMax || ht > kLengthMax)
        return w.damaged("its header gives a size of " + std::to_string(wd) + "x" + std::to_string(ht));
      out.width = int(wd);
      out.height = int(ht);
      header = true;
    } else if (kind == "IDAT") {
      data = true;
    } else if (kind == "IEND") {
      if (!data) return w.damaged("it has no image data");
      return "";
    } else if (keep) {
      const size_t nul = body.find('\0');
      std::string key = body.substr(0, nul);
      // A view into body, which must stay unchanged until value has been made.
      std::string_view rest = std::string_view(body).substr(nul + 1);
      std::string value;
      bool compressed = kind == "zTXt";
      if (kind == "iTXt") {
        // Compression flag and method, then the language and the translated
        // keyword, each ended by a zero byte.
        const std::string malformed = "its iTXt chunk " + quoted(key) + " is malformed";
        if (rest.size() < 2 || uint8_t(rest[0]) > 1) return w.damaged(malformed);
        compressed = rest[0] == 1;
        if (compressed && rest[1] != 0) return w.damaged(malformed);
        rest.remove_prefix(2);
        // Drops the language, then the translated keyword: en, zero, Titel, zero, text leaves
        // text.
        for (int k = 0; k < 2; ++k) {
          const size_t z = rest.find('\0');
          if (z == std::string_view::npos) return w.damaged(malformed);
          rest.remove_prefix(z + 1);
        }
      } else if (kind == "zTXt") {
        if (rest.empty() || rest[0] != 0) return w.damaged("its zTXt chunk " + quoted(key) + " is malformed");
        rest.remove_prefix(1);
      }
      if (compressed) {
        // The room is what earlier texts left: after 1000000 bytes, 48576.
        const int r = inflatebounded(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(),
                                     kPngTextMax - kept, value);
        if (r > 0)
          return w.name() + ": its text chunks come to more than " + kPngTextMaxText +
                 ", the most read from one file";
        if (r < 0) return w.damaged("its " + kind + " chunk " + quoted(key) + " does not inflate");
      } else {
        value = std::string(rest);
      }
      kept += value.size();
      out.text.emplace_back(std::move(key), std::move(value));
    }
  }
}

}  // namespace zx::cli
