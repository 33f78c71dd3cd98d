#include "export/save.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/conio.h"
#include "params/params.h"
#include "display/planar.h"
#include "display/textcolors.h"
#include "export/gif.h"

namespace zx {


namespace {
constexpr int kDigit = 7;  // the file number in gifname
constexpr int kLastNumber = 9;
constexpr int kMessageColumn = 5;
}  // namespace

void getfile() {
  for (int namenumber = 1; namenumber <= kLastNumber; ++namenumber) {
    // A name is taken when anything at all goes by it: a file we may not
    // read, a directory, a link, even one that points nowhere. When we
    // cannot tell, the name is tried: the file is created only if it is new.
    struct stat st;
    if (::lstat(gifname, &st) != 0) {
      saveflag = 1;
      break;
    }
    // The digit stays a digit: after the ninth name there is none to try.
    if (namenumber < kLastNumber) gifname[kDigit] = char('0' + namenumber + 1);
  }
  if (saveflag != 1) saveflag = 2;
}

void save2gif() {
  saveflag = 0;
  gifname[kDigit] = '1';
  getfile();
  if (saveflag == 1) {
    creategif(xres, yres);
    if (saveflag == 1) writeimage(xres, yres);
    for (int row = 13; row <= 16; ++row)
      drawtext("                                ", kMessageColumn, row, 64, 0);
  }

  const int att = brightcolor();
  char line[40];
  const char* first = nullptr;
  const char* second = nullptr;
  switch (saveflag) {
    case 1:
      std::snprintf(line, sizeof line, "  Image saved as %s;  ", gifname);
      first = line;
      second = "  Limit: 9 zorpin0X.gif files.  ";
      break;
    case 2:
      first = "  9  zorpin0X.gif files exist.  ";
      second = "  Rename some and try again.    ";
      break;
    case 3:
      second = "  Couldn't open a save file.    ";
      break;
    case 4:
      second = "  Not enough memory to save.    ";
      break;
    case 5:
      second = "  Couldn't write to save file.  ";
      break;
    default:
      break;
  }
  if (first) drawtext(first, kMessageColumn, 14, att, 0);
  if (second) drawtext(second, kMessageColumn, 15, att, 0);
}

}  // namespace zx
