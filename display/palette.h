// The five palettes, loading one into the colour registers, and colour
// cycling.
#pragma once

namespace zx {

// Built while compiling, from each palette's breakpoints.
extern const signed char (&palette)[5][256][3];

void setpalette(const signed char* buffer);  // 768 bytes: R, G, B of entries 0..255
void cycle();

}  // namespace zx
