// SPDX-License-Identifier: MIT
#include "export/gif.h"

#include <cstdint>
#include <vector>

#include "display/modes.h"
#include "display/pixels.h"
#include "params/params.h"
#include "platform/bios.h"
#include "platform/conio.h"

namespace zx {

namespace {

// The colour registers as they are now; 6 bits become 8.
gif::ColourTable dactable() {
  gif::ColourTable table;
  for (int a = 0; a < 256; ++a) {
    outportb(kDacReadIndex, uint8_t(a));
    for (int c = 0; c < 3; ++c) table[size_t(3 * a + c)] = uint8_t(inportb(kDacData) << 2);
  }
  return table;
}

// Rows top to bottom, each read back whole, then handed to the writer,
// then marked by the stripes. Stops after the row where a write failed.
void writerows(gif::Writer& w, int width, int height) {
  std::vector<uint8_t> row(static_cast<size_t>(width));
  int barcolor = 2;
  for (int y = 0; y < height; ++y) {
    if (altgetpixel) {
      for (int x = 0; x < width; ++x) row[size_t(x)] = uint8_t(getpixelb(x, y));
    } else {
      getpixelrow(y, width, row.data());
    }
    if (w.addrows(row.data(), 1) != gif::Status::ok) return;

    // Progress stripes at both edges, drawn once the row has been read.
    // Reading and drawing share the one bank cache though they go through
    // different windows, so the next access must map its bank afresh.
    if (y % 4 == 0 && ++barcolor == 256) barcolor = 0;
    activebank = -1;
    for (int i = 0; i * 300 < xres; ++i) {
      plot(i, y, barcolor);
      plot(xres - 1 - i, y, barcolor);
    }
  }
}

}  // namespace

int writegif(gif::Sink& out, int swidth, int sheight, int iwidth, int iheight, std::pmr::memory_resource* workspace) {
  const gif::ColourTable table = dactable();
  gif::Writer w(out, workspace);
  w.begin({.width = swidth, .height = sheight, .global = &table});

  int result = kSaved;
  const gif::Status s = w.beginimage({}, iwidth, iheight);
  if (s == gif::Status::nomemory) {
    result = kNoMemory;
  } else if (s != gif::Status::ok) {
    result = kCannotWrite;
  } else {
    activebank = -1;
    writerows(w, iwidth, iheight);
    if (w.endimage() != gif::Status::ok) result = kCannotWrite;
  }
  // A short trailer spoils a file that was whole until then.
  if (w.finish() != gif::Status::ok && result == kSaved) result = kCannotWrite;
  activebank = -1;
  return result;
}

}  // namespace zx
