// SPDX-License-Identifier: MIT
#include "display/quit.h"

#include "params/params.h"
#include "platform/colors.h"
#include "platform/conio.h"

namespace zx {

// Prints the farewell, with advice chosen by altgetpixel, and ends the program; quitprogram clears
// the screen before the message, so that the text is left standing on it.
void altgetpixelmessage() {
  printout("\n\nThank you for using this program.");
  if (altgetpixel) {
    printout("\nAlternate pixel-reading function was selected; hope it worked. If not,");
    printout("\n   fire up your favorite screen-grabber :-)\n\n\n");
  } else {
    printout("\nCertain video chips may require an alternate pixel-reading function in");
    printout("\n   order to produce accurate GIF files. If you find that your GIF files");
    printout("\n   are corrupted, you can try entering a %cg%c switch at the command", '"', '"');
    printout("\n   line,     i.e.     %czorpinex g%c\n\n\n", '"', '"');
  }
}

void quitprogram() {
  // The colours are set before clrscr because it clears to the current background, and exitprogram
  // comes last because it does not return.
  textcolor(kLightGrey);
  textbackground(kBlack);
  _setcursortype(2);
  clrscr();
  altgetpixelmessage();
  exitprogram(0);
}

}  // namespace zx
