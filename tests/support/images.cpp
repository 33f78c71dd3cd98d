// SPDX-License-Identifier: MIT
#include "images.h"

#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "runbinary.h"

namespace zxtest {

namespace {

// Turns saved GIF and PNG files into plain vectors that outlive the decoder, using giflib and
// libpng. Each reader starts from a result whose ok is false and sets it only when decoding has
// succeeded. The PNG readers check the signature, then let libpng pull bytes out of a string
// through readFromString. libpng reports errors by jumping back to the last setjmp, so whatever
// needs a destructor is created before that point. snapColorOfGif translates a GIF table entry
// into the colour a screenshot shows.
std::string gifError(int code) {
  const char* s = GifErrorString(code);
  return s ? s : "giflib error " + std::to_string(code);
}

}  // namespace

GifImage readGif(const std::string& path) {
  GifImage g;
  // The raw bytes are stored before giflib opens the file, so they are there even when it refuses
  // the contents.
  const std::string raw = readFile(path);
  g.bytes.assign(raw.begin(), raw.end());
  int err = 0;
  GifFileType* f = DGifOpenFileName(path.c_str(), &err);
  if (!f) {
    g.error = gifError(err);
    return g;
  }
  if (DGifSlurp(f) != GIF_OK) {
    // Every outcome after a successful open goes on to the single DGifCloseFile below, which must
    // come last because f and its raster are still in use up to there.
    g.error = gifError(f->Error);
  } else if (f->ImageCount < 1 || !f->SColorMap) {
    g.error = "no image or no global colour table";
  } else {
    g.width = f->SWidth;
    g.height = f->SHeight;
    const SavedImage& im = f->SavedImages[0];
    // Only an image of exactly the screen's size lets a pixel index be computed straight from
    // screen coordinates.
    if (im.ImageDesc.Width != g.width || im.ImageDesc.Height != g.height || im.ImageDesc.Interlace) {
      g.error = "image is not the whole screen, in order";
    } else {
      g.pixels.assign(im.RasterBits, im.RasterBits + size_t(g.width) * g.height);
      for (int i = 0; i < f->SColorMap->ColorCount; ++i) {
        g.colors.push_back(f->SColorMap->Colors[i].Red);
        g.colors.push_back(f->SColorMap->Colors[i].Green);
        g.colors.push_back(f->SColorMap->Colors[i].Blue);
      }
      // 256 entries of three bytes make 768; a shorter table leaves the pixels filled in but ok
      // false.
      g.ok = g.colors.size() == 768;
      if (!g.ok) g.error = "colour table is not 256 entries";
    }
  }
  DGifCloseFile(f, &err);
  return g;
}

namespace {

// Borrows the string, which must stay alive until reading is over; at counts the bytes already
// handed out.
struct PngSource {
  const std::string* bytes;
  size_t at;
};

void readFromString(png_structp p, png_bytep out, png_size_t n) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(p));
  // png_error does not return but jumps to the active setjmp, so the copy below never runs on a
  // short source.
  if (s->at + n > s->bytes->size()) png_error(p, "short");
  std::memcpy(out, s->bytes->data() + s->at, n);
  s->at += n;
}

}  // namespace

