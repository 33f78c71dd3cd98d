// SPDX-License-Identifier: MIT
// The display adapter's memory and registers: text mode (the buffer itself
// lives at B800h in ordinary memory), four planes with latches and the
// graphics controller for the 16-colour mode, linear memory for mode 13h,
// and the VESA frame buffer seen through windows A (stores) and B (loads).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "pc/adapter.h"
#include "pc/dac.h"

namespace pc {

enum class VideoKind { Text, Planar16, Linear256, Banked256 };

// The graphics controller's registers (port 3CFh, chosen through 3CEh):
// how stores to the planes combine the CPU's byte, the set/reset colour and
// the latches, and which plane a load returns. Start values as after a mode
// set.
struct GraphicsController {
  uint8_t set_reset = 0;         // 0: the colour written where set/reset is enabled
  uint8_t enable_set_reset = 0;  // 1: planes that take set_reset instead of the byte
  uint8_t color_compare = 0;     // 2
  uint8_t data_rotate = 0;       // 3
  uint8_t read_map_select = 0;   // 4: the plane a load returns (read mode 0)
  uint8_t mode = 0;              // 5: write mode in bits 0-1
  uint8_t misc = 0;              // 6
  uint8_t color_dont_care = 0;   // 7
  uint8_t bit_mask = 0xFF;       // 8: bits a store takes from the data, the rest from the latches
  // Indices 9 to 15 decode to no register; each answers with what was last
  // stored there.
  std::array<uint8_t, 7> undecoded{};

  uint8_t read(int i) const {
    switch (i & 15) {
      case 0: return set_reset;
      case 1: return enable_set_reset;
      case 2: return color_compare;
      case 3: return data_rotate;
      case 4: return read_map_select;
      case 5: return mode;
      case 6: return misc;
      case 7: return color_dont_care;
      case 8: return bit_mask;
      default: return undecoded[(i & 15) - 9];
    }
  }
  void write(int i, uint8_t value) {
    switch (i & 15) {
      case 0: set_reset = value; break;
      case 1: enable_set_reset = value; break;
      case 2: color_compare = value; break;
      case 3: data_rotate = value; break;
      case 4: read_map_select = value; break;
      case 5: mode = value; break;
      case 6: misc = value; break;
      case 7: color_dont_care = value; break;
      case 8: bit_mask = value; break;
      default: undecoded[(i & 15) - 9] = value; break;
    }
  }
};

// The sequencer's registers (port 3C5h, chosen through 3C4h): only the map
// mask (index 2), the planes a store reaches, is kept; the others read as 0.
struct Sequencer {
  uint8_t map_mask = 0x0F;
};

// The attribute controller's palette: the DAC register each of the 16
// colours of the planar mode shows.
struct AttributeController {
  static constexpr std::array<uint8_t, 16> kDefaultPalette = {
      0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
      0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  std::array<uint8_t, 16> palette = kDefaultPalette;
};

class Vga {
 public:
  explicit Vga(const AdapterProfile& profile);

