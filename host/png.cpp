// SPDX-License-Identifier: MIT
#include "host/png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {

namespace {

// libpng reports through these rather than on standard error: the caller
// gets the one line that says what failed.
struct WriteState {
  // Borrowed: writeTo never closes it, writeAndClose does.
  FILE* f;
  // When set, reason() prefers it to message, so a full disk reads as the system's text and not as
  // "write failed".
  int err = 0;           // errno of the failed write
  std::string message;   // libpng's own reason otherwise
};

// Must not return to libpng, so it jumps back to the setjmp in writeTo. The first message is the
// one kept.
extern "C" void pngError(png_structp png, png_const_charp msg) {
  auto* s = static_cast<WriteState*>(png_get_error_ptr(png));
  if (s->message.empty()) s->message = msg ? msg : "error";
  png_longjmp(png, 1);
}

extern "C" void pngWarning(png_structp, png_const_charp) {}

// A short count is a failure too. err is stored before png_error, because that call jumps away and
// never comes back here.
extern "C" void pngWrite(png_structp png, png_bytep data, size_t n) {
  auto* s = static_cast<WriteState*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, n, s->f) != n) {
    s->err = errno ? errno : EIO;
    png_error(png, "write failed");
  }
}

// Nothing to do here: writeAndClose flushes once, where the result can be checked.
extern "C" void pngFlush(png_structp) {}

std::string reason(const WriteState& s) {
  return s.err ? std::strerror(s.err) : s.message.empty() ? "write failed" : s.message;
}

// Writes the whole image; returns the reason it failed, or "".
std::string writeTo(FILE* f, const pc::RgbImage& image, PixelAspect aspect) {
  WriteState state{f, 0, ""};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
  if (!png) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  // Built before setjmp, so that the jump back skips no constructor and the vector is still freed
  // on the error return.
  std::vector<png_byte> row(size_t(image.width) * 3);
  // Zero on the first pass; an error in any libpng call below comes back here with 1. It has to
  // precede those calls.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return reason(state);
  }
  png_set_write_fn(png, &state, pngWrite, pngFlush);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Has to come before png_write_info, which writes the chunk out.
  png_set_pHYs(png, info, aspect.x, aspect.y, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x00FF8040 gives the bytes 255,
      // 128, 64. The top byte is dropped.
      uint32_t p = image.pixels[size_t(y) * image.width + x];
      row[3 * x] = png_byte(p >> 16);
      row[3 * x + 1] = png_byte(p >> 8);
      row[3 * x + 2] = png_byte(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return "";
}

// Writes and closes f; a failed flush or close (a full disk often shows only
// there) is a failed write.
std::string writeAndClose(FILE* f, const pc::RgbImage& image, PixelAspect aspect) {
  std::string err = writeTo(f, image, aspect);
  // Cleared so that an old errno is not given as the reason. The earliest error wins below, and
  // fclose runs in every case.
  errno = 0;
  if (std::fflush(f) != 0 && err.empty()) err = std::strerror(errno ? errno : EIO);
  if (std::fclose(f) != 0 && err.empty()) err = std::strerror(errno ? errno : EIO);
  return err;
}

}  // namespace

bool isDescriptorPath(const std::string& path) {
  const std::string prefix = "/dev/fd/";
  // One to four digits must follow the prefix: "/dev/fd/12" passes, while "/dev/fd/" and
  // "/dev/fd/12345" count as ordinary paths. The limit also keeps atoi in range.
  if (path.size() <= prefix.size() || path.size() > prefix.size() + 4 || path.compare(0, prefix.size(), prefix) != 0)
    return false;
  for (size_t i = prefix.size(); i < path.size(); ++i)
    if (!std::isdigit(uint8_t(path[i]))) return false;
  return true;
}

std::string writePng(const std::string& path, const pc::RgbImage& image) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "cannot create " + path + ": " + std::strerror(errno);
  std::string err = writeAndClose(f, image, {});
  return err.empty() ? "" : "cannot write " + path + ": " + err;
}

PngResult writePngFile(const std::string& path, const pc::RgbImage& image, PixelAspect aspect) {
  PngResult r;
  if (isDescriptorPath(path)) {
    // Works on a duplicate, numbered 3 or higher, so that fclose leaves the caller's own
    // descriptor open. The 8 skips "/dev/fd/".
    const int fd = ::fcntl(std::atoi(path.c_str() + 8), F_DUPFD_CLOEXEC, 3);
    FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
      r.error = "cannot write " + path + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return r;
    }
    if (std::string err = writeAndClose(f, image, aspect); !err.empty())
      r.error = "cannot write " + path + ": " + err;
    return r;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    // writeScreenshot moves on to the next number on this flag alone.
    r.nameTaken = errno == EEXIST;
    r.error = "cannot create " + path + ": " + std::strerror(errno);
    return r;
  }
  FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    // The text is made before close and unlink, which may change errno.
    r.error = "cannot create " + path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
    return r;
  }
  if (std::string err = writeAndClose(f, image, aspect); !err.empty()) {
    ::unlink(path.c_str());
    r.error = "cannot write " + path + ": " + err;
  }
  return r;
}

}  // namespace host
