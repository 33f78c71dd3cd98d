// The current mode as RGB pixels for the window: the graphics modes read
// straight from video memory (the window repaints many times a second, so a
// pixel at a time through the BIOS read would cost the program's thread half
// its time in the largest modes); text goes through the virtual PC's own
// renderer. The pixels are exactly those of pc::renderScreen.
#pragma once
#include "pc/machine.h"
#include "pc/screen.h"

namespace host {

void renderFrame(pc::Machine& m, const pc::ScreenOptions& opt, pc::RgbImage& out);

}  // namespace host
