// SPDX-License-Identifier: MIT
// The web build has no PNG writer of its own (the page's screenshots are
// the browser's): tests built for it that would write a snap say so.
#include "host/png.h"

namespace host {

PngResult writePngFile(const std::string& path, const pc::RgbImage&, PixelAspect) {
  return {"no PNG writer in the web build: " + path, false};
}
std::string writePng(const std::string& path, const pc::RgbImage& image) {
  return writePngFile(path, image).error;
}
bool isDescriptorPath(const std::string&) { return false; }

}  // namespace host
