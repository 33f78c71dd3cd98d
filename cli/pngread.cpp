// SPDX-License-Identifier: MIT
#include "cli/pngread.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "cli/pngerrors.h"

namespace zx::cli {

namespace {

// A file that ends before its end chunk is damaged; a file the system
// cannot read is said as the system says it.
void onread(png_structp png, png_bytep data, size_t n) {
  FILE* f = static_cast<FILE*>(png_get_io_ptr(png));
  if (std::fread(data, 1, n, f) == n) return;
  // A reason already in the string stays, so the first cause is the one reported.
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error && error->empty()) *error = std::ferror(f) ? std::strerror(errno) : "it ends early";
  // png_error does not return: it leads back to the setjmp of the helper running, so libpng never
  // works on a half-filled buffer.
  png_error(png, "read failed");
}

// Each call is kept apart from any C++ object, since an error jumps back
// to the setjmp here.
bool readinfo(png_structp png, png_infop info, FILE* f) {
  // A jump buffer holds only while the function that called setjmp runs, so each helper sets its
  // own.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, f, onread);
  // open has already read the eight signature bytes, so libpng starts at the first chunk.
  png_set_sig_bytes(png, 8);
  // A damaged chunk of any kind is an error, not a warning.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_benign_errors(png, 0);
  png_read_info(png, info);
  return true;
}

bool readrow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool readend(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

PngReader::~PngReader() {
  // libpng's structs go before the file they read from; after a failed open either may still be
  // null.
  if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  if (file_) std::fclose(file_);
}

// Asks the stream first, since a failed read and a bad file are worded differently; an empty
// error_ means that libpng failed without a text, as when no info struct could be made.
std::string PngReader::damaged() const {
  if (file_ && std::ferror(file_)) return "cannot read " + path_ + ": " + error_;
  return path_ + " is damaged (" + (error_.empty() ? "out of memory" : error_) + ")";
}

std::string PngReader::open(const std::string& path) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return "cannot read " + path + ": " + std::strerror(errno);
  unsigned char sig[8];
  if (std::fread(sig, 1, 8, file_) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
    if (std::ferror(file_)) return "cannot read " + path + ": " + std::strerror(errno);
    return path + " is not a PNG file";
  }
  // error_ goes in as the error pointer, which is how onread reaches it.
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error_, pngerror, pngwarning);
  if (!png_) return "cannot read " + path + ": out of memory";
  info_ = png_create_info_struct(png_);
  if (!info_ || !readinfo(png_, info_, file_)) return damaged();
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png_, info_, &width_, &height_, &depth, &colour, &interlace, nullptr, nullptr);
  indexed_ = depth == 8 && colour == PNG_COLOR_TYPE_PALETTE && interlace == PNG_INTERLACE_NONE;
  png_colorp plte = nullptr;
  int entries = 0;
  if (png_get_PLTE(png_, info_, &plte, &entries) & PNG_INFO_PLTE) {
    for (int i = 0; i < entries; ++i) palette_.insert(palette_.end(), {plte[i].red, plte[i].green, plte[i].blue});
  }
  png_textp chunks = nullptr;
  const int n = png_get_text(png_, info_, &chunks, nullptr);
  for (int i = 0; i < n; ++i) text_.emplace_back(chunks[i].key, std::string(chunks[i].text, chunks[i].text_length));
  return "";
}

std::string PngReader::row(uint8_t* out) {
  // The caller has width() bytes ready; a row of another kind could be longer, as 8-bit RGB takes
  // three bytes a pixel.
  if (!indexed_) return path_ + " is not an 8-bit indexed picture";
  if (!readrow(png_, out)) return damaged();
  return "";
}

std::string PngReader::finish() {
  // With no info struct given, chunks after the picture are checked but not kept.
  if (!readend(png_)) return damaged();
  return "";
}

}  // namespace zx::cli
