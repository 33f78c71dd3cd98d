// SPDX-License-Identifier: MIT
#include "gifcheck.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

namespace zxtest {

// Reads GIF data back by two separate routes and supplies objects that fail on request.
// decodeGifBytes lets giflib parse the bytes, then copies every field it reports into a GifPicture
// before closing the handle. readCodes does without giflib: it joins the sub-blocks into one run
// of bytes, then decodes the LZW codes bit by bit, noting the width and position of each. Both
// report bad data through an error string in their result.
std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// A null map gives an empty vector, which is how a frame without a local table ends up with an
// empty palette.
std::vector<uint8_t> tableof(const ColorMapObject* map) {
  std::vector<uint8_t> t;
  if (map)
    for (int i = 0; i < map->ColorCount; ++i) t.insert(t.end(), {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  return t;
}

}  // namespace

GifPicture decodeGif(const std::string& path) { return decodeGifBytes(fileBytes(path)); }

GifPicture decodeGifBytes(const std::vector<uint8_t>& bytes) {
  GifPicture pic;
  GifBytes r{&bytes};
  int err = 0;
  GifFileType* gif = r.open(&err);
  if (!gif) {
    pic.error = "open: " + gifErrorText(err);
    return pic;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    // gif->Error has to be read before DGifCloseFile, which frees the structure it sits in.
    pic.error = "slurp: " + gifErrorText(gif->Error);
    DGifCloseFile(gif, &err);
    return pic;
  }
  pic.version = std::string(bytes.begin() + 3, bytes.begin() + 6);
  pic.width = gif->SWidth;
  pic.height = gif->SHeight;
  pic.images = gif->ImageCount;
  if (gif->SColorMap) pic.colors = gif->SColorMap->ColorCount;
  pic.palette = tableof(gif->SColorMap);
  for (int k = 0; k < gif->ImageCount; ++k) {
    const SavedImage& im = gif->SavedImages[k];
    GifFrame f;
    f.left = im.ImageDesc.Left;
    f.top = im.ImageDesc.Top;
    f.width = im.ImageDesc.Width;
    f.height = im.ImageDesc.Height;
    f.interlaced = im.ImageDesc.Interlace;
    f.palette = tableof(im.ImageDesc.ColorMap);
    // giflib keeps one byte per pixel here, in memory that goes away with DGifCloseFile, hence the
    // copy. The sides are widened before multiplying so that the product is not computed in int.
    f.pixels.assign(im.RasterBits, im.RasterBits + size_t(f.width) * size_t(f.height));
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, k, &gcb) == GIF_OK) {
      bool present = false;
      for (int e = 0; e < im.ExtensionBlockCount; ++e) present |= im.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE;
      if (present) {
        f.delay = gcb.DelayTime;
        f.disposal = gcb.DisposalMode;
      }
    }
    // giflib stores the later sub-blocks of an extension as separate continuation blocks, so the
    // name and the loop count are found in neighbouring entries. With fewer than two blocks the
    // loop does nothing.
    for (int e = 0; e + 1 < im.ExtensionBlockCount; ++e) {
      const ExtensionBlock& a = im.ExtensionBlocks[e];
      const ExtensionBlock& b = im.ExtensionBlocks[e + 1];
      // The length is tested before memcmp because Bytes is not a terminated string. The count is
      // stored low byte first: 2C 01 gives 44 + 256 = 300.
      if (a.Function == APPLICATION_EXT_FUNC_CODE && a.ByteCount == 11 && !std::memcmp(a.Bytes, "NETSCAPE2.0", 11) &&
          b.Function == CONTINUE_EXT_FUNC_CODE && b.ByteCount == 3 && b.Bytes[0] == 1)
        pic.loops = b.Bytes[1] | b.Bytes[2] << 8;
    }
    pic.frames.push_back(std::move(f));
  }
  if (!pic.frames.empty()) {
    const GifFrame& f = pic.frames.front();
    pic.imageWidth = f.width;
    pic.imageHeight = f.height;
    pic.interlaced = f.interlaced;
    pic.pixels = f.pixels;
  }
  pic.ok = true;
  DGifCloseFile(gif, &err);
  return pic;
}

// The offset must point at the first length byte. The minimum code size in front of it is not
// read; 8 is taken for granted, which fixes clear at 256 and end at 257. On failure the result
// keeps what was gathered up to then.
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
  // first holds the opening pixel of each entry's string, so a new entry gets its suffix without
  // walking the prefix chain.
  std::vector<uint8_t> suffix(4096), first(4096);
  for (int i = 0; i < 256; ++i) suffix[size_t(i)] = first[size_t(i)] = uint8_t(i);
  // 258 is the first free entry after the clear and end codes. A prev of -1 means that no string
  // has been read since the last clear.
  int width = 9, next = 258, prev = -1, since = 0;
  size_t bit = 0;
  std::vector<uint8_t> str;
  for (;;) {
    // Checked for the whole code at once, so the bit loop below cannot index past data.
    if (bit + size_t(width) > data.size() * 8) {
      s.error = "data ends before the end code";
      return s;
    }
    int code = 0;
    // Codes are packed from the lowest bit up and may straddle bytes: 00 01 read at width 9 has
    // only bit 8 set, which is 256, the clear code.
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
    // Right after a clear only a plain colour is possible. Later a code may equal next, the entry
    // that is completed just below, but not exceed it.
    if (prev < 0 ? code > 255 : code > next) {
      s.error = "code " + std::to_string(code) + " beyond the table at code " +
                std::to_string(s.codes.size());
      return s;
    }
    int entry = code;
    if (prev >= 0 && next < 4096) {
      // A code equal to next stands for the previous string plus that string's own first pixel.
      // After a clear, 5 then 258 makes entry 258 from prev 5 and suffix 5, so it decodes to 5 5.
      // The entry must exist before the string is expanded.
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
    // The chain runs from last pixel to first, so str is filled backwards. Counting by length
    // stops the walk before the root's prefix of -1 is used as an index.
    for (int e = entry, i = length[size_t(entry)] - 1; i >= 0; --i, e = prefix[size_t(e)])
      str[size_t(i)] = suffix[size_t(e)];
    s.pixels.insert(s.pixels.end(), str.begin(), str.end());
    s.codes.push_back({code, width, length[size_t(entry)], since});
    prev = code;
    // The first code after a clear adds no entry, so next reaches 512 after 255 codes and the
    // 256th is read with 10 bits. At 12 bits the width stays put.
    if (next >= (1 << width) && width < 12) ++width;
  }
  return s;
}

bool LimitSink::write(const uint8_t* data, size_t n) {
  // A write is refused whole, before inner_ sees any of it. With a limit of 10 and 8 taken, 3
  // bytes fail but 2 still pass.
  if (taken_ + long(n) > limit_ || !inner_.write(data, n)) return false;
  taken_ += long(n);
  return true;
}

void* FullHeap::do_allocate(size_t, size_t) { throw std::bad_alloc(); }

}  // namespace zxtest
