// SPDX-License-Identifier: MIT
// The zone chart: its run table, the cells expanded from it, and the chart
// as the first help page draws it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "params/params.h"
#include "tests/support/pcfixture.h"
#include "pc/machine.h"
#include "screens/chart.h"
#include "screens/help.h"

namespace {

int letterColour(char c) {
  switch (c) {
    case 'R':
      return 12;
    case 'B':
      return 9;
    case 'G':
      return 2;
    case 'N':
      return 6;
    case 'Y':
      return 14;
    case 'C':
      return 3;
    case 'L':
      return 10;
  }
  return -1;
}

// Every row of the table is 100 columns of known colours, and the cells of
// graph hold exactly that row, column by column.
TEST(Chart, EveryRunRowFillsOneChartRowExactly) {
  for (int j = 0; j < 100; ++j) {
    const std::string runs = zx::chartruns[j];
    int i = 0;
    for (size_t k = 0; k < runs.size();) {
      if (runs[k] == ' ') {
        ++k;
        continue;
      }
      const int colour = letterColour(runs[k++]);
      ASSERT_NE(colour, -1) << "row " << j << ": " << runs;
      int length = 0;
      while (k < runs.size() && std::isdigit(uint8_t(runs[k])))
        length = length * 10 + (runs[k++] - '0');
      ASSERT_GT(length, 0) << "row " << j << ": " << runs;
      for (int n = 0; n < length && i + n < 100; ++n)
        ASSERT_EQ(zx::graph[i + n][j], colour) << "column " << i + n << ", row " << j;
      i += length;
    }
    EXPECT_EQ(i, 100) << "row " << j << ": " << runs;
  }
}

TEST(Chart, DiagonalHEqualsPIsYellow) {
  for (int i = 0; i < 100; ++i) EXPECT_EQ(zx::graph[i][99 - i], 14) << "column " << i;
}

TEST(Chart, TheOddColoursSitInsideNumeralsThreeAndFour) {
  int cyan = 0, lightgreen = 0;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      const int c = zx::graph[i][j];
      cyan += c == 3;
      lightgreen += c == 10;
      EXPECT_TRUE(c == 12 || c == 9 || c == 2 || c == 6 || c == 14 || c == 3 || c == 10)
          << "cell (" << i << ", " << j << ") = " << c;
    }
  EXPECT_EQ(cyan, 1);
  EXPECT_EQ(lightgreen, 2);
  EXPECT_EQ(zx::graph[50][74], 3);
  EXPECT_EQ(zx::graph[71][70], 10);
  EXPECT_EQ(zx::graph[71][71], 10);
}

// The axes as the chart's description draws them, independent of how the
// runs are split: a slipped run on an axis row shows here.
TEST(Chart, AxesAreYellowOutsideTheirLabelGaps) {
  for (int j = 2; j <= 92; ++j)
    if (j < 39 || j > 49) {
      EXPECT_EQ(zx::graph[3][j], 14) << "p axis, row " << j;
    }
  EXPECT_NE(zx::graph[3][1], 14);
  EXPECT_NE(zx::graph[3][93], 14);
  for (int i = 9; i <= 97; ++i)
    if (i < 44 || i > 52) {
      EXPECT_EQ(zx::graph[i][94], 14) << "h axis, column " << i;
    }
  for (int i : {44, 45, 48, 51, 52, 98}) EXPECT_EQ(zx::graph[i][94], 6) << "column " << i;
  EXPECT_NE(zx::graph[8][94], 14);
}

// Cells worked out by hand from single rows of the table, at run borders.
TEST(Chart, CellsAtRunBordersWorkedByHand) {
  struct Cell {
    int i, j, colour;
  } cells[] = {
      {0, 0, 12},   {60, 0, 12},  {61, 0, 9},   {89, 0, 9},   {90, 0, 2},   {98, 0, 2},
      {99, 1, 6},   {98, 1, 14},  {22, 6, 14},  {23, 6, 14},  {24, 6, 12},  {72, 6, 14},
      {54, 20, 9},  {56, 20, 12}, {60, 20, 12}, {61, 20, 9},  {73, 25, 12}, {74, 25, 14},
      {0, 39, 12},  {43, 39, 12}, {44, 39, 9},  {1, 41, 14},  {4, 41, 14},  {5, 41, 12},
      {49, 74, 14}, {51, 74, 6},  {70, 70, 14}, {72, 70, 14}, {73, 70, 14}, {74, 70, 6},
      {0, 99, 14},  {1, 99, 9},   {3, 99, 2},   {4, 99, 6},   {99, 99, 6},  {46, 93, 14},
      {49, 93, 14}, {50, 93, 6},
  };
  for (const Cell& c : cells)
    EXPECT_EQ(zx::graph[c.i][c.j], c.colour) << "column " << c.i << ", row " << c.j;
}

class ChartOnScreen : public zxtest::PcTest {};

TEST_F(ChartOnScreen, EveryCellIsPlottedFromTheTopLeftAtTenEight) {
  host.setKeys({0x1C0D});
  zx::help();
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j)
      ASSERT_EQ(pc().vga().readPixel(10 + i, 8 + j), zx::graph[i][j]) << i << ", " << j;
  // The diagonal's two ends, and nothing spilled around the chart.
  EXPECT_EQ(pc().vga().readPixel(10, 107), 14);
  EXPECT_EQ(pc().vga().readPixel(109, 8), 14);
  for (int k = 8; k < 108; ++k) {
    EXPECT_EQ(pc().vga().readPixel(9, k), 0);
    EXPECT_EQ(pc().vga().readPixel(110, k), 0);
  }
  for (int k = 10; k < 110; ++k) {
    EXPECT_EQ(pc().vga().readPixel(k, 7), 0);
    EXPECT_EQ(pc().vga().readPixel(k, 108), 0);
  }
}

}  // namespace
