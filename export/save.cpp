// SPDX-License-Identifier: MIT
#include "export/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "display/picture.h"
#include "display/planar.h"
#include "display/textcolors.h"
#include "export/gif.h"
#include "params/params.h"
#include "platform/conio.h"

namespace zx {


namespace {
constexpr int kDigit = 7;  // the file number in gifname
constexpr int kLastNumber = 9;
constexpr int kMessageColumn = 5;
}  // namespace

namespace {

// The names from number first on; leaves saveflag kSaved and the name, or
// kNoFreeName.
void getfilefrom(int first) {
  gifname[kDigit] = char('0' + first);
  for (int namenumber = first; namenumber <= kLastNumber; ++namenumber) {
    // A name is taken when anything at all goes by it: a file we may not
    // read, a directory, a link, even one that points nowhere. When we
    // cannot tell, the name is tried: the file is created only if it is new.
    struct stat st;
    if (::lstat(gifname, &st) != 0) {
      saveflag = kSaved;
      break;
    }
    // The digit stays a digit: after the ninth name there is none to try.
    if (namenumber < kLastNumber) gifname[kDigit] = char('0' + namenumber + 1);
  }
  if (saveflag != kSaved) saveflag = kNoFreeName;
}

}  // namespace

void getfile() { getfilefrom(1); }

std::FILE* createnew(const char* name) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
}

void save2gif() {
  savewith([](gif::Sink& out) { return writegif(out, xres, yres, xres, yres); });
}

void savewith(const std::function<int(gif::Sink&)>& write) {
  saveflag = 0;
  gifname[kDigit] = '1';
  getfile();
  std::FILE* f = nullptr;
  // A name someone took between the look and the create is passed over
  // like any taken name.
  while (saveflag == kSaved && !(f = createnew(gifname)) && errno == EEXIST) {
    saveflag = 0;
    if (gifname[kDigit] == '0' + kLastNumber) {
      saveflag = kNoFreeName;
      break;
    }
    getfilefrom(gifname[kDigit] - '0' + 1);
  }
  if (saveflag == kSaved) {
    if (f) {
      gif::FileSink sink(f);
      saveflag = write(sink);
      // A failed close spoils the file as a failed write does.
      if (std::fclose(f) != 0 && saveflag == kSaved) saveflag = kCannotWrite;
      chord();  // the same four notes that end a picture
      getch();
    } else {
      saveflag = kCannotOpen;
    }
    for (int row = 13; row <= 16; ++row)
      drawtext("                                ", kMessageColumn, row, 64, 0);
  }

  const int att = brightcolor();
  char line[40];
  const char* first = nullptr;
  const char* second = nullptr;
  switch (saveflag) {
    case kSaved:
      std::snprintf(line, sizeof line, "  Image saved as %s;  ", gifname);
      first = line;
      second = "  Limit: 9 zorpin0X.gif files.  ";
      break;
    case kNoFreeName:
      first = "  9  zorpin0X.gif files exist.  ";
      second = "  Rename some and try again.    ";
      break;
    case kCannotOpen:
      second = "  Couldn't open a save file.    ";
      break;
    case kNoMemory:
      second = "  Not enough memory to save.    ";
      break;
    case kCannotWrite:
      second = "  Couldn't write to save file.  ";
      break;
    default:
      break;
  }
  if (first) drawtext(first, kMessageColumn, 14, att, 0);
  if (second) drawtext(second, kMessageColumn, 15, att, 0);
}

}  // namespace zx
