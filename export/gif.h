// The GIF87a encoder with its own LZW compressor.
#pragma once

namespace zx {

extern int saveflag;

void creategif(int swidth, int sheight);
void writeimage(int iwidth, int iheight);

}  // namespace zx
