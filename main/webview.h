// SPDX-License-Identifier: MIT
// A picture as a link: the page's address carries a parameter set
// (#view?h=0.739&p=0.739&...), read with the names, defaults, corrections
// and words of the render command, and the engine computes it directly,
// without the program.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "params/set.h"
#include "pc/screen.h"

namespace host::web {

// The largest side a linked picture may have in the page.
constexpr int kMaxSide = 4096;

// Reads name=value items separated by '&' (the part after "view?"), with
// %xx escapes, over the defaults; a name given again counts the last time.
// Returns an empty string or the one-line reason, where a name or value of
// the link is quoted with its control characters as \xNN and, past 60
// characters, cut ("'aaa…' (100000 characters)"); out is the set as the
// form's ranges correct it, and each correction is one line in notes
// ("h 2 is above 1; using 1"), six at most: the sixth then says how many
// more there are.
std::string parseView(std::string_view query, zx::Parameters& out, std::vector<std::string>& notes);

// The query that gives the picture again; every parameter is written, so
// the link does not depend on defaults.
std::string viewQuery(const zx::Parameters& p);

// The picture as the screen would show it through the palette, after the
// set's frames of colour cycling.
void renderView(const zx::Parameters& p, int threads, pc::RgbImage& out);

}  // namespace host::web
