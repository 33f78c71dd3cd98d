// SPDX-License-Identifier: MIT
// The zone chart of the first help page: the run table, expanded into the
// cell table the page plots, once, while compiling.
#include "screens/chart.h"

namespace zx {

// Expands 100 strings of colour runs into a 100 by 100 grid of colour numbers during compilation.
// expand() reads each string from left to right, turns its letters into numbers through colourof()
// and stores them by column and row in kChart, which graph then refers to. Nothing is built at run
// time, so no call has to come before the first use of graph. Lengthening one run means shortening
// another in the same string, since the sum must stay 100. The extern declaration in the header
// gives this array external linkage, which constexpr alone would not.
constexpr const char* chartruns[100] = {
    "R61 B29 G9 Y1",  // 0
    "R61 B29 G8 Y1 N1",  // 1
    "R3 Y1 R57 B29 G7 Y1 G1 N1",  // 2
    "R2 Y3 R55 B29 G7 Y1 G2 N1",  // 3
    "R1 Y5 R54 B29 G6 Y1 G3 N1",  // 4
    "R1 Y1 R1 Y1 R1 Y1 R54 B29 G5 Y1 G4 N1",  // 5
    "R3 Y1 R18 Y2 R35 B12 Y3 B15 G4 Y1 G4 N2",  // 6
    "R3 Y1 R17 Y3 R35 B11 Y1 B2 Y2 B13 G4 Y1 G5 N2",  // 7
    "R3 Y1 R16 Y4 R35 B14 Y2 B13 G3 Y1 G6 N2",  // 8
    "R3 Y1 R18 Y2 R35 B14 Y2 B13 G2 Y1 G7 N2",  // 9
    "R3 Y1 R18 Y2 R34 B14 Y2 B14 G1 Y1 G7 N3",  // 10
    "R3 Y1 R18 Y2 R34 B13 Y2 B15 Y1 G8 N3",  // 11
    "R3 Y1 R18 Y2 R33 B13 Y5 B12 Y1 G9 N3",  // 12
    "R3 Y1 R53 B29 Y1 G9 N4",  // 13
    "R3 Y1 R53 B28 Y1 B1 G9 N4",  // 14
    "R3 Y1 R52 B28 Y1 B2 G9 N4",  // 15
    "R3 Y1 R52 B27 Y1 B2 G9 N5",  // 16
    "R3 Y1 R52 B26 Y1 B3 G9 N5",  // 17
    "R3 Y1 R52 B25 Y1 B4 G8 N6",  // 18
    "R3 Y1 R55 B21 Y1 B4 G9 N6",  // 19
    "R3 Y1 R50 B2 R5 B18 Y1 B5 G9 N6",  // 20
    "R3 Y1 R50 B3 R6 B15 Y1 B5 G9 N7",  // 21
    "R3 Y1 R49 B5 R8 B11 Y1 B6 G9 N7",  // 22
    "R3 Y1 R49 B7 R8 B8 Y1 B7 G8 N8",  // 23
    "R3 Y1 R48 B9 R10 B4 Y1 B7 G9 N8",  // 24
    "R3 Y1 R48 B10 R12 Y1 B7 G9 N9",  // 25
    "R3 Y1 R47 B13 R9 Y1 R3 B5 G9 N9",  // 26
    "R3 Y1 R47 B14 R7 Y1 R5 B3 G9 N10",  // 27
    "R3 Y1 R46 B16 R5 Y1 R5 B4 G9 N10",  // 28
    "R3 Y1 R46 B17 R3 Y1 R5 B4 G9 N11",  // 29
    "R3 Y1 R45 B19 R1 Y1 R5 B5 G9 N11",  // 30
    "R3 Y1 R45 B19 Y1 R5 B5 G9 N12",  // 31
    "R3 Y1 R44 B19 Y1 B2 R4 B4 G10 N12",  // 32
    "R3 Y1 R44 B18 Y1 B3 R3 B5 G9 N13",  // 33
    "R3 Y1 R45 B16 Y1 B5 R2 B4 G9 N14",  // 34
    "R3 Y1 R43 B1 R2 B14 Y1 B6 R1 B4 G10 N14",  // 35
    "R3 Y1 R42 B2 R3 B12 Y1 B12 G9 N15",  // 36
    "R3 Y1 R41 B4 R3 B10 Y1 B12 G9 N16",  // 37
    "R3 Y1 R41 B4 R4 B8 Y1 B12 G10 N16",  // 38
    "R44 B6 R4 B6 Y1 B12 G10 N17",  // 39
    "R44 B7 R4 B4 Y1 B13 G9 N18",  // 40
    "R1 Y4 R38 B9 R5 B1 Y1 B13 G10 N18",  // 41
    "R1 Y2 R1 Y2 R37 B10 R4 Y1 B13 G10 N19",  // 42
    "R1 Y2 R1 Y2 R36 B11 R3 Y1 R3 B10 G10 N20",  // 43
    "R1 Y2 R1 Y2 R35 B13 R1 Y1 R7 B6 G11 N20",  // 44
    "R1 Y4 R36 B13 Y1 R7 B6 G11 N21",  // 45
    "R1 Y2 R37 B13 Y1 B1 R5 B8 G10 N22",  // 46
    "R1 Y2 R36 B13 Y1 B2 R4 B8 G10 N23",  // 47
    "R39 B12 Y1 B4 R3 B7 G11 N23",  // 48
    "R38 B12 Y1 B5 R2 B7 G11 N24",  // 49
    "R3 Y1 R34 B11 Y1 B6 R2 B6 G11 N25",  // 50
    "R3 Y1 R33 B11 Y1 B7 R1 B6 G11 N26",  // 51
    "R3 Y1 R32 B11 Y1 B8 R1 B5 G11 N27",  // 52
    "R3 Y1 R32 B10 Y1 B14 G11 N28",  // 53
    "R3 Y1 R31 B10 Y1 B14 G12 N28",  // 54
    "R3 Y1 R30 B10 Y1 B15 G11 N29",  // 55
    "R3 Y1 R30 B9 Y1 B15 G11 N30",  // 56
    "R3 Y1 R29 B9 Y1 B15 G11 N31",  // 57
    "R3 Y1 R28 B9 Y1 B15 G11 N32",  // 58
    "R3 Y1 R28 B8 Y1 B15 G11 N33",  // 59
    "R3 Y1 R27 B8 Y1 B15 G11 N34",  // 60
    "R3 Y1 R26 B8 Y1 B15 G11 N35",  // 61
    "R3 Y1 R26 B7 Y1 B14 G12 N36",  // 62
    "R3 Y1 R25 B7 Y1 B14 G12 N37",  // 63
    "R3 Y1 R24 B7 Y1 B14 G12 N38",  // 64
    "R3 Y1 R23 B7 Y1 B14 G12 N39",  // 65
    "R3 Y1 R23 B6 Y1 B14 G12 N40",  // 66
    "R3 Y1 R22 B6 Y1 B14 G12 N41",  // 67
    "R3 Y1 R21 B6 Y1 B14 Y5 G7 N14 Y2 N26",  // 68
    "R3 Y1 R21 B5 Y1 B14 G4 Y2 G6 N14 Y3 N26",  // 69
    "R3 Y1 R20 B5 Y1 B14 G4 Y2 G6 N14 Y1 L1 Y2 N26",  // 70
    "R3 Y1 R19 B5 Y1 B14 G6 Y2 G4 N15 Y1 L1 Y2 N26",  // 71
    "R3 Y1 R18 B5 Y1 B13 G8 Y2 G2 N17 Y5 N25",  // 72
    "R3 Y1 R18 B4 Y1 B13 G6 Y1 G2 Y2 G1 N20 Y2 N26",  // 73
    "R3 Y1 R17 B4 Y1 B13 G8 Y3 C1 N21 Y2 N26",  // 74
    "R3 Y1 R17 B3 Y1 B13 G12 N50",  // 75
    "R3 Y1 R16 B3 Y1 B13 G12 N51",  // 76
    "R3 Y1 R15 B3 Y1 B13 G11 N53",  // 77
    "R3 Y1 R15 B2 Y1 B12 G12 N54",  // 78
    "R3 Y1 R14 B2 Y1 B12 G12 N55",  // 79
    "R3 Y1 R13 B2 Y1 B12 G11 N57",  // 80
    "R3 Y1 R12 B2 Y1 B11 G12 N58",  // 81
    "R3 Y1 R12 B1 Y1 B11 G11 N60",  // 82
    "R3 Y1 R11 B1 Y1 B11 G11 N61",  // 83
    "R3 Y1 R10 B1 Y1 B10 G11 N63",  // 84
    "R3 Y1 R9 B1 Y1 B10 G11 N64",  // 85
    "R3 Y1 R8 B1 Y1 B10 G10 N66",  // 86
    "R3 Y1 R8 Y1 B9 G10 N68",  // 87
    "R3 Y1 R7 Y1 B9 G10 N69",  // 88
    "R3 Y1 R6 Y1 B8 G10 N71",  // 89
    "R3 Y1 R5 Y1 B8 G9 N73",  // 90
    "R3 Y1 R4 Y1 B7 G9 N21 Y2 N52",  // 91
    "R3 Y1 R3 Y1 B7 G8 N23 Y2 N46 Y2 N4",  // 92
    "R6 Y1 B6 G8 N25 Y4 N45 Y2 N3",  // 93
    "R5 Y1 B3 Y35 N2 Y2 N1 Y2 N2 Y45 N2",  // 94
    "R4 Y1 B5 G7 N29 Y2 N1 Y2 N44 Y2 N3",  // 95
    "R3 Y1 B4 G6 N32 Y2 N1 Y2 N43 Y2 N4",  // 96
    "R2 Y1 B3 G5 N35 Y2 N1 Y2 N49",  // 97
    "R1 Y1 B2 G4 N92",  // 98
    "Y1 B1 G2 N96",  // 99
};

namespace {

// The chart, column by column: cells[i][j] is column i, row j.
struct Chart {
  // The column comes first although the table is written by rows, so string j fills cells[0][j] to
  // cells[99][j]. The help page relies on this order when it plots. The largest colour is 14, well
  // within a signed char.
  signed char cells[100][100];
};

// The numbers go to the plotting routine as they are, so they must be valid 16-colour values. A
// new letter in the table needs a case here.
constexpr signed char colourof(char letter) {
  switch (letter) {
    case 'R': return 12;
    case 'B': return 9;
    case 'G': return 2;
    case 'N': return 6;
    case 'Y': return 14;
    case 'C': return 3;
    case 'L': return 10;
    // A throw reached during constant evaluation is a compile error, so this text is never seen at
    // run time.
    default: throw "unknown colour letter in the chart";
  }
}

// A slip in the table (a bad letter, a run past the right edge, a row short
// of it) stops the build here instead of showing as a ragged chart.
constexpr Chart expand() {
  // Starts from zeros, but no zero survives: a row is accepted only once its runs have covered all
  // its columns.
  Chart chart{};
  for (int j = 0; j < 100; ++j) {
    const char* s = chartruns[j];
    int i = 0;
    while (*s != '\0') {
      // Spaces only separate runs, and extra ones do no harm between them.
      if (*s == ' ') {
        ++s;
        continue;
      }
      // Steps past the letter, so s now stands on the length. The digits must follow directly: "R
      // 61" would read as length 0 and be refused.
      const signed char colour = colourof(*s++);
      int length = 0;
      while (*s >= '0' && *s <= '9') length = length * 10 + (*s++ - '0');
      // Checked before the cells are stored, so the loop below cannot leave the grid. Row 0 is R61
      // B29 G9 Y1: the runs start at columns 0, 61, 90 and 99, and the last ends with i + length =
      // 100, which is still allowed. A length of 0 also catches a letter without a number.
      if (length == 0 || i + length > 100) throw "chart run past the right edge";
      for (int k = 0; k < length; ++k) chart.cells[i + k][j] = colour;
      i += length;
    }
    // Too long a row has been refused above, so what fails here is a row that ends early, an empty
    // string included.
    if (i != 100) throw "chart row short of 100 columns";
  }
  return chart;
}

// Declaring the result constexpr is what forces expand() to run in the compiler; called for an
// ordinary variable, it could run at start-up and throw there.
constexpr Chart kChart = expand();

}  // namespace

// A reference, so the grid is not stored twice. constinit makes the build fail if binding it ever
// needed start-up code, which keeps it usable from other files' initialisers.
constinit const signed char (&graph)[100][100] = kChart.cells;

}  // namespace zx
