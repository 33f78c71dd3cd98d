// SPDX-License-Identifier: MIT
// Reading text back from the screen: cells of a graphics screen (or of a
// screenshot) matched against the ROM's glyphs, and the whole screen as a
// text dump (the readable half of a golden file).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "images.h"
#include "pc/machine.h"

namespace zxtest {

// Characters of row (from 1) of the text screen, len cells from col (from 1).
std::string textAt(pc::Machine& m, int col, int row, int len);

// For readCells: the pixels that are not the glyph's may be any colour.
constexpr int kAnyBack = -1;

// The characters of len cells from (col, row) on, counted from 1, each
// drawn as a ROM glyph with its pixels in fore and the cell's other pixels
// in back; '?' for a cell that is no glyph in those colours. Cells are
// 8 x 16 pixels, or 8 x 8 (cellHeight 8, the console's characters in mode
// 13h). Where glyphs coincide, printable ASCII wins (a blank reads as a
// space).
std::string readCells(pc::Machine& m, int col, int row, int len, int fore, int back = 0,
                      int cellHeight = 16);

// The same in a screenshot, each cell in whichever two colours it has.
std::string readCells(const PngImage& shot, int col, int row, int len, int cellHeight = 16);

// True when the cells from (col, row) on show text in fore on back.
::testing::AssertionResult drawnAt(pc::Machine& m, std::string_view text, int col, int row,
                                   int fore, int back);

// The screen as text, for text mode and the 16-colour mode: a header line,
// then for each row of cells three lines between bars: the characters
// (UTF-8), each cell's foreground colour and its background colour as hex
// digits (in text mode the attribute's two halves). A graphics cell of one
// colour reads as a blank with no foreground ('-'); a cell that is no glyph
// in two colours as U+FFFD with colours '.'.
std::string screenDump(pc::Machine& m);

}  // namespace zxtest
