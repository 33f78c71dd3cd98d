// SPDX-License-Identifier: MIT
#include "cli/figurebase64.h"

#include <cerrno>
#include <cstring>

#include "cli/failure.h"

namespace zx::cli {

namespace {

// Turns bytes into base64 digits, either a whole string at once or through a stdio stream that
// passes them on to another one. What is written to the stream reaches put() by way of onwrite();
// put() groups the bytes in threes and holds one or two over in carry_ between calls. finish() has
// to come last, since it writes the padded end.
constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void quad(const unsigned char* b, size_t n, char* out) {
  // n counts the bytes left, at least 1 and possibly more than 3; absent bytes count as zero bits.
  // The single byte 0x4D gives v = 0x4D0000, digits 19 and 16, so "TQ==".
  const unsigned v = unsigned(b[0]) << 16 | unsigned(n > 1 ? b[1] : 0) << 8 | unsigned(n > 2 ? b[2] : 0);
  out[0] = kDigits[v >> 18 & 63];
  out[1] = kDigits[v >> 12 & 63];
  out[2] = n > 1 ? kDigits[v >> 6 & 63] : '=';
  out[3] = n > 2 ? kDigits[v & 63] : '=';
}

}  // namespace

std::string base64(const std::string& bytes) {
  std::string out;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  for (size_t i = 0; i < bytes.size(); i += 3) {
    char q[4];
    quad(b + i, bytes.size() - i, q);
    out.append(q, 4);
  }
  return out;
}

Base64Stream::Base64Stream(FILE* to, const std::string& name) : to_(to), name_(name) {
  cookie_io_functions_t io{};
  io.write = &Base64Stream::onwrite;
  in_ = ::fopencookie(this, "w", io);
  if (!in_) writefailed("cannot write " + name_ + ": " + std::strerror(errno));
}

Base64Stream::~Base64Stream() {
  if (in_) std::fclose(in_);
}

ssize_t Base64Stream::onwrite(void* self, const char* data, size_t n) {
  auto* s = static_cast<Base64Stream*>(self);
  if (!s->put(reinterpret_cast<const unsigned char*>(data), n)) return -1;
  return ssize_t(n);
}

bool Base64Stream::put(const unsigned char* data, size_t n) {
  if (failed_) return false;
  char out[4096];
  size_t used = 0;
  auto flushout = [&] {
    if (used && std::fwrite(out, 1, used, to_) != used) failed_ = true;
    used = 0;
    return !failed_;
  };
  while (n > 0) {
    carry_[carried_++] = *data++;
    --n;
    if (carried_ == 3) {
      quad(carry_, 3, out + used);
      used += 4;
      carried_ = 0;
      // The buffer's size is a multiple of 4, so used lands on it exactly and no group runs past
      // the end.
      if (used == sizeof out && !flushout()) return false;
    }
  }
  return flushout();
}

void Base64Stream::finish() {
  FILE* in = in_;
  // Cleared first, so that the destructor does not close the stream a second time when writefailed
  // throws.
  in_ = nullptr;
  // Closing drains the stream's buffer through put(), so carry_ holds the true remainder only
  // after this.
  const bool closed = std::fclose(in) == 0;
  if (closed && !failed_ && carried_ > 0) {
    char q[4];
    quad(carry_, carried_, q);
    if (std::fwrite(q, 1, 4, to_) != 4) failed_ = true;
    carried_ = 0;
  }
  if (!closed || failed_) writefailed("cannot write " + name_ + ": " + std::strerror(errno ? errno : EIO));
}

}  // namespace zx::cli
