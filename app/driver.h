// The program's entry: the command-line switch, the start-up checks and the
// main loop. Host options have been taken out of argv already.
#pragma once

namespace zx {

int coprocessor();
// Step 3 of the start-up: the ROM's 8 x 16 character set into font, for
// every graphics-mode text routine.
void fetchfont();
// Runs the program; ends by throwing pc::Exit (the process exit).
[[noreturn]] void zorpinexmain(int argc, char** argv);
// Step 1 of the start-up: 1 when the first argument selects the BIOS pixel
// reader (its first or second character is g or G).
int switchselectsbios(int argc, char** argv);

}  // namespace zx