PngImage readPngBytes(const std::string& bytes) {
  PngImage img;
  // The size test comes first because png_sig_cmp reads eight bytes. Nothing is allocated yet, so
  // a plain return is enough.
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    return img;
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  // Starts at 0, not 8: the signature test consumed nothing, and libpng reads the signature again
  // itself.
  PngSource src{&bytes, 0};
  std::vector<png_bytep> rows;
  std::vector<uint8_t> data;
  // Zero on the first pass; a libpng error comes back here with another value. The blank PngImage
  // returned then drops whatever had been filled in.
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_read_struct(&p, &info, nullptr);
    return PngImage{};
  }
  png_set_read_fn(p, &src, readFromString);
  png_read_info(p, info);
  int unit = 0;
  png_uint_32 perUnitX = 0, perUnitY = 0;
  if (png_get_pHYs(p, info, &perUnitX, &perUnitY, &unit)) {
    img.physX = perUnitX;
    img.physY = perUnitY;
    img.physUnitless = unit == PNG_RESOLUTION_UNKNOWN;
  }
  png_set_strip_alpha(p);
  png_set_palette_to_rgb(p);
  png_set_strip_16(p);
  // Brings the row size in line with the conversions just asked for. The stride below depends on
  // it, so it has to follow them and precede png_get_rowbytes.
  png_read_update_info(p, info);
  img.width = int(png_get_image_width(p, info));
  img.height = int(png_get_image_height(p, info));
  const size_t stride = png_get_rowbytes(p, info);
  data.resize(stride * size_t(img.height));
  // The row pointers lead into data, which must not be resized from here on.
  for (int y = 0; y < img.height; ++y) rows.push_back(data.data() + stride * size_t(y));
  png_read_image(p, rows.data());
  png_destroy_read_struct(&p, &info, nullptr);
  // Worked out from the converted rows: 1920 bytes for 640 pixels gives 3.
  const size_t channels = stride / size_t(img.width);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* px = rows[size_t(y)] + size_t(x) * channels;
      img.rgb.push_back(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
    }
  img.ok = true;
  return img;
}

PngImage readPng(const std::string& path) { return readPngBytes(readFile(path)); }

std::string IndexedPng::textOf(const std::string& key) const {
  // The first chunk with this key wins; a missing key and an empty text look the same to the
  // caller.
  for (const auto& [k, v] : text)
    if (k == key) return v;
  return "";
}

namespace {

// Everything libpng gives of an indexed image; false when it refuses it.
bool readIndexed(png_structp p, png_infop info, PngSource& src, IndexedPng& img, std::vector<png_bytep>& rows) {
  // The jump target is valid only while this function runs, so all libpng reading stays inside it.
  // The caller owns the structures and frees them on either result.
  if (setjmp(png_jmpbuf(p))) return false;
  png_set_read_fn(p, &src, readFromString);
  png_read_info(p, info);
  // Checked before the buffer is sized: with 8-bit indices a row is exactly width bytes, which the
  // row pointers rely on.
  if (png_get_color_type(p, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(p, info) != 8) return false;
  img.width = int(png_get_image_width(p, info));
  img.height = int(png_get_image_height(p, info));
  img.pixels.resize(size_t(img.width) * size_t(img.height));
  for (int y = 0; y < img.height; ++y) rows.push_back(img.pixels.data() + size_t(img.width) * size_t(y));
  png_read_image(p, rows.data());
  // Text chunks may follow the image data, and are known to info only after this call.
  png_read_end(p, info);
  png_colorp plte = nullptr;
  int n = 0;
  png_get_PLTE(p, info, &plte, &n);
  for (int i = 0; i < n; ++i) img.palette.insert(img.palette.end(), {plte[i].red, plte[i].green, plte[i].blue});
  png_textp text = nullptr;
  const int nt = png_get_text(p, info, &text, nullptr);
  for (int i = 0; i < nt; ++i) img.text.emplace_back(text[i].key, std::string(text[i].text, text[i].text_length));
  return true;
}

}  // namespace

IndexedPng readIndexedPng(const std::string& path) {
  const std::string bytes = readFile(path);
  IndexedPng img;
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return img;
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  PngSource src{&bytes, 0};
  std::vector<png_bytep> rows;
  img.ok = readIndexed(p, info, src, img, rows);
  png_destroy_read_struct(&p, &info, nullptr);
  return img;
}

uint32_t snapColorOfGif(const GifImage& g, int index) {
  // Dividing by 4 recovers the DAC value, and adding 31 rounds the scaling: 252 gives 63 and then
  // 255, 128 gives 32 and then 8191 / 63 = 130.
  auto conv = [](uint8_t v) { return uint32_t((unsigned(v / 4) * 255 + 31) / 63); };
  return conv(g.colors[3 * index]) << 16 | conv(g.colors[3 * index + 1]) << 8 | conv(g.colors[3 * index + 2]);
}

}  // namespace zxtest
