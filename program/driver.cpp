// SPDX-License-Identifier: MIT
#include "program/driver.h"

#include "platform/conio.h"
#include "params/params.h"
#include "platform/bios.h"
#include "screens/menus.h"
#include "display/modes.h"
#include "display/palette.h"
#include "display/picture.h"
#include "display/planar.h"
#include "entry/form.h"
#include "display/textcolors.h"
#include "export/listing.h"
#include "export/save.h"
#include "screens/help.h"
#include "screens/title.h"
#include "selection/user.h"
#include "platform/keys.h"
#include "display/quit.h"
#include "pc/host.h"

namespace zx {

int switchselectsbios(int argc, char** argv) {
  if (argc < 2 || !argv[1]) return 0;
  const char* a = argv[1];
  if (a[0] == 'g' || a[0] == 'G') return 1;
  if (a[0] != '\0' && (a[1] == 'g' || a[1] == 'G')) return 1;
  return 0;
}

int coprocessor() {
  Regs r{};
  int86(0x11, &r, &r);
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

namespace {

[[noreturn]] void mainloop(int argc, char** argv) {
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
        userkey = getch();
      }
      if (userkey == kTab) save2gif();
      showparameters();
    }
    setmode(3);
  }
}

// The screens, until a request from outside to stop, which returns here:
// the back end has handed the request over and forgotten it, and what
// follows runs as any program code does. Every other end of the program (a
// quit from the menus, a failed start-up check) leaves by pc::Exit, the
// process exit.
void runscreens(int argc, char** argv) {
  try {
    mainloop(argc, argv);
  } catch (const pc::Exit& e) {
    if (!e.quitRequest) throw;
  }
}

// The menus quit from the text screen; from a graphics screen the text mode
// comes back first, or the farewell would be drawn into the picture.
[[noreturn]] void quitfromoutside() {
  Regs r{};
  r.h.ah = 0x0F;  // current video mode
  int86(0x10, &r, &r);
  if (r.h.al != 3) setmode(3);
  quitprogram();
}

}  // namespace

void zorpinexmain(int argc, char** argv, const ProgramSettings& settings) {
  setrenderthreads(settings.renderthreads);
  setrenderpath(settings.renderpath);
  setpicturewatch(settings.onpicture);
  runscreens(argc, argv);
  quitfromoutside();
}

}  // namespace zx
