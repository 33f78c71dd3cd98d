// SPDX-License-Identifier: MIT
#include "pc/vga.h"

#include <algorithm>

namespace pc {

// Models the VGA's memory and the register state that shapes access to it. setMode() picks a kind,
// which then decides the store in use: four 64 KiB planes, one linear 64 KiB segment, or a
// framebuffer seen through movable windows. Program accesses arrive as offsets into the A000h
// segment and, in the planar kind, pass through latches and masks, whereas readPixel() and
// writePixel() take screen coordinates and bypass windows, latches and write registers. Mode
// changes, stores that take effect and DAC writes advance generation_.
Vga::Vga(const AdapterProfile& profile) : profile_(profile) {
  for (auto& p : planes_) p.assign(65536, 0);
  linear_.assign(65536, 0);
  fb_.assign(size_t(std::max<uint16_t>(profile.memoryBlocks, 1)) * 65536, 0);
}

void Vga::setMode(uint16_t mode, VideoKind kind, int width, int height, bool clear) {
  mode_ = mode;
  kind_ = kind;
  width_ = width;
  height_ = height;
  gc_ = GraphicsController{};
  seq_ = Sequencer{};
  latch_.fill(0);
  attr_ = AttributeController{};
  // Without clear the old contents stay in memory, but registers, latches, window positions and
  // palette are reset all the same.
  if (clear) {
    for (auto& p : planes_) std::fill(p.begin(), p.end(), 0);
    std::fill(linear_.begin(), linear_.end(), 0);
    std::fill(fb_.begin(), fb_.end(), 0);
  }
  winPos_.fill(0);
  if (kind == VideoKind::Linear256 || kind == VideoKind::Banked256)
    dac_.loadDefault256();
  else
    dac_.loadDefault16();
  ++generation_;
}

// Loads in the planar and text modes.
uint8_t Vga::cpuReadOther(uint32_t offset) {
  switch (kind_) {
    case VideoKind::Planar16:
      // All four planes are latched whichever one is returned, because cpuWrite() takes the bits
      // outside the bit mask from the latches. The offset is not masked here and must already be
      // below 65536.
      for (int p = 0; p < 4; ++p) latch_[p] = planes_[p][offset];
      return latch_[gc_.read_map_select & 3];  // read mode 0: the selected plane
    case VideoKind::Text:
    default:
      return 0xFF;  // A000h is not decoded in text mode
  }
}

void Vga::cpuWrite(uint32_t offset, uint8_t value) {
  offset &= 0xFFFF;
  switch (kind_) {
    case VideoKind::Planar16: {
      const uint8_t mask = gc_.bit_mask;
      const int writeMode = gc_.mode & 3;
      for (int p = 0; p < 4; ++p) {
        if (!(seq_.map_mask & (1 << p))) continue;
        uint8_t data;
        if (writeMode == 2) {
          // Write mode 2: bit p of the value fills plane p, so value 5 gives FFh for planes 0 and
          // 2 and 00h for planes 1 and 3.
          data = (value >> p) & 1 ? 0xFF : 0x00;
        } else {
          // Write mode 0 with set/reset honoured.
          data = (gc_.enable_set_reset >> p) & 1 ? ((gc_.set_reset >> p) & 1 ? 0xFF : 0x00) : value;
        }
        // Data FFh, mask 0Fh and latch A0h store AFh. To keep the neighbouring pixels, a program
        // has to read the byte first so that the latches hold it.
        planes_[p][offset] = uint8_t((data & mask) | (latch_[p] & ~mask));
      }
      ++generation_;
      break;
    }
    case VideoKind::Linear256:
      linear_[offset] = value;
      ++generation_;
      break;
    case VideoKind::Banked256: {
      bool inside;
      uint32_t a = bankedAddress(0, offset, inside);
      if (inside) {
        fb_[a] = value;
        ++generation_;
      }
      break;
    }
    case VideoKind::Text:
    default:
      break;
  }
}

void Vga::cpuFill(uint32_t offset, uint8_t value, uint32_t count) {
  if (kind_ == VideoKind::Linear256) {
    // Stays inside the 64 KB segment, as a string store would wrap.
    for (uint32_t i = 0; i < count; ++i) linear_[(offset + i) & 0xFFFF] = value;
    ++generation_;
    return;
  }
  if (kind_ == VideoKind::Banked256) {
    const uint32_t winSize = uint32_t(profile_.winSizeKB) * 1024;
    bool inside;
    uint32_t base = bankedAddress(0, 0, inside);
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t o = (offset + i) & 0xFFFF;
      uint64_t a = uint64_t(base) + o;
      // With a window under 64 KiB the offsets above it reach nothing, and a window near the end
      // of memory is cut off there.
      if (o < winSize && a < fb_.size()) fb_[a] = value;
    }
    ++generation_;
    return;
  }
  // A planar byte depends on masks and latches, so each one has to go through cpuWrite().
  for (uint32_t i = 0; i < count; ++i) cpuWrite((offset + i) & 0xFFFF, value);
}

