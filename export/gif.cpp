#include "export/gif.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/conio.h"
#include "params/params.h"
#include "platform/bios.h"
#include "display/modes.h"
#include "display/pixels.h"
#include "display/picture.h"
#include "export/save.h"

namespace zx {

int giffailalloc = 0;
long gifwritelimit = -1;
const unsigned char* gifpixels = nullptr;

namespace {

constexpr char signature[] = "GIF87a";
constexpr unsigned char imagestart = ',';
constexpr unsigned char terminator = ';';
constexpr int startbits = 8;  // bits per pixel, the LZW minimum code size
// First row and row step of each pass. The first four are the interlaced
// passes; the writer starts in the last one and so goes top to bottom.
constexpr uint16_t intstart[5] = {0, 4, 2, 1, 0};
constexpr uint16_t intinc[5] = {8, 8, 4, 2, 1};
constexpr int kPasses = 5;

constexpr size_t kTestBytes = 100;    // a counted string of up to 97 pixels
constexpr size_t kStoreBytes = 24000;
constexpr int kSlots = 6151;          // prime
constexpr size_t kSlotBytes = kSlots * sizeof(uint16_t);
constexpr int kMaxLength = 97;        // a string this long is never extended
constexpr int kStoreLimit = 23895;    // leaves room for one more 100-byte record
constexpr int kMaxEntry = 4093;       // numentries + endcode above this resets
constexpr int kMaxNumRealEntries = 4100;
constexpr int kMaxCodeBits = 12;
constexpr int kBlockBytes = 267;
constexpr int kBlockFull = 251;       // data bytes after which a sub-block goes out

int codebits;
int bitcount;
int bytecount;
unsigned char gcmap[768];
unsigned char block[kBlockBytes];
int clearcode, endcode;
int entrynum;
int nextentry;
int maxnumrealentries;
int numrealentries;
int numentries;
int lastentry;
int lentest;
FILE* savegif = nullptr;
uint16_t* strlocn = nullptr;
unsigned char* strings = nullptr;
unsigned char* teststring = nullptr;
uint16_t hashcode;

// Beside each slot of strlocn, what a probe needs to know of the record
// there: bits 0-19 the code of the string without its last pixel and that
// pixel, bits 20-31 the string's own code; 0 for an empty slot (no stored
// string has a code below 258). Every stored string is its longest proper
// prefix (a stored string, or one pixel) and one pixel more, and every code
// names one string, so two strings of the table are equal exactly when
// these keys are: the probe stops where a comparison of the records would,
// without reading up to 97 pixels per step.
uint32_t slotkey[kSlots];

// Any write that fell short, and the bytes the file has taken.
bool writefailed = false;
long byteswritten = 0;

bool rawwrite(const void* data, size_t n) {
  if (gifwritelimit >= 0 && byteswritten + long(n) > gifwritelimit) return false;
  if (std::fwrite(data, 1, n, savegif) != n) return false;
  byteswritten += long(n);
  return true;
}

// After one write has failed the file is short: nothing more goes into it
// but the trailer.
bool putbytes(const void* data, size_t n) {
  if (writefailed) return false;
  if (!rawwrite(data, n)) writefailed = true;
  return !writefailed;
}

void* workarea(size_t n, int which) {
  if (giffailalloc == which) return nullptr;
  return std::malloc(n);
}

void initbitstream() {
  bytecount = 1;
  bitcount = 0;
  std::memset(block, 0, sizeof block);
}

// Packs a code least significant bit first after the bits already in the
// block, and sends the block when it is full or the raster ends.
void encodevalue(unsigned code) {
  const uint16_t icode = uint16_t(code << bitcount);
  block[bytecount] |= uint8_t(icode);
  block[bytecount + 1] |= uint8_t(icode >> 8);
  block[bytecount + 2] |= uint8_t(((code >> 8) << bitcount) >> 8);
  bitcount += codebits;
  while (bitcount >= 8) {
    bitcount -= 8;
    ++bytecount;
  }
  if (bytecount > kBlockFull || int(code) == endcode) {
    if (int(code) == endcode) {
      // The partly filled byte goes out with the rest, zero bits after the code.
      while (bitcount > 0) {
        bitcount -= 8;
        ++bytecount;
      }
    }
    block[0] = uint8_t(bytecount - 1);
    putbytes(block, size_t(bytecount));
    // The partly filled byte starts the next sub-block.
    std::memmove(block + 1, block + bytecount, 5);
    std::memset(block + 6, 0, kBlockBytes - 6);
    bytecount = 1;
  }
}

void inittables() {
  encodevalue(unsigned(clearcode));
  lentest = 0;
  numrealentries = 0;
  numentries = 0;
  maxnumrealentries = kMaxNumRealEntries;
  nextentry = 1;
  codebits = startbits + 1;
  strings[0] = 0;
  std::memset(strlocn, 0, kSlotBytes);
  std::memset(slotkey, 0, sizeof slotkey);
}

// One pixel into the greedy longest-match encoder.
inline void lzwstep(int c) {
  ++lentest;
  teststring[0] = uint8_t(lentest);
  teststring[lentest] = uint8_t(c);
  if (lentest == 1) {
    lastentry = c;  // a one-pixel string is its own code
    return;
  }
  if (lentest == 2) hashcode = uint16_t((teststring[1] + 1) * 301);
  hashcode = uint16_t(hashcode * unsigned(c + lentest) + 1);
  int hashentry = hashcode % kSlots;

  // Linear probing from the slot after the home slot; insertion uses the
  // slot where the search stopped.
  const uint32_t key = uint32_t(lastentry) << 8 | uint32_t(c);
  bool found = false, empty = false;
  for (int n = 0; n < kSlots; ++n) {
    if (++hashentry == kSlots) hashentry = 0;
    const uint32_t slot = slotkey[hashentry];
    if (slot == 0) {
      empty = true;
      break;
    }
    if ((slot & 0xFFFFF) == key) {
      found = true;
      break;
    }
  }
  if (found && lentest < kMaxLength) {
    const unsigned o = strlocn[hashentry];
    entrynum = strings[o] | strings[o + 1] << 8;
    lastentry = entrynum;
    return;
  }

  // Not in the table, or in it but as long as a string may grow: send the
  // longest match and start again from this pixel.
  encodevalue(unsigned(lastentry));
  ++numentries;
  if (empty) {
    entrynum = numentries + endcode;
    strlocn[hashentry] = uint16_t(nextentry);
    slotkey[hashentry] = key | uint32_t(entrynum) << 20;
    strings[nextentry] = uint8_t(entrynum);
    strings[nextentry + 1] = uint8_t(entrynum >> 8);
    std::memcpy(strings + nextentry + 2, teststring, size_t(lentest) + 1);
    nextentry += lentest + 3;
    ++numrealentries;
  }
  // In the 97-pixel case the code number is used up all the same, as a
  // decoder adds an entry for every code.
  lentest = 1;
  teststring[0] = 1;
  teststring[1] = uint8_t(c);
  lastentry = c;
  if ((1 << codebits) == numentries + endcode) ++codebits;
  if (numentries + endcode > kMaxEntry || numrealentries > maxnumrealentries ||
      nextentry > kStoreLimit) {
    encodevalue(unsigned(lastentry));
    // A decoder counts this one-pixel code like any other: when it brings
    // the decoder's next code number to a power of two, the decoder reads
    // the clear code one bit wider. The store limit can fall there; write
    // the clear code at the width it will be read with.
    if (codebits < kMaxCodeBits && (1 << codebits) == numentries + 1 + endcode) ++codebits;
    inittables();
  }
}

template <class Reader>
void writeraster(unsigned width, unsigned height, Reader read) {
  int barcolor = 2;
  unsigned ydot = 0;
  int intpass = 4;
  for (unsigned rows = height; rows > 0; --rows) {
    for (unsigned xdot = 0; xdot < width; ++xdot) lzwstep(read(xdot, ydot));
    if (writefailed) return;

    // Progress stripes at both edges, drawn once the row has been read.
    // Reading and drawing share the one bank cache though they go through
    // different windows, so the next access must map its bank afresh.
    if (ydot % 4 == 0 && ++barcolor == 256) barcolor = 0;
    activebank = -1;
    for (int i = 0; i * 300 < xres; ++i) {
      plot(i, int(ydot), barcolor);
      plot(xres - 1 - i, int(ydot), barcolor);
    }

    ydot += intinc[intpass];
    // Past the last row of the last pass there is no further pass.
    if (ydot >= height && ++intpass < kPasses) ydot = intstart[intpass];
  }
}

void putword(unsigned char* at, unsigned v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

}  // namespace

void creategif(int swidth, int sheight) {
  writefailed = false;
  byteswritten = 0;
  // A new file only: never one that exists, and never through a link.
  const int fd = ::open(gifname, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    saveflag = 3;
    return;
  }
  savegif = ::fdopen(fd, "wb");
  if (!savegif) {
    ::close(fd);
    saveflag = 3;
    return;
  }

  unsigned char header[13];
  std::memcpy(header, signature, 6);
  putword(header + 6, unsigned(swidth));
  putword(header + 8, unsigned(sheight));
  header[10] = 0xF7;  // global table of 256 entries, 8 bits of colour resolution
  header[11] = 0;     // background colour
  header[12] = 0;
  putbytes(header, sizeof header);

  // The colour registers as they are now, cycled or not; 6 bits become 8.
  for (int a = 0; a < 256; ++a) {
    outportb(kDacReadIndex, uint8_t(a));
    gcmap[3 * a] = uint8_t(inportb(kDacData) << 2);
    gcmap[3 * a + 1] = uint8_t(inportb(kDacData) << 2);
    gcmap[3 * a + 2] = uint8_t(inportb(kDacData) << 2);
  }
  putbytes(gcmap, sizeof gcmap);
}

void writeimage(int iwidth, int iheight) {
  if (!savegif) return;
  const unsigned width = unsigned(iwidth), height = unsigned(iheight);

  teststring = static_cast<unsigned char*>(workarea(kTestBytes, 1));
  if (teststring) strings = static_cast<unsigned char*>(workarea(kStoreBytes, 2));
  if (strings) strlocn = static_cast<uint16_t*>(workarea(kSlotBytes, 3));

  if (!strlocn) {
    saveflag = 4;
  } else {
    unsigned char header[11];
    header[0] = imagestart;
    putword(header + 1, 0);
    putword(header + 3, 0);
    putword(header + 5, width);
    putword(header + 7, height);
    header[9] = 0;  // no local table, rows in order
    header[10] = startbits;
    if (!putbytes(header, sizeof header)) {
      saveflag = 5;
    } else {
      clearcode = 1 << startbits;
      endcode = clearcode + 1;
      codebits = startbits + 1;
      initbitstream();
      inittables();
      activebank = -1;
      if (gifpixels) {
        const unsigned char* pixels = gifpixels;
        writeraster(width, height, [pixels, width](unsigned i, unsigned j) {
          return int(pixels[size_t(j) * width + i]);
        });
      } else if (altgetpixel) {
        writeraster(width, height, [](unsigned i, unsigned j) { return getpixelb(int(i), int(j)); });
      } else {
        writeraster(width, height, [](unsigned i, unsigned j) { return getpixel(int(i), int(j)); });
      }
      if (!writefailed) {
        if (lentest >= 1) encodevalue(unsigned(lastentry));
        encodevalue(unsigned(endcode));
      }
      const unsigned char zero = 0;
      saveflag = putbytes(&zero, 1) ? 1 : 5;
    }
  }

  std::free(strlocn);
  std::free(strings);
  std::free(teststring);
  strlocn = nullptr;
  strings = nullptr;
  teststring = nullptr;

  // The trailer goes out even after a failure, so that what was written
  // ends like a GIF; a short trailer or a failed close still spoils the file.
  const bool trailerok = rawwrite(&terminator, 1);
  const bool closeok = std::fclose(savegif) == 0;
  savegif = nullptr;
  if (saveflag == 1 && (!trailerok || !closeok)) saveflag = 5;
  activebank = -1;

  chord();  // the same four notes that end a picture
  getch();
}

}  // namespace zx
