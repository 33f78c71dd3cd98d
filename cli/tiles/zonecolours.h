// The colours of atlas tiles: a cell by its zone, in the four colours of
// the help page's chart (light red, light blue, green, brown), black where
// no zone was found.
#pragma once
#include "cli/colours.h"

namespace zx::tiles {

cli::Colours zonecolours();

}  // namespace zx::tiles
