// SPDX-License-Identifier: MIT
// The zone chart of the first help page, kept as the runs it is drawn
// from, and the cells it expands to.
#pragma once

namespace zx {

// One line per chart row, top to bottom; each run is a colour letter and a
// length, from column 0 rightwards, and every line covers exactly 100
// columns. R light red (12), B light blue (9), G green (2), N brown (6),
// Y yellow (14), C cyan (3), L light green (10).
extern const char* const chartruns[100];

// The chart the runs expand to while compiling: graph[i][j] is the colour
// of column i, row j.
extern const signed char (&graph)[100][100];

}  // namespace zx
