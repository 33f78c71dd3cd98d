// SPDX-License-Identifier: MIT
// PNG files of the screen (headless snaps, the window's screenshot key).
#pragma once
#include <cstdint>
#include <string>

#include "pc/screen.h"

namespace host {

// The shape of a pixel as a viewer should show it (a pHYs chunk without a
// unit): x pixels per unit across, y pixels per unit down.
struct PixelAspect {
  uint32_t x = 1, y = 1;
};

struct PngResult {
  std::string error;       // empty on success, else one line
  bool nameTaken = false;  // the file existed: nothing was written
};

// Creates path as a new file (never replacing one, never through a link)
// and writes the image. When anything fails after the create, the file is
// removed again: a name is never left holding half a picture.
// "/dev/fd/N" names descriptor N, already open: the image goes down it.
PngResult writePngFile(const std::string& path, const pc::RgbImage& image, PixelAspect aspect = {});

// Writes the image over whatever the path names; for tools (the tests'
// golden files and difference images), never for the user's files.
std::string writePng(const std::string& path, const pc::RgbImage& image);

// "/dev/fd/N": a descriptor the caller opened, not a file to create.
bool isDescriptorPath(const std::string& path);

}  // namespace host
