// SPDX-License-Identifier: MIT
// The text chunks of a PNG, read chunk by chunk by this program rather than
// through libpng, which keeps only what stands before the image data (and
// quietly drops compressed text past its own limits): every chunk's
// checksum is checked, the picture's included, so a damaged file is said to
// be damaged; the chunks asked for are read wherever they stand, among any
// number of others, and what is read of them is bounded.
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "cli/pngfile.h"

namespace zx::cli {

// The most text read from one file: the chunks asked for, as inflated, all
// told. A file with more is refused, never cut.
constexpr size_t kPngTextMax = size_t(1) << 20;
constexpr const char* kPngTextMaxText = "1 MiB";

struct PngText {
  TextChunks text;  // the chunks asked for, in the file's order
  int width = 0, height = 0;
};

// Reads f (positioned at its start) to the end of its last chunk; name is
// for messages. wanted says which keywords to keep; tEXt, zTXt and iTXt are
// read alike. Returns an empty string or one line: "x.png is not a PNG
// file", "x.png is damaged (...)", "cannot read x.png: ...", or the bound.
std::string readtextchunks(FILE* f, const std::string& name, const std::function<bool(std::string_view)>& wanted,
                           PngText& out);

}  // namespace zx::cli
