// The GIF87a encoder with its own LZW compressor.
#pragma once
#include "params/state.h"

namespace zx {

inline int& saveflag = state.saveflag;

void creategif(int swidth, int sheight);
void writeimage(int iwidth, int iheight);

// Hooks for tests and benchmarks, all off (as below) unless one sets them.
//
// 1, 2 or 3: that work-area allocation of writeimage (the counted string,
// the string store, the hash table, tried in this order) is refused, as on
// a heap that is full.
extern int giffailalloc;
// 0 or more: the file takes this many bytes in all and refuses every write
// that would go past them, as a full disk does.
extern long gifwritelimit;
// Not null: writeimage takes the raster from here, iwidth bytes per row,
// row after row, instead of reading it back from the screen; the stripes,
// the chime and the key wait stay as they are.
extern const unsigned char* gifpixels;

}  // namespace zx
