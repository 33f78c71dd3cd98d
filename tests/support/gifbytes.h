// SPDX-License-Identifier: MIT
// giflib on a file held in memory: opening it, and giflib's own reading of
// every image's LZW codes through each end code (its whole-image reader
// stops at the last pixel and never reads the end code). Header only, for
// the tests and the fuzz target alike.
#pragma once
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zxtest {

struct GifBytes {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;

  static int read(GifFileType* gif, GifByteType* to, int n) {
    GifBytes& r = *static_cast<GifBytes*>(gif->UserData);
    const size_t k = std::min(size_t(n), r.bytes->size() - r.at);
    std::copy_n(r.bytes->begin() + long(r.at), k, to);
    r.at += k;
    return int(k);
  }
  // Null (and err set) when giflib refuses the header.
  GifFileType* open(int* err) { return DGifOpen(this, read, err); }
};

inline std::string gifErrorText(int code) {
  const char* s = GifErrorString(code);
  return s ? s : "giflib error " + std::to_string(code);
}

// Empty when giflib reads every code, else its complaint.
inline std::string giflibCodeWalk(const std::vector<uint8_t>& bytes) {
  GifBytes r{&bytes};
  int err = 0;
  GifFileType* gif = r.open(&err);
  if (!gif) return "open: " + gifErrorText(err);
  std::string problem;
  for (GifRecordType type = UNDEFINED_RECORD_TYPE; problem.empty() && type != TERMINATE_RECORD_TYPE;) {
    if (DGifGetRecordType(gif, &type) != GIF_OK) {
      problem = "record: " + gifErrorText(gif->Error);
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) {
        problem = "descriptor: " + gifErrorText(gif->Error);
        break;
      }
      for (int code = 0; code != -1;)
        if (DGifGetLZCodes(gif, &code) != GIF_OK) {
          problem = "codes: " + gifErrorText(gif->Error);
          break;
        }
    } else if (type == EXTENSION_RECORD_TYPE) {
      int function = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &function, &block) != GIF_OK) problem = "extension: " + gifErrorText(gif->Error);
      while (problem.empty() && block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) problem = "extension: " + gifErrorText(gif->Error);
    }
  }
  DGifCloseFile(gif, &err);
  return problem;
}

}  // namespace zxtest
