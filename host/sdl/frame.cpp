/*
 * Turns the machine's current screen into 32-bit RGB pixels, choosing a path by the kind of video
 * mode. Text, and a kind not handled here, goes to pc::renderScreen. The graphics paths share a
 * 256-entry table of ready pixels built from the DAC, then walk video memory from offset 0 and
 * look each pixel up. Both keep reads inside the memory's size, so a mode larger than its memory
 * still gives a full image.
 */
#include "host/sdl/frame.h"

#include <algorithm>

namespace host {

void renderFrame(pc::Machine& m, const pc::ScreenOptions& opt, pc::RgbImage& out) {
  const pc::Vga& vga = m.vga();
  const pc::VideoKind kind = vga.kind();
  if (kind == pc::VideoKind::Text) {
    pc::renderScreen(m, opt, out);
    return;
  }
  uint32_t rgb[256];
  for (int i = 0; i < 256; ++i) {
    const auto c = vga.dac().get(i);
    // Red goes in bits 16 to 23, green in 8 to 15, blue in 0 to 7, the order Presenter's RGB888
    // texture takes: 255, 128, 0 becomes 0xFF8000.
    rgb[i] = uint32_t(pc::dacTo8(c[0])) << 16 | uint32_t(pc::dacTo8(c[1])) << 8 | pc::dacTo8(c[2]);
  }
  const int w = vga.width(), h = vga.height();
  out.width = w;
  out.height = h;
  out.pixels.assign(size_t(w) * h, rgb[0]);  // memory past the end reads as 0
  uint32_t* px = out.pixels.data();

  if (kind == pc::VideoKind::Linear256 || kind == pc::VideoKind::Banked256) {
    const auto& mem = kind == pc::VideoKind::Linear256 ? vga.linear() : vga.framebuffer();
    // Mode 13h sees 64 KiB at most, as the BIOS read does.
    const size_t limit = kind == pc::VideoKind::Linear256 ? std::min<size_t>(mem.size(), 0x10000)
                                                          : mem.size();
    const size_t n = std::min(limit, out.pixels.size());
    for (size_t i = 0; i < n; ++i) px[i] = rgb[mem[i]];
    return;
  }
  if (kind == pc::VideoKind::Planar16) {
    uint32_t attr[16];
    // The attribute step is the same for the whole frame, so it is resolved once here and not per
    // pixel.
    for (int c = 0; c < 16; ++c) attr[c] = rgb[vga.attributeToDac(c)];
    const auto &p0 = vga.plane(0), &p1 = vga.plane(1), &p2 = vga.plane(2), &p3 = vga.plane(3);
    const size_t planeSize = std::min({p0.size(), p1.size(), p2.size(), p3.size(), size_t(0x10000)});
    const int bytesPerRow = w / 8;
    for (int y = 0; y < h; ++y) {
      uint32_t* line = px + size_t(y) * w;
      for (int b = 0; b < bytesPerRow; ++b) {
        const size_t o = size_t(y) * bytesPerRow + b;
        // Past the end all four planes read 0, so those pixels take attr[0], which need not be
        // rgb[0].
        const uint8_t a = o < planeSize ? p0[o] : 0, bb = o < planeSize ? p1[o] : 0,
                      c = o < planeSize ? p2[o] : 0, d = o < planeSize ? p3[o] : 0;
        for (int bit = 0; bit < 8; ++bit) {
          // Bit 7 is the leftmost pixel. At bit 0 the shift is 7; bits set in planes 0 and 2 alone
          // give colour 1 + 4 = 5.
          const int s = 7 - bit;
          const int colour = ((a >> s) & 1) | ((bb >> s) & 1) << 1 | ((c >> s) & 1) << 2 |
                             ((d >> s) & 1) << 3;
          line[b * 8 + bit] = attr[colour];
        }
      }
      // A width that is no multiple of 8 has its last pixels in a byte of
      // their own.
      for (int x = bytesPerRow * 8; x < w; ++x) line[x] = rgb[vga.dacIndexAt(x, y)];
    }
    return;
  }
  pc::renderScreen(m, opt, out);
}

}  // namespace host
