/*
 * Sets the colours before clearing, because clrscr fills with the current background.
 */
#include "app/quit.h"

#include "app/conio.h"
#include "export/save.h"

namespace zx {

void quitprogram() {
  textcolor(7);
  textbackground(0);
  _setcursortype(2);
  clrscr();
  altgetpixelmessage();
  exitprogram(0);
}

}  // namespace zx
