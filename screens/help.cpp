// SPDX-License-Identifier: MIT
// The help pages: the predator-prey system, the iteration and the zone chart
// on the first page, the keys of the attractor selection screen on the
// second. At start-up only the first page is shown, closed by any key; from
// the selection screen the user leafs through both pages until Esc.
#include <cstdio>

#include "platform/conio.h"
#include "params/params.h"
#include "display/modes.h"
#include "display/planar.h"
#include "screens/chart.h"
#include "screens/help.h"
#include "platform/keys.h"

namespace zx {

namespace {

// Shows one or two full screens of text in mode 12h and waits for keys between them. The wording
// lies in tables of Line, which drawlines() passes to drawtext16() entry by entry; pageone() adds
// the chart and two formatted sentences, and each page sets the mode before it draws. help() reads
// helpflag to choose between the single page and the loop over both, where turnpage() decides
// whether to go on or leave. On return the last page is still up in mode 12h, so the next screen
// has to set its own mode.
constexpr int kBell = 7;

// Positions count from 1 in character cells of 8 x 16 pixels, which gives 80 columns and 30 rows
// on the 640 x 480 screen. A text starting in column 3 therefore has room for 78 characters. In
// text, a hex escape swallows every hex digit after it, so a code page character followed by a
// digit or a letter from a to f needs the string split there.
struct Line {
  int row, column, fore, back;
  const char* text;
};

// N is taken from the table itself, so lines can be added without keeping a count.
template <size_t N>
void drawlines(const Line (&lines)[N]) {
  // Line holds row before column, but drawtext16() takes column before row; both are int, so a
  // mix-up would compile.
  for (const Line& l : lines) drawtext16(l.text, l.column, l.row, l.fore, l.back);
}

// The bracket, bar and Greek characters of the equations are code page 437
// codes, the display's own character set.
constexpr Line kHeading[] = {
    {1, 1, 3, 0, "1"},
    {8, 14, 3, 0, "1"},
    {8, 1, 3, 0, "0"},
    {1, 29, 4, 13, " KESTRAL-DUNBOR FRACTALS "},
    {3, 18, 9, 0, "differential equations: dx/dt =  \xE0x - \xE1xy = f(x,y)"},
    {4, 18, 9, 0, "                        dy/dt = -\xE2y + \xE5xy = g(x,y)"},
    {6, 18, 9, 0,
     "                 \xDAx\xBF   \xDAx\xBF   h\xDA f(x,y)+f[x+pf(x,y),y+pg(x,y)] \xBF"},
    {7, 18, 9, 0,
     "iteration: \xED(h,p)\xB3 \xB3 = \xB3 \xB3 + \xC4\xB3                               \xB3"},
    {8, 18, 9, 0,
     "                 \xC0y\xD9   \xC0y\xD9   2\xC0 g(x,y)+g[x+pf(x,y),y+pg(x,y)] \xD9"},
    {10, 1, 9, 0, "   The chart approximates a figure in a standard textbook on fractals, showing"},
    {11, 1, 9, 0,
     "the 4 zones resulting from different choices of h and p. When p = 0 (along the x"},
    {12, 1, 9, 0,
     "axis), Euler's method results. If h = p (diagonal line), Heun's method results."},
    {13, 1, 9, 0, "Their characteristics, according to the textbook's two authors, include:"},
    // The legend cells carry the zone colours of the chart.
    {14, 1, 14, 12, " 1 "},
    {15, 1, 14, 9, " 2 "},
    {18, 1, 14, 2, " 3 "},
    {19, 1, 14, 6, " 4 "},
    {14, 5, 13, 0, "The fixed point (x,y) = (1,1) is attractive."},
};

// Row 17 continues the sentence that pageone() formats for row 16, which ends in "periodic";
// change the two together.
constexpr Line kZones[] = {
    {17, 8, 13, 0, "orbit, or target set, attractors (as in this program's default example)."},
    {18, 5, 13, 0, "The system exhibits strange attractors."},
    {19, 5, 13, 0, "There are no consistent finite attractors except for the point (1,1) itself."},
    {20, 1, 9, 0, "Press Enter at every input request (with either coloring option) to see the"},
    {21, 1, 9, 0, "   default example: h = p = 0.739; both types of attractors are present."},
    {22, 1, 9, 0, "The number of iterations selected has great influence on the final picture."},
};

// Fills rows 23 to 30, below the last line of kZones on row 22. The bar on row 30 is padded to 80
// characters so that its background spans the screen, and it takes the row the start-up prompt
// uses, so only one of the two is drawn.
constexpr Line kSelectionKeys[] = {
    {23, 15, 14, 0, "SELECTING ATTRACTORS WITH THE INVARIANT CIRCLE OPTION"},
    {30, 1, 4, 13,
     "   Press Enter for next screen:        Press Esc to return to selection screen: "},
    {24, 1, 14, 0, "F2: Allows you to choose a point (x,y) for repeated iteration."},
    {25, 1, 14, 0, "F3: Press repeatedly to plot the iterations of your selected point. They will"},
    {26, 4, 14, 0, "either escape to infinity, converge to a finite attractor, plot an invariant"},
    {27, 4, 14, 0, "circle or jump along a series of periodic orbit attractors."},
    {28, 1, 14, 0, "(Note that F3 and F6 can only be pressed when they are indicated in the input"},
    {29, 4, 14, 0, "box in the lower right corner of the screen.)"},
};

// The keys named in the bar must match what help() passes to turnpage(): Backspace here, Enter on
// the first page.
constexpr Line kPagetwo[] = {
    {30, 1, 4, 13,
     "  Press Backspace for previous screen:          Press Esc for selection screen: "},
    {1, 1, 10, 0, "F4: When you decide which point on an invariant circle you wish to try as"},
    {2, 3, 10, 0, "an attractor (by iterating with F2/F3, from prior experience, other sources"},
    {3, 3, 10, 0, "&c.), press F4 to enter the x and y values in the input box in the lower right"},
    {4, 3, 10, 0, "corner. Or select the default values by pressing Enter. If there is no"},
    {5, 3, 10, 0, "apparent invariant circle you can enter any other potential attractive point."},
    {6, 3, 10, 0, "Also enter a value for r, the radius within which an iterating point must"},
    {7, 3, 10, 0, "arrive to be considered convergent. The smaller r is, the fewer points will"},
    {8, 3, 10, 0, "converge before the maximum iterations are reached, so this value is extremely"},
    {9, 3, 10, 0, "influential (as is the maximum number of iterations) regarding the final"},
    {10, 3, 10, 0, "nature of your picture."},
    {11, 1, 10, 0,
     "F5: Select a target set, or periodic orbital, point in a similar fashion. Note"},
    {12, 3, 10, 0, "that this option will be VERY SLOW, since it will require each point to go"},
    {13, 3, 10, 0, "through two iteration loops, and that if EITHER x, y or r are left at or"},
    {14, 3, 10, 0, "reset to 0, this option will be skipped."},
    {15, 1, 10, 0,
     "F6: Confirms your selections. If you press Esc instead they will be cancelled."},
    {16, 1, 10, 0,
     "F7: When you are finished selecting, this will start plotting the picture. You"},
    {17, 3, 10, 0, "can cancel the plotting in progress at any time by pressing any key. When the"},
    {18, 3, 10, 0, "picture is finished, you can then press Enter for color-cycling, Tab to save"},
    {19, 3, 10, 0, "the image as a GIF file, or any other key to go on. You will be given a list"},
    {20, 3, 10, 0, "of all the picture's parameters for future reference."},
    {21, 1, 10, 0, "Esc: Goes back to your previous stage, except on the video mode and palette"},
    {22, 3, 10, 0, "selection screens, from where it exits the program."},
    {23, 1, 10, 0,
     "You can go back and reselect F2 F4 and F5 to revise your choices as many times"},
    {24, 3, 10, 0, "as you like, as well as reselecting these help screens with F1."},
};

// Draws what both uses of the first page share and leaves rows 23 to 30 empty for help() to fill.
void pageone() {
  setmode(0x12);
  // The chart covers x 10 to 109 and y 8 to 107, which keeps it inside text rows 1 to 7 and left
  // of the equations, which start at column 18 (x 136). The heading's "1", "0" and "1" label its
  // axes: column 14 of row 8 covers x 104 to 111, just under the right end. Moving the chart means
  // moving those labels.
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) plot16(10 + i, 8 + j, graph[i][j]);
  drawlines(kHeading);
  // One full row of 80 characters and the terminator; snprintf would cut a longer sentence off
  // instead of writing past the end.
  char line[81];
  std::snprintf(line, sizeof line,
                "A %cHopf bifurcation%c produces an attractive invariant circle.", '"', '"');
  drawtext16(line, 5, 15, 13, 0);
  std::snprintf(line, sizeof line,
                "Many %ctongues%c in zone 2 show areas with both invariant circle and periodic",
                '"', '"');
  drawtext16(line, 5, 16, 13, 0);
  drawlines(kZones);
}

// Nothing is drawn on rows 25 to 29, so removing the first page's text there is left to the mode
// set.
void pagetwo() {
  setmode(0x12);
  drawlines(kPagetwo);
}

// Reads keys until the one that turns the page or Esc; every other key
// rings the bell. An extended key arrives as two codes and so rings twice.
bool turnpage(int key) {
  // Returns true to turn the page and false to leave help. F1, for example, arrives as 0 and then
  // 59, and neither matches.
  for (;;) {
    const int c = getch();
    if (c == key) return true;
    if (c == kEsc) return false;
    printout("%c", kBell);
  }
}

}  // namespace

void help() {
  for (;;) {
    // Drawn again on every round, because the second page has replaced it.
    pageone();
    // With helpflag 0 neither the selection keys nor the second page is reachable, and one getch()
    // ends the call.
    if (helpflag == 0) {
      drawtext16("   Press any key to continue:                                                  ",
                 1, 30, 4, 13);
      (void)getch();
      return;
    }
    drawlines(kSelectionKeys);
    if (!turnpage(kEnter)) return;
    pagetwo();
    // Backspace falls through to the top of the loop and so to the first page; Esc returns to the
    // caller from either page.
    if (!turnpage(kBackspace)) return;
  }
}

}  // namespace zx
