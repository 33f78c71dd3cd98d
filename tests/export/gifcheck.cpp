/*
 * Checks a written GIF along two separate paths that share no state. decodeGif lets giflib unpack
 * the file and copies out the results, while readCodes joins the sub-blocks of a byte vector, as
 * fileBytes returns, and runs its own LZW table over them. Both report a bad file through the
 * error text of the returned struct.
 */
#include "gifcheck.h"

#include <gif_lib.h>

#include <fstream>
#include <iterator>

namespace zxtest {

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

GifPicture decodeGif(const std::string& path) {
  GifPicture pic;
  int err = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
  if (!gif) {
    pic.error = std::string("open: ") + GifErrorString(err);
    return pic;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    // The error code lives in gif, which DGifCloseFile frees, so the text is built before closing.
    pic.error = std::string("slurp: ") + GifErrorString(gif->Error);
    DGifCloseFile(gif, &err);
    return pic;
  }
  pic.width = gif->SWidth;
  pic.height = gif->SHeight;
  pic.images = gif->ImageCount;
  if (gif->SColorMap) {
    pic.colors = gif->SColorMap->ColorCount;
    for (int i = 0; i < pic.colors; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      pic.palette.insert(pic.palette.end(), {c.Red, c.Green, c.Blue});
    }
  }
  if (pic.images >= 1) {
    const SavedImage& im = gif->SavedImages[0];
    pic.imageWidth = im.ImageDesc.Width;
    pic.imageHeight = im.ImageDesc.Height;
    pic.interlaced = im.ImageDesc.Interlace;
    pic.pixels.assign(im.RasterBits, im.RasterBits + size_t(pic.imageWidth) * size_t(pic.imageHeight));
  }
  pic.ok = true;
  DGifCloseFile(gif, &err);
  return pic;
}

CodeStream readCodes(const std::vector<uint8_t>& file, size_t offset) {
  CodeStream s;
  std::vector<uint8_t> data;
  size_t pos = offset;
  for (;;) {
    if (pos >= file.size()) {
      s.error = "no block terminator";
      return s;
    }
    const size_t n = file[pos++];
    if (n == 0) break;
    // pos is already past the length byte: with that at 792 and n = 255, the data are bytes 793 to
    // 1047.
    if (pos + n > file.size()) {
      s.error = "sub-block runs past the end";
      return s;
    }
    s.blocks.push_back(int(n));
    data.insert(data.end(), file.begin() + long(pos), file.begin() + long(pos + n));
    pos += n;
  }
  s.end = pos;

  // A plain LZW decoder: entry 256 + k arrives with the k-th code after a
  // clear, and the width grows once the next entry no longer fits.
  std::vector<int> prefix(4096, -1), length(4096, 1);
  std::vector<uint8_t> suffix(4096), first(4096);
  for (int i = 0; i < 256; ++i) suffix[size_t(i)] = first[size_t(i)] = uint8_t(i);
  int width = 9, next = 258, prev = -1, since = 0;
  size_t bit = 0;
  std::vector<uint8_t> str;
  for (;;) {
    if (bit + size_t(width) > data.size() * 8) {
      s.error = "data ends before the end code";
      return s;
    }
    int code = 0;
    // Codes are packed lowest bit first and may straddle bytes: a 9-bit code at bit 9 takes seven
    // bits of byte 1 and two of byte 2.
    for (int b = 0; b < width; ++b, ++bit)
      code |= ((data[bit / 8] >> (bit % 8)) & 1) << b;
    ++since;
    if (code == 256 || code == 257) {
      s.codes.push_back({code, width, 0, since});
      if (code == 257) break;
      width = 9;
      next = 258;
      prev = -1;
      since = 0;
      continue;
    }
    // Right after a clear only a literal is valid; later a code may equal next, the entry about to
    // be made.
    if (prev < 0 ? code > 255 : code > next) {
      s.error = "code " + std::to_string(code) + " beyond the table at code " +
                std::to_string(s.codes.size());
      return s;
    }
    int entry = code;
    if (prev >= 0 && next < 4096) {
      // The new entry is the previous string plus the first byte of the current one. If the code
      // names that very entry, this byte is the previous string's own first: 65 then 258 makes 258
      // = 65, 65.
      const int ext = code == next ? prev : code;
      prefix[size_t(next)] = prev;
      suffix[size_t(next)] = first[size_t(ext)];
      first[size_t(next)] = first[size_t(prev)];
      length[size_t(next)] = length[size_t(prev)] + 1;
      ++next;
    } else if (prev >= 0 && code == next) {
      s.error = "code past a full table";
      return s;
    }
    str.assign(size_t(length[size_t(entry)]), 0);
    for (int e = entry, i = length[size_t(entry)] - 1; i >= 0; --i, e = prefix[size_t(e)])
      str[size_t(i)] = suffix[size_t(e)];
    s.pixels.insert(s.pixels.end(), str.begin(), str.end());
    s.codes.push_back({code, width, length[size_t(entry)], since});
    prev = code;
    // The 255th code after a clear adds entry 511, so next becomes 512 and the 256th code is read
    // with 10 bits. At 12 bits the width stays until a clear.
    if (next >= (1 << width) && width < 12) ++width;
  }
  return s;
}

}  // namespace zxtest