void Vga::cpuWriteRun(uint32_t offset, int step, const uint8_t* src, uint32_t count) {
  // The 256-colour modes store bytes as they come, so a run needs the
  // window's place only once; the other kinds go store by store.
  auto at = [&](uint32_t k) { return uint32_t(int64_t(offset) + int64_t(k) * step) & 0xFFFF; };
  if (kind_ == VideoKind::Linear256) {
    // at() adds in 64 bits so that step may be negative: offset 0 with step -80 puts src[1] at
    // FFB0h.
    for (uint32_t k = 0; k < count; ++k) linear_[at(k)] = src[k];
    if (count) ++generation_;
    return;
  }
  if (kind_ == VideoKind::Banked256) {
    const uint32_t winSize = uint32_t(profile_.winSizeKB) * 1024;
    bool inside;
    const uint64_t base = bankedAddress(0, 0, inside);
    bool stored = false;
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t o = at(k);
      const uint64_t a = base + o;
      if (o < winSize && a < fb_.size()) {
        fb_[a] = src[k];
        stored = true;
      }
    }
    if (stored) ++generation_;
    return;
  }
  for (uint32_t k = 0; k < count; ++k) cpuWrite(at(k), src[k]);
}

void Vga::cpuReadRun(uint32_t offset, uint8_t* dst, uint32_t count) {
  // The 256-colour modes read without side effects, so a run needs the
  // window's place only once; planar reads load the latches one by one.
  auto at = [&](uint32_t k) { return (offset + k) & 0xFFFF; };
  if (kind_ == VideoKind::Linear256) {
    for (uint32_t k = 0; k < count; ++k) dst[k] = linear_[at(k)];
    return;
  }
  if (kind_ == VideoKind::Banked256) {
    bool inside;
    const uint64_t base = bankedAddress(1, 0, inside);
    const uint32_t winSize = uint32_t(profile_.winSizeKB) * 1024;
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t o = at(k);
      const uint64_t a = base + o;
      dst[k] = o < winSize && a < fb_.size() ? fb_[a] : 0xFF;  // nothing answers outside the window
    }
    return;
  }
  for (uint32_t k = 0; k < count; ++k) dst[k] = cpuRead(at(k));
}

// Colours can change without a store to video memory, so DAC writes advance generation_ as well.
void Vga::dacOut(uint16_t port, uint8_t value) {
  dac_.out(port, value);
  ++generation_;
}

uint8_t Vga::in(uint16_t port) {
  switch (port) {
    case 0x3CE: return gcIndex_;
    case 0x3CF: return gc_.read(gcIndex_);
    case 0x3C4: return seqIndex_;
    case 0x3C5: return seqIndex_ == 2 ? seq_.map_mask : 0;
    case 0x3C7:
    case 0x3C8:
    case 0x3C9: return dac_.in(port);
    default: return 0xFF;
  }
}

// A refused window leaves position and move count unchanged; an accepted one counts as a move even
// if the position stays the same.
bool Vga::setWindow(int window, uint32_t position) {
  if (window != 0 && window != 1) return false;
  if (window == 1 && !profile_.windowB) return false;
  winPos_[window] = position;
  ++winMoves_[window];
  return true;
}

uint8_t Vga::readPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  switch (kind_) {
    case VideoKind::Planar16: {
      // In a 640-pixel mode, pixel (10, 1) is in byte 80 + 1 = 81 under mask 80h >> 2 = 20h; plane
      // p supplies bit p of the colour.
      uint32_t o = uint32_t(y) * uint32_t(width_ / 8) + uint32_t(x / 8);
      if (o > 0xFFFF) return 0;
      uint8_t bit = uint8_t(0x80 >> (x & 7)), c = 0;
      for (int p = 0; p < 4; ++p)
        if (planes_[p][o] & bit) c |= uint8_t(1 << p);
      return c;
    }
    case VideoKind::Linear256: {
      uint32_t o = uint32_t(y) * uint32_t(width_) + uint32_t(x);
      return o <= 0xFFFF ? linear_[o] : 0;
    }
    case VideoKind::Banked256: {
      // Addresses the whole framebuffer, wherever the windows stand; pixels past its end read as
      // 0.
      uint64_t o = uint64_t(y) * uint64_t(width_) + uint64_t(x);
      return o < fb_.size() ? fb_[o] : 0;
    }
    default:
      return 0;
  }
}

void Vga::writePixel(int x, int y, uint8_t color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  switch (kind_) {
    case VideoKind::Planar16: {
      uint32_t o = uint32_t(y) * uint32_t(width_ / 8) + uint32_t(x / 8);
      if (o > 0xFFFF) return;
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      // The pixel's bit is set or cleared in all four planes, so the old colour is fully replaced
      // whatever the map mask holds.
      for (int p = 0; p < 4; ++p) {
        if (color & (1 << p))
          planes_[p][o] |= bit;
        else
          planes_[p][o] &= uint8_t(~bit);
      }
      break;
    }
    case VideoKind::Linear256: {
      uint32_t o = uint32_t(y) * uint32_t(width_) + uint32_t(x);
      if (o <= 0xFFFF) linear_[o] = color;
      break;
    }
    case VideoKind::Banked256: {
      uint64_t o = uint64_t(y) * uint64_t(width_) + uint64_t(x);
      if (o < fb_.size()) fb_[o] = color;
      break;
    }
    default:
      return;
  }
  ++generation_;
}

// Planar colours pass through the attribute palette, while 256-colour bytes are DAC indexes as
// they stand. In text mode readPixel() gives 0, and so does this.
uint8_t Vga::dacIndexAt(int x, int y) const {
  uint8_t c = readPixel(x, y);
  return kind_ == VideoKind::Planar16 ? attr_.palette[c & 15] : c;
}

}  // namespace pc
