// SPDX-License-Identifier: MIT
// The console text library, keyboard, speaker, delay and process exit the
// screens rely on, and formatted output to standard output (the console
// teletype, where a BEL beeps).
#pragma once

namespace zx {

// Keyboard.
int getch();          // character code; an extended key gives 0, then its scan code
int kbhit();          // non-zero when a key is waiting; the key stays waiting
int bioskey(int cmd); // 0: wait, return the key word; 1: key word waiting or 0

// Text console (columns and rows from 1).
void gotoxy(int x, int y);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void textcolor(int color);
void textbackground(int color);
void textattr(int attr);
void _setcursortype(int type);  // 0 hidden, 1 solid, 2 normal
void clrscr();
int wherex();
int wherey();

// Standard output: text at the cursor in the console's own colour.
int printout(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Time and speaker.
void delay(unsigned ms);
void sound(unsigned hz);
void nosound();

// Ends the program with the status; does not return.
[[noreturn]] void exitprogram(int status);

}  // namespace zx
