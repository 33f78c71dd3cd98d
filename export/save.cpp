#include "export/save.h"

#include "app/conio.h"
#include "app/params.h"

namespace zx {

char gifname[13] = "zorpin01.gif";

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

}  // namespace zx
