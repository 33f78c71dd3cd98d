#include "cli/pngfile.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <memory>

#include "cli/failure.h"
#include "cli/pngerrors.h"
#include "display/palettetable.h"

namespace zx::cli {

namespace {

void onwrite(png_structp png, png_bytep data, size_t n) {
  FILE* f = static_cast<FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, n, f) != n) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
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
  // Indexed pictures compress best unfiltered.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, kPngLevel);
  png_write_info(png, info);
  return true;
}

bool writerow(png_structp png, png_const_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, row);
  return true;
}

bool writeend(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, nullptr);
  return true;
}

// Everything before the image data; the number of text chunks, or -1.
int readinfo(png_structp png, png_infop info, FILE* f, png_textp& chunks, png_uint_32& w, png_uint_32& h) {
  if (setjmp(png_jmpbuf(png))) return -1;
  png_init_io(png, f);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  w = png_get_image_width(png, info);
  h = png_get_image_height(png, info);
  return png_get_text(png, info, &chunks, nullptr);
}

std::array<png_color, 256> eightbitpalette(const Colours& colours) {
  std::array<png_color, 256> plte;
  for (size_t i = 0; i < 256; ++i) {
    plte[i].red = eightbits(colours[3 * i]);
    plte[i].green = eightbits(colours[3 * i + 1]);
    plte[i].blue = eightbits(colours[3 * i + 2]);
  }
  return plte;
}

}  // namespace

PngWriter::PngWriter(FILE* f, const std::string& name, int width, int height, const Colours& colours,
                     const TextChunks& text)
    : PngWriter(f, name, width, height, eightbitpalette(colours), text) {}

PngWriter::PngWriter(FILE* f, const std::string& name, int width, int height,
                     const std::array<png_color, 256>& palette, const TextChunks& text)
    : file_(f), name_(name) {
  png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error_, pngerror, pngwarning);
  if (!png_) writefailed("cannot write " + name_ + ": out of memory");
  info_ = png_create_info_struct(png_);
  if (!info_) fail();
  std::vector<png_text> chunks(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    chunks[i] = png_text{};
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<char*>(text[i].first.c_str());
    chunks[i].text = const_cast<char*>(text[i].second.c_str());
    chunks[i].text_length = text[i].second.size();
  }
  if (!begin(png_, info_, file_, width, height, palette.data(), chunks.data(), int(chunks.size()))) fail();
}

PngWriter::~PngWriter() {
  if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
}

void PngWriter::fail() {
  const std::string what = error_.empty() ? "out of memory" : error_;
  png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
  png_ = nullptr;
  writefailed("cannot write " + name_ + ": " + what);
}

void PngWriter::row(const uint8_t* indices) {
  if (!writerow(png_, indices)) fail();
}

void PngWriter::finish() {
  if (!writeend(png_)) fail();
}

std::string readpngtext(const std::string& path, TextChunks& text, int& width, int& height) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "cannot read " + path + ": " + std::strerror(errno);
  std::unique_ptr<FILE, int (*)(FILE*)> closer(f, std::fclose);
  unsigned char sig[8];
  if (std::fread(sig, 1, 8, f) != 8 || png_sig_cmp(sig, 0, 8) != 0) return path + " is not a PNG file";
  std::string error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngerror, pngwarning);
  if (!png) return "cannot read " + path + ": out of memory";
  png_infop info = png_create_info_struct(png);
  png_textp chunks = nullptr;
  png_uint_32 w = 0, h = 0;
  const int n = info ? readinfo(png, info, f, chunks, w, h) : -1;
  if (n < 0) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return path + " is not a readable PNG file";
  }
  width = int(w);
  height = int(h);
  text.clear();
  for (int i = 0; i < n; ++i)
    text.emplace_back(chunks[i].key, std::string(chunks[i].text, chunks[i].text_length));
  png_destroy_read_struct(&png, &info, nullptr);
  return "";
}

}  // namespace zx::cli
