#include "host/png.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

namespace {

std::string writeTo(FILE* f, const std::string& path, const pc::RgbImage& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return "cannot write " + path + ": out of memory";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "cannot write " + path + ": out of memory";
  }
  std::vector<png_byte> row(size_t(image.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "cannot write " + path;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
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

std::string finish(FILE* f, const std::string& path, std::string err) {
  if (std::fflush(f) != 0 && err.empty()) err = "cannot write " + path + ": " + std::strerror(errno);
  if (std::fclose(f) != 0 && err.empty()) err = "cannot write " + path + ": " + std::strerror(errno);
  return err;
}

}  // namespace

std::string writePng(const std::string& path, const pc::RgbImage& image) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "cannot create " + path + ": " + std::strerror(errno);
  return finish(f, path, writeTo(f, path, image));
}

std::string writePngExclusive(const std::string& path, const pc::RgbImage& image) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + path + ": " + std::strerror(errno);
  FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    return "cannot create " + path + ": " + std::strerror(errno);
  }
  return finish(f, path, writeTo(f, path, image));
}

}  // namespace host
