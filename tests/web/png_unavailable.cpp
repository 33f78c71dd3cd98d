// The web build has no PNG writer of its own (the page's screenshots are
// the browser's): tests built for it that would write a snap say so.
#include "host/png.h"

namespace host {

std::string writePng(const std::string& path, const pc::RgbImage&) {
  return "no PNG writer in the web build: " + path;
}
std::string writePngExclusive(const std::string& path, const pc::RgbImage& image) {
  return writePng(path, image);
}

}  // namespace host
