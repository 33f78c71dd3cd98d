// PNG files of the screen (headless snaps, the window's screenshot key).
#pragma once
#include <string>

#include "pc/screen.h"

namespace host {

// Writes the image; returns an empty string or what went wrong.
std::string writePng(const std::string& path, const pc::RgbImage& image);
// As writePng, but never replaces an existing file (created exclusively).
std::string writePngExclusive(const std::string& path, const pc::RgbImage& image);

}  // namespace host
