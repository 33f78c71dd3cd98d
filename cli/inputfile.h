// SPDX-License-Identifier: MIT
// The files a command reads its parameters from (--params, --from), read as
// carefully as its own files are written: a regular file only, so that a
// pipe with no writer cannot hold the command up and a device cannot feed
// it without end; a parameter file of a bounded size with lines of a
// bounded length; a PNG's text through our own chunk reader.
#pragma once
#include <string>

#include "cli/pngtext.h"

namespace zx::cli {

constexpr size_t kParameterFileMax = size_t(16) << 20;
constexpr const char* kParameterFileMaxText = "16 MiB";
constexpr size_t kParameterLineMax = 4096;

// The text of a parameter file, without a UTF-8 byte-order mark at its
// start. Returns an empty string or one line: "cannot read x: ...", "x is
// not a regular file", "x is larger than 16 MiB ...", "x: line 3 is longer
// than 4096 bytes".
std::string readparameterfile(const std::string& path, std::string& text);

// The text chunks of a PNG that wanted keeps, and its size (readtextchunks).
std::string readpngparameters(const std::string& path, const std::function<bool(std::string_view)>& wanted,
                              PngText& out);

}  // namespace zx::cli
