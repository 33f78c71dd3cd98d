// SPDX-License-Identifier: MIT
#include "entry/floatinput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/beep.h"
#include "platform/conio.h"
#include "params/params.h"
#include "display/planar.h"
#include "platform/keys.h"

namespace zx {

namespace {

constexpr int kBufferSize = 18;
constexpr int kGraphicsFore = 1, kGraphicsBack = 11;  // blue on light cyan
constexpr unsigned kMessageMs = 1000;

// While the selection screen is up (coloring 2) the fields live on the
// 16-colour graphics screen; otherwise on the text console, in whatever
// attribute the caller has chosen.
bool graphics() { return coloring == 2; }

void puttext(const char* text, int col, int row) {
  if (graphics()) {
    drawtext16(text, col, row, kGraphicsFore, kGraphicsBack);
    gotoxy(col, row);  // keeps the cursor where the text console expects it
  } else {
    gotoxy(col, row);
    cprintf("%s", text);
  }
}

void showdefault(int xpos, int ypos, const char* format, double deflt) {
  char text[64];
  std::snprintf(text, sizeof text, format, deflt);
  puttext(text, xpos, ypos);
  gotoxy(xpos, ypos);
}

bool accepted(int c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == kEnter || c == kEsc;
}

}  // namespace

double floatinput(int xpos, int ypos, int length, double deflt) {
  // The buffer holds at most length - 1 characters and their terminator; a
  // caller asking for more room than it has gets what fits.
  if (length > kBufferSize) length = kBufferSize;
  if (length < 1) length = 1;
  char buffer[kBufferSize];

  for (;;) {
    std::memset(buffer, 0, size_t(length));
    showdefault(xpos, ypos, "%f [default] ", deflt);

    int n = 0;
    int column = xpos;
    for (;;) {
      const int c = getch();
      if (c == kBackspace) {
        if (n > 0) {
          --n;
          --column;
          buffer[n] = 0;
          puttext(" ", column, ypos);
          gotoxy(column, ypos);
          // Four decimals fit the text form's narrower field; the graphics
          // boxes show the default with six, as when the field opened.
          if (n == 0) showdefault(xpos, ypos, graphics() ? "%f [default] " : "%.4f [default] ", deflt);
        }
        continue;
      }
      if (!accepted(c)) continue;
      if (c == kEsc) return 0.0;
      if (c == kEnter) break;
      if (n >= length - 1) continue;  // full: ignored silently
      buffer[n] = char(c);
      char echo[32];
      if (n == 0)  // the first character also wipes the default display
        std::snprintf(echo, sizeof echo, "%c%*s", c, graphics() ? 17 : 27, "");
      else
        std::snprintf(echo, sizeof echo, "%c", c);
      puttext(echo, column, ypos);
      ++n;
      ++column;
      gotoxy(column, ypos);
    }

    if (n == 0) return deflt;
    buffer[n] = 0;
    char* end = nullptr;
    const double value = std::strtod(buffer, &end);
    if (end == buffer + n) return value;

    beeptwice();
    puttext("Not a valid float", xpos, ypos);
    delay(kMessageMs);
  }
}

}  // namespace zx