  // Mode switch of the video BIOS: layout, resolution, cleared memory and
  // the default palette (unless clear is false).
  void setMode(uint16_t mode, VideoKind kind, int width, int height, bool clear);
  uint16_t mode() const { return mode_; }
  VideoKind kind() const { return kind_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // CPU access to segment A000h, offset 0..FFFFh.
  uint8_t cpuRead(uint32_t offset) {
    offset &= 0xFFFF;
    // The 256-colour modes inline: the program reads whole pictures back.
    if (kind_ == VideoKind::Linear256) return linear_[offset];
    if (kind_ == VideoKind::Banked256) {
      bool inside;
      const uint32_t a = bankedAddress(1, offset, inside);
      return inside ? fb_[a] : 0xFF;  // nothing answers outside the window
    }
    return cpuReadOther(offset);
  }
  void cpuWrite(uint32_t offset, uint8_t value);
  void cpuFill(uint32_t offset, uint8_t value, uint32_t count);
  // cpuWrite(offset + k * step, src[k]) for k from 0 to count - 1.
  void cpuWriteRun(uint32_t offset, int step, const uint8_t* src, uint32_t count);
  // dst[k] = cpuRead(offset + k) for k from 0 to count - 1.
  void cpuReadRun(uint32_t offset, uint8_t* dst, uint32_t count);

  // Ports of the graphics controller, the sequencer and the DAC. Stores
  // to the first two inline: a 16-colour pixel sets the bit mask and the
  // write mode around every store.
  void out(uint16_t port, uint8_t value) {
    switch (port) {
      case 0x3CE: gcIndex_ = value & 15; break;
      case 0x3CF: gc_.write(gcIndex_, value); break;
      case 0x3C4: seqIndex_ = value & 7; break;
      case 0x3C5:
        if (seqIndex_ == 2) seq_.map_mask = value & 0x0F;
        break;
      case 0x3C7:
      case 0x3C8:
      case 0x3C9: dacOut(port, value); break;
      default: break;
    }
  }
  uint8_t in(uint16_t port);

  // The VBE window routine: window 0 = A, 1 = B; position in granularity
  // units. Returns false for a window that does not exist.
  bool setWindow(int window, uint32_t position);
  uint32_t windowPosition(int window) const { return winPos_[window & 1]; }
  // How often each window was positioned since the machine started: the
  // cost the bank cache exists to save, and what tests of it look at.
  uint64_t windowMoves(int window) const { return winMoves_[window & 1]; }

  // BIOS pixel services (int 10h AH = 0Ch / 0Dh) in any graphics mode.
  uint8_t readPixel(int x, int y) const;
  void writePixel(int x, int y, uint8_t color);

  // Colour of pixel (x, y) as a DAC index, for presentation.
  uint8_t dacIndexAt(int x, int y) const;
  // 16-colour attribute to DAC index (attribute controller palette).
  uint8_t attributeToDac(int color) const { return attr_.palette[color & 15]; }

  Dac& dac() { return dac_; }
  const Dac& dac() const { return dac_; }
  const AdapterProfile& profile() const { return profile_; }

  uint8_t gcRegister(int index) const { return gc_.read(index); }
  const std::array<uint8_t, 4>& latches() const { return latch_; }
  const std::vector<uint8_t>& plane(int p) const { return planes_[p & 3]; }
  const std::vector<uint8_t>& linear() const { return linear_; }
  const std::vector<uint8_t>& framebuffer() const { return fb_; }
  // Bumped on every change of what the screen shows.
  uint64_t generation() const { return generation_; }

 private:
  uint8_t cpuReadOther(uint32_t offset);
  void dacOut(uint16_t port, uint8_t value);
  uint32_t bankedAddress(int window, uint32_t offset, bool& inside) const {
    const uint32_t winSize = uint32_t(profile_.winSizeKB) * 1024;
    const uint32_t gran = uint32_t(profile_.winGranKB > 1 ? profile_.winGranKB : 1) * 1024;
    inside = offset < winSize;
    // Without a window B, loads at A000h see window A.
    if (window == 1 && !profile_.windowB) window = 0;
    const uint64_t addr = uint64_t(winPos_[window]) * gran + offset;
    if (addr >= fb_.size()) inside = false;
    return uint32_t(addr);
  }

  const AdapterProfile& profile_;
  uint16_t mode_ = 3;
  VideoKind kind_ = VideoKind::Text;
  int width_ = 640, height_ = 400;
  std::array<std::vector<uint8_t>, 4> planes_;
  std::array<uint8_t, 4> latch_{};
  // The index registers keep their choice across a mode set.
  uint8_t gcIndex_ = 0, seqIndex_ = 0;
  GraphicsController gc_;
  Sequencer seq_;
  std::vector<uint8_t> linear_;
  std::vector<uint8_t> fb_;
  std::array<uint32_t, 2> winPos_{};
  std::array<uint64_t, 2> winMoves_{};
  AttributeController attr_;
  Dac dac_;
  uint64_t generation_ = 0;
};

}  // namespace pc
