// SPDX-License-Identifier: MIT
// Makes the program's icon at build time from the map itself: a square
// picture rendered by the engine at every size the desktop asks for (each
// size its own picture, not a scaled copy), as PNG files for the icon theme
// and as pixels compiled into the window.
//
//   make_icon OUTDIR            zorpinex-SIZE.png for every size, icon_pixels.cpp
//   make_icon --try FILE SIZE XCORNER YCORNER SIDE ITERATIONS COLORING PALETTE
//                       (COLORING zmag or circle, PALETTE a to e)
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "display/palettetable.h"
#include "zorpinex/engine.h"
#include "host/png.h"
#include "params/codec.h"
#include "params/set.h"
#include "pc/screen.h"

namespace {

// The picture: most of the program's own example (h = p = 0.739), in
// Z-mag colours and the fire palette, which stay bold at 16 pixels.
zx::Parameters iconpicture() {
  zx::Parameters ip = zx::defaultparameters();
  ip.xcorner = ip.ycorner = 0.05;
  ip.xside = ip.yside = 4.3;
  ip.palette = 3;  // d
  ip.tsr = 0;      // no target set, whatever the colouring
  return ip;
}

pc::RgbImage render(const zx::Parameters& ip, int size) {
  // The renderer keeps column 0 black: the picture starts a column to the
  // left, and that column is left out.
  zx::Parameters wide = ip;
  const double pixel = ip.xside / size;
  wide.width = size + 1;
  wide.height = size;
  wide.xcorner = ip.xcorner - pixel;
  wide.xside = ip.xside + pixel;
  const zx::render::PictureDescription desc = zx::descriptionof(wide);
  std::vector<uint8_t> columns(size_t(size) * size);
  // One thread and the plain loop: the same colours as every other path,
  // and an icon is small.
  zx::render::RenderSettings settings;
  settings.path = zx::render::Path::scalar;
  zx::render::renderpicture(desc, settings, [&](int col, const uint8_t* colours) {
    if (col > 0) std::copy(colours, colours + size, columns.begin() + ptrdiff_t(col - 1) * size);
    return true;
  });
  pc::RgbImage img;
  img.width = img.height = size;
  img.pixels.resize(size_t(size) * size);
  const auto& pal = zx::palette[ip.palette];
  for (int c = 0; c < size; ++c)
    for (int r = 0; r < size; ++r) {
      const uint8_t i = columns[size_t(c) * size + r];
      const uint32_t rgb = uint32_t(zx::eightbits(uint8_t(pal[i][0]))) << 16 |
                           uint32_t(zx::eightbits(uint8_t(pal[i][1]))) << 8 |
                           zx::eightbits(uint8_t(pal[i][2]));
      // Row 0 of a column is the bottom of the picture.
      img.pixels[size_t(size - 1 - r) * size + c] = rgb;
    }
  return img;
}

// The picture of --try: the icon's with these values, read as the render
// command reads them.
std::string trypicture(char** argv, zx::Parameters& ip, long& size) {
  if (!zx::parsecount(argv[3], 1, 4096, size)) return std::string("'") + argv[3] + "' is not a size from 1 to 4096";
  zx::ParameterReader reader(ip, zx::ParameterReader::Repeats::lastcounts);
  const char* const items[][2] = {{"xcorner", argv[4]}, {"ycorner", argv[5]},    {"xside", argv[6]},
                                  {"yside", argv[6]},   {"iterations", argv[7]}, {"coloring", argv[8]},
                                  {"palette", argv[9]}};
  for (const auto& [name, value] : items)
    if (std::string err = reader.read(name, value); !err.empty()) return err;
  return "";
}

// The sizes the window offers the desktop (its title bar, the task bar,
// the window switcher), each its own picture.
constexpr int kWindowSizes[] = {16, 24, 32, 48, 64, 128};

bool writePixels(const std::string& path, const zx::Parameters& ip) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f,
               "// Made by make_icon at build time: the window's icon, RGBA rows top first.\n"
               "#include \"host/sdl/icon.h\"\n\nnamespace host {\n\nnamespace {\n\n");
  for (int size : kWindowSizes) {
    const pc::RgbImage img = render(ip, size);
    std::fprintf(f, "const unsigned char kIcon%d[%d * %d * 4] = {\n", size, size, size);
    for (size_t i = 0; i < img.pixels.size(); ++i) {
      const uint32_t p = img.pixels[i];
      std::fprintf(f, "%u,%u,%u,255,%s", unsigned(p >> 16 & 255), unsigned(p >> 8 & 255),
                   unsigned(p & 255), i % 8 == 7 ? "\n" : "");
    }
    std::fprintf(f, "};\n\n");
  }
  std::fprintf(f, "}  // namespace\n\nconst WindowIconImage kWindowIcons[kWindowIconCount] = {\n");
  for (int size : kWindowSizes) std::fprintf(f, "    {%d, kIcon%d},\n", size, size);
  std::fprintf(f, "};\nstatic_assert(kWindowIconCount == %zu, \"icon.h counts the sizes make_icon makes\");\n\n"
               "}  // namespace host\n", std::size(kWindowSizes));
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  zx::Parameters ip = iconpicture();
  if (argc == 10 && std::string(argv[1]) == "--try") {
    long size = 0;
    if (std::string err = trypicture(argv, ip, size); !err.empty()) {
      std::fprintf(stderr, "make_icon: %s\n", err.c_str());
      return 2;
    }
    const std::string err = host::writePng(argv[2], render(ip, int(size)));
    if (!err.empty()) std::fprintf(stderr, "make_icon: %s\n", err.c_str());
    return err.empty() ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string path = dir + "/zorpinex-" + std::to_string(size) + ".png";
    if (std::string err = host::writePng(path, render(ip, size)); !err.empty()) {
      std::fprintf(stderr, "make_icon: %s\n", err.c_str());
      return 1;
    }
  }
  if (!writePixels(dir + "/icon_pixels.cpp", ip)) {
    std::fprintf(stderr, "make_icon: cannot write %s/icon_pixels.cpp\n", dir.c_str());
    return 1;
  }
  return 0;
}
