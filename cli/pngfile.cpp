// SPDX-License-Identifier: MIT
#include "cli/pngfile.h"

#include <fcntl.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "cli/failure.h"
#include "cli/pngerrors.h"
#include "display/palettetable.h"

namespace zx::cli {

namespace {

// Writes an indexed PNG to an open FILE. The constructor has libpng write the header, palette and
// text, then sets up a ParallelDeflate; rows go to that, and its output comes back through chunk
// as IDAT data. Errors inside libpng jump back to a setjmp in a small helper, which returns false
// so that fail can free libpng's structures and report the message kept in error_. All rows must
// be given, in order, before finish.
void onwrite(png_structp png, png_bytep data, size_t n) {
  FILE* f = static_cast<FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, n, f) != n) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    // Stored before png_error is called, since pngerror keeps an earlier message: the system's
    // reason is reported, not "write failed".
    if (error && error->empty()) *error = std::strerror(errno);
    png_error(png, "write failed");
  }
}

void onflush(png_structp png) { std::fflush(static_cast<FILE*>(png_get_io_ptr(png))); }

// The header, the colours and the text; false when libpng gave up. Kept
// apart from any C++ object, since an error jumps back to the setjmp here.
bool begin(png_structp png, png_infop info, FILE* f, int width, int height, const png_color* plte,
           png_textp text, int ntext) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, f, onwrite, onflush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, plte, 256);
  if (ntext > 0) png_set_text(png, info, text, ntext);
  png_write_info(png, info);
  return true;
}

// One chunk, the picture data's or the end.
bool writechunk(png_structp png, const char* type, const uint8_t* data, size_t n) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_chunk(png, reinterpret_cast<png_const_bytep>(type), data, n);
  return true;
}

std::array<png_color, 256> eightbitpalette(const Colours& colours) {
  std::array<png_color, 256> plte;
  for (size_t i = 0; i < 256; ++i) {
    // Colours lie flat as red, green, blue, so entry 2 is read from places 6, 7 and 8.
    plte[i].red = eightbits(colours[3 * i]);
    plte[i].green = eightbits(colours[3 * i + 1]);
    plte[i].blue = eightbits(colours[3 * i + 2]);
  }
  return plte;
}

}  // namespace

PngWriter::PngWriter(FILE* f, const std::string& name, int width, int height, const Colours& colours,
                     const TextChunks& text, int threads)
    : PngWriter(f, name, width, height, eightbitpalette(colours), text, threads) {}

PngWriter::PngWriter(FILE* f, const std::string& name, int width, int height,
                     const std::array<png_color, 256>& palette, const TextChunks& text, int threads)
    : file_(f), name_(name), rows_(height) {
  png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error_, pngerror, pngwarning);
  if (!png_) writefailed("cannot write " + name_ + ": out of memory");
  info_ = png_create_info_struct(png_);
  if (!info_) fail();
  std::vector<png_text> chunks(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    chunks[i] = png_text{};
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    // The entries only point into the caller's strings, which stay alive through the begin call
    // below.
    chunks[i].key = const_cast<char*>(text[i].first.c_str());
    chunks[i].text = const_cast<char*>(text[i].second.c_str());
    chunks[i].text_length = text[i].second.size();
  }
  if (!begin(png_, info_, file_, width, height, palette.data(), chunks.data(), int(chunks.size()))) fail();
  try {
    // The deflater calls this on the thread that is in row or finish, never on its workers, so
    // chunk may use the members without a lock and may throw.
    data_ = std::make_unique<ParallelDeflate>(size_t(width), height, kPngLevel, threads,
                                              [this](const uint8_t* d, size_t n) { chunk("IDAT", d, n); });
  } catch (const std::bad_alloc&) {
    fail();
  }
}

PngWriter::~PngWriter() {
  if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
}

void PngWriter::fail() {
  // Running out of memory leaves no message, so an empty error_ is reported as that.
  const std::string what = error_.empty() ? "out of memory" : error_;
  png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
  // Cleared so that the destructor does not free the structure a second time.
  png_ = nullptr;
  writefailed("cannot write " + name_ + ": " + what);
}

void PngWriter::chunk(const char* type, const uint8_t* data, size_t n) {
  if (!writechunk(png_, type, data, n)) fail();
  // Counts the chunk's data only, not its length, type and checksum fields.
  unsynced_ += n;
  if (unsynced_ >= kWritebackBytes) {
    unsynced_ = 0;
#ifdef __linux__
    // The disk is sent what is written so far while the rest is computed,
    // so that the sync before the file takes its name has little left to
    // wait for. Only a hint: a stream that is no file says no, and that is
    // all.
    if (const int fd = ::fileno(file_); fd >= 0) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }
}

void PngWriter::row(const uint8_t* indices) {
  // Checked before the row is handed on, so the deflater never gets a row after the one that
  // sealed its last group.
  if (given_ >= rows_) {
    error_ = "more rows than the picture's " + std::to_string(rows_);
    fail();
  }
  ++given_;
  try {
    data_->row(indices);
  } catch (const std::bad_alloc&) {
    fail();
  }
}

void PngWriter::finish() {
  if (given_ < rows_) {
    error_ = std::to_string(given_) + " rows of the picture's " + std::to_string(rows_);
    fail();
  }
  try {
    // Writes all remaining IDAT chunks, so it has to come before IEND.
    data_->finish();
  } catch (const std::bad_alloc&) {
    fail();
  }
  // Written as a plain chunk, since png_write_end would stop with an error: libpng's own row
  // writing was never used, so it has seen no image data.
  chunk("IEND", nullptr, 0);
}

}  // namespace zx::cli
