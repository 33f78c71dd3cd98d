// SPDX-License-Identifier: MIT
#include "platform/conio.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "pc/machine.h"

namespace zx {

namespace {

std::vector<char> vformat(const char* format, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> buf(size_t(n > 0 ? n : 0) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, ap);
  buf.resize(size_t(n > 0 ? n : 0));
  return buf;
}

// conio writes straight into the text buffer in its own attribute, moving
// the shared cursor; it scrolls the screen when it runs off the last line.
void conputc(pc::Machine& m, char c) {
  int col = m.cursorCol(), row = m.cursorRow();
  const uint8_t ch = uint8_t(c);
  auto scroll = [&] {
    // Top to bottom, so each row is copied up before it is itself overwritten.
    for (int r = 0; r < 24; ++r)
      for (int k = 0; k < 80; ++k) m.setTextCell(k, r, m.textChar(k, r + 1), m.textAttr(k, r + 1));
    for (int k = 0; k < 80; ++k) m.setTextCell(k, 24, ' ', m.console().textAttr);
  };
  switch (ch) {
    case 7: {
      if (m.host()) m.host()->beep(m);
      return;
    }
    case 8:
      if (col > 0) m.setCursor(col - 1, row);
      return;
    case 10:
      // A line feed keeps the column; text for cprintf needs a carriage return as well to start at
      // the left edge.
      if (++row > 24) {
        row = 24;
        scroll();
      }
      m.setCursor(col, row);
      return;
    case 13:
      m.setCursor(0, row);
      return;
    default:
      break;
  }
  m.setTextCell(col, row, ch, m.console().textAttr);
  // The wrap happens as soon as column 79 is filled, so a character in the bottom right cell
  // scrolls the screen at once.
  if (++col >= 80) {
    col = 0;
    if (++row > 24) {
      row = 24;
      scroll();
    }
  }
  m.setCursor(col, row);
}

}  // namespace

int getch() {
  pc::Machine& m = pc::current();
  // The second half of an extended key goes out before a new key is read, or the two would be
  // mixed up.
  if (m.console().pendingScan >= 0) {
    int s = m.console().pendingScan;
    m.console().pendingScan = -1;
    return s;
  }
  uint16_t w = m.readKey();
  int c = w & 0xFF;
  if (c == 0 || c == 0xE0) {
    // Grey keys carry E0h; both arrive as an extended key.
    if (c == 0xE0 && (w >> 8) == 0) return c;
    // F1 is the word 3B00h: this call returns 0, the next one 3Bh (59).
    m.console().pendingScan = w >> 8;
    return 0;
  }
  return c;
}

int kbhit() {
  pc::Machine& m = pc::current();
  // A held scan code counts as a waiting key, since getch would return without blocking.
  if (m.console().pendingScan >= 0) return 1;
  return m.keyReady() ? 1 : 0;
}

int bioskey(int cmd) {
  pc::Machine& m = pc::current();
  switch (cmd) {
    case 0:
    case 0x10:
      return m.readKey();
    case 1:
    case 0x11:
      return m.keyReady() ? m.keys().peek() : 0;
    default:
      return 0;  // shift flags: none held
  }
}

void gotoxy(int x, int y) {
  if (x < 1 || x > 80 || y < 1 || y > 25) return;  // outside the window: ignored
  pc::current().setCursor(x - 1, y - 1);
}

int cprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::vector<char> s = vformat(format, ap);
  va_end(ap);
  pc::Machine& m = pc::current();
  for (char c : s) conputc(m, c);
  return int(s.size());
}

void textcolor(int color) {
  auto& a = pc::current().console().textAttr;
  // Keeps the background bits and replaces the rest, blink bit 7 included: 1Eh with colour 4
  // becomes 14h.
  a = uint8_t((a & 0x70) | (color & 0x8F));
}

void textbackground(int color) {
  auto& a = pc::current().console().textAttr;
  // Only three bits of colour fit here; 07h with background 1 becomes 17h, and blink stays as it
  // was.
  a = uint8_t((a & 0x8F) | ((color & 7) << 4));
}

void textattr(int attr) { pc::current().console().textAttr = uint8_t(attr); }

void _setcursortype(int type) {
  pc::Machine& m = pc::current();
  switch (type) {
    // The high byte is the cursor's first scan line, the low byte its last; bit 5 of the high byte
    // hides it.
    case 0: m.setCursorShape(0x2000); break;
    case 1: m.setCursorShape(0x0007); break;
    default: m.setCursorShape(0x0607); break;
  }
}

void clrscr() {
  pc::Machine& m = pc::current();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) m.setTextCell(c, r, ' ', m.console().textAttr);
  m.setCursor(0, 0);
}

int wherex() { return pc::current().cursorCol() + 1; }
int wherey() { return pc::current().cursorRow() + 1; }

int printout(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::vector<char> s = vformat(format, ap);
  va_end(ap);
  pc::Machine& m = pc::current();
  for (char c : s) {
    // Standard output is a text stream: a line feed goes out as CR LF.
    if (c == '\n') m.teletype('\r');
    m.teletype(uint8_t(c));
  }
  return int(s.size());
}

void delay(unsigned ms) { pc::current().delay(ms); }
void sound(unsigned hz) { pc::current().sound(hz); }
void nosound() { pc::current().sound(0); }

void exitprogram(int status) { throw pc::Exit{status, ""}; }

}  // namespace zx
