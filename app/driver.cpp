/*
 * Runs the start-up steps once, then repeats rounds of menus, form, drawing and parameters. The
 * loop has no exit of its own; a call inside it must end the program. The shared mode, coloring,
 * palflag and drawflag steer each round.
 */
#include "app/driver.h"

#include "app/conio.h"
#include "app/params.h"
#include "display/bios.h"
#include "display/menus.h"
#include "display/modes.h"
#include "display/palette.h"
#include "engine/render.h"
#include "entry/form.h"
#include "entry/textcolors.h"
#include "export/listing.h"
#include "export/save.h"
#include "screens/help.h"
#include "screens/title.h"
#include "selection/user.h"

namespace zx {

namespace {
constexpr int kEnter = 13, kTab = 9;
}

int switchselectsbios(int argc, char** argv) {
  if (argc < 2 || !argv[1]) return 0;
  const char* a = argv[1];
  if (a[0] == 'g' || a[0] == 'G') return 1;
  // Testing a[0] first keeps an empty argument from being read past its terminator; -g and /G
  // match here.
  if (a[0] != '\0' && (a[1] == 'g' || a[1] == 'G')) return 1;
  return 0;
}

int coprocessor() {
  Regs r{};
  int86(0x11, &r, &r);
  // Bit 1 of the BIOS equipment word is set when a coprocessor is present.
  if ((r.x.ax & 2) == 0) {
    printout("Sorry; program won't run without floating point coprocessor :-(");
    return 0;
  }
  return 1;
}

void fetchfont() {
  Regs r{};
  SegRegs s{};
  r.x.ax = 0x1130;
  r.h.bh = 0x06;
  r.h.bl = 0;
  int86x(0x10, &r, &r, &s);
  font = FarPtr{r.x.bp, s.es};
}

void zorpinexmain(int argc, char** argv) {
  altgetpixel = switchselectsbios(argc, argv);
  if (!coprocessor()) exitprogram(1);

  fetchfont();
  const int vesaflag = initvesa();
  getansiforeground();
  intro();
  help();

  for (;;) {
    drawflag = 1;
    if (vesaflag)
      choosemode();
    else
      mode = 0x13;
    choosepalette();
    inputscreen();
    if (coloring == 2) user();
    if (drawflag) {
      setmode(mode);
      setpalette(&palette[palflag][0][0]);
      vl();
      int userkey = getch();
      if (userkey == kEnter) {
        cycle();
        // Cycling uses up the first key, so a second is read and Tab can still save.
        userkey = getch();
      }
      if (userkey == kTab) save2gif();
      showparameters();
    }
    setmode(3);
  }
}

}  // namespace zx
