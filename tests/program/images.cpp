/*
 * Decodes the pictures a run leaves on disk into plain arrays that can be compared pixel by pixel.
 * Both readers report failure through the result's ok flag rather than by throwing. The GIF keeps
 * colour indexes and its table apart; the PNG becomes packed 0xRRGGBB values, the form to which
 * the last function converts a GIF index.
 */
#include "images.h"

#include <gif_lib.h>
#include <png.h>

#include <cstdio>

#include "runbinary.h"

namespace zxtest {

GifImage readGif(const std::string& path) {
  GifImage out;
  std::string raw = readFile(path);
  out.bytes.assign(raw.begin(), raw.end());
  int err = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
  if (!gif) {
    out.error = "open failed: " + std::string(GifErrorString(err) ? GifErrorString(err) : "?");
    return out;
  }
  // Only the global colour table is read, so a file without one counts as a failed decode.
  if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1 || !gif->SColorMap) {
    out.error = "decode failed: " + std::string(GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "?");
    DGifCloseFile(gif, &err);
    return out;
  }
  const SavedImage& im = gif->SavedImages[0];
  out.width = im.ImageDesc.Width;
  out.height = im.ImageDesc.Height;
  // Copied out because closing the file frees the raster.
  out.pixels.assign(im.RasterBits, im.RasterBits + size_t(out.width) * out.height);
  for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
    out.colormap.push_back(gif->SColorMap->Colors[i].Red);
    out.colormap.push_back(gif->SColorMap->Colors[i].Green);
    out.colormap.push_back(gif->SColorMap->Colors[i].Blue);
  }
  DGifCloseFile(gif, &err);
  out.ok = true;
  return out;
}

PngImage readPng(const std::string& path) {
  PngImage out;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return out;
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return out;
  out.width = int(img.width);
  out.height = int(img.height);
  out.rgb.resize(size_t(out.width) * out.height);
  // The row stride of 0 above packs rows without padding, so pixel i starts at byte 3 * i.
  for (size_t i = 0; i < out.rgb.size(); ++i)
    out.rgb[i] = uint32_t(buf[3 * i]) << 16 | uint32_t(buf[3 * i + 1]) << 8 | buf[3 * i + 2];
  out.ok = true;
  return out;
}

uint32_t snapColorOfGif(const GifImage& g, int index) {
  // Dividing by 4 recovers the six-bit level, which is then scaled to 0..255 with rounding: 168
  // gives 42, then (42 * 255 + 31) / 63 = 170.
  auto conv = [](uint8_t v) { return uint32_t((unsigned(v / 4) * 255 + 31) / 63); };
  return conv(g.colormap[3 * index]) << 16 | conv(g.colormap[3 * index + 1]) << 8 |
         conv(g.colormap[3 * index + 2]);
}

}  // namespace zxtest
