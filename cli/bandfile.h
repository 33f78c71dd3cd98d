// SPDX-License-Identifier: MIT
// Bands of a picture's rows, a file each, written on many machines and put
// together by `zorpinex join`. Band K of N holds the rows from
// floor(K * H / N) to floor((K + 1) * H / N), H the picture's height,
// counted from the top; its PNG is the whole picture's width, with the
// whole picture's palette and text chunks ("size" the whole picture's WxH)
// and one chunk more, "band" = "K/N". Nothing else of a chunk's meaning is
// known here, so that any picture written through PngWriter can be split.
#pragma once
#include <string>
#include <string_view>

#include "cli/pngfile.h"
#include "zorpinex/engine.h"

namespace zx::cli {

inline constexpr std::string_view kBandKey = "band";
inline constexpr std::string_view kSizeKey = "size";
// The most bands a picture is split into (the most rows it can have).
constexpr int kMaxBands = render::kMaxSide;

// The rows of band k of n of a picture of this height; n at most height,
// so that every band has at least one.
render::RowRange bandrange(int k, int n, int height);

// "K/N"; and back, the whole text: digits only, 0 <= K < N <= kMaxBands.
std::string bandvalue(int k, int n);
bool parseband(std::string_view text, int& k, int& n);
// "WxH", each side 1 to render::kMaxSide.
bool parsesize(std::string_view text, int& width, int& height);

// The chunks of band k of n: the whole picture's, then the band's own.
TextChunks bandchunks(TextChunks picture, int k, int n);

}  // namespace zx::cli
