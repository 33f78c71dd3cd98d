// SPDX-License-Identifier: MIT
// The video BIOS (interrupt 10h) and its VESA extension, as far as the
// program and its console library use them.
#include <cstring>

#include "pc/machine.h"

namespace pc {

namespace {

// Answers the program's video BIOS calls by changing the shared vga_ state and the cursor fields,
// with results going back through the register structures. int10 dispatches on AH and hands 4Fh to
// vbe, which dispatches again on AL. Mode sets from either path end in setVideoMode or
// setVesaMode, which home the cursor and then tell the host, if there is one. farCall reaches the
// same window code as vbe function 05h through a far address. The adapter profile decides whether
// the extension answers and which of the known modes can be set.
struct VesaModeInfo {
  uint16_t mode;
  int width, height;
  bool packed256;  // 256 colours, one byte per pixel
};

// The 16-colour entries are here so that 4F01h can describe them; setVesaMode refuses them even
// when a profile lists them.
constexpr VesaModeInfo kVesaModes[] = {
    {0x100, 640, 400, true},   {0x101, 640, 480, true},    {0x102, 800, 600, false},
    {0x103, 800, 600, true},   {0x104, 1024, 768, false},  {0x105, 1024, 768, true},
    {0x106, 1280, 1024, false}, {0x107, 1280, 1024, true},
};

// The pointer leads into the constant table, so it stays valid; an unknown mode gives nullptr,
// which callers must test before use.
const VesaModeInfo* vesaInfo(uint16_t mode) {
  for (const auto& m : kVesaModes)
    if (m.mode == mode) return &m;
  return nullptr;
}

bool listed(const AdapterProfile& p, uint16_t mode) {
  for (uint16_t m : p.modes)
    if (m == mode) return true;
  return false;
}

}  // namespace

// Any mode but 12h and 13h ends up as text mode 03h, so this cannot fail. The host is told last,
// when mode, cells and cursor already agree.
void Machine::setVideoMode(uint16_t mode, bool clear) {
  switch (mode) {
    case 0x12:
      vga_.setMode(0x12, VideoKind::Planar16, 640, 480, clear);
      break;
    case 0x13:
      vga_.setMode(0x13, VideoKind::Linear256, 320, 200, clear);
      break;
    case 0x03:
    case 0x02:
    default:
      vga_.setMode(0x03, VideoKind::Text, 640, 400, clear);
      if (clear)
        for (int r = 0; r < 25; ++r)
          for (int c = 0; c < 80; ++c) setTextCell(c, r, ' ', 0x07);
      break;
  }
  cursorCol_ = cursorRow_ = 0;
  setCursorShape(0x0607);
  if (host_) host_->modeChanged(*this);
}

// Every refusal comes before vga_.setMode, so a failed call leaves the current mode, screen and
// cursor as they were.
bool Machine::setVesaMode(uint16_t mode, bool clear) {
  const VesaModeInfo* info = vesaInfo(mode);
  if (!profile_.vbe || !info || !info->packed256 || !listed(profile_, mode)) return false;
  // 1280 x 1024 needs 1,310,720 bytes, or 20 blocks of 64 KB: a profile with 16 blocks refuses it,
  // the default 32 allow it.
  if (uint64_t(info->width) * info->height > uint64_t(profile_.memoryBlocks) * 65536) return false;
  vga_.setMode(mode, VideoKind::Banked256, info->width, info->height, clear);
  cursorCol_ = cursorRow_ = 0;
  if (host_) host_->modeChanged(*this);
  return true;
}

void Machine::int10(Regs& r, SegRegs& s) {
  switch (r.h.ah) {
    case 0x00:  // set mode
      // Bit 7 of AL asks to keep video memory: 93h sets mode 13h without clearing.
      setVideoMode(r.h.al & 0x7F, (r.h.al & 0x80) == 0);
      break;
    case 0x01:  // cursor shape
      setCursorShape(r.x.cx);
      break;
    case 0x02:  // cursor position
      setCursor(r.h.dl, r.h.dh);
      break;
    case 0x03:
      r.h.dh = uint8_t(cursorRow_);
      r.h.dl = uint8_t(cursorCol_);
      r.x.cx = cursorShape_;
      break;
    case 0x06:  // scroll window up
      if (vga_.kind() == VideoKind::Text)
        scrollUp(r.h.al, r.h.bh, r.h.ch, r.h.cl, r.h.dh, r.h.dl);
      break;
    case 0x08:  // read character and attribute at the cursor
      // Outside text mode there are no cells to read, so the caller gets character and attribute
      // 0.
      if (vga_.kind() == VideoKind::Text) {
        r.h.al = textChar(cursorCol_, cursorRow_);
        r.h.ah = textAttr(cursorCol_, cursorRow_);
      } else {
        r.x.ax = 0;
      }
      break;
    case 0x09:  // character and attribute, CX times
      if (vga_.kind() == VideoKind::Text)
        for (int i = 0; i < r.x.cx; ++i) {
          // Counting cells linearly lets a run continue on the next row: column 79 of row 3 is
          // 319, and 320 is column 0 of row 4. The cursor itself stays put.
          int pos = cursorRow_ * 80 + cursorCol_ + i;
          // A run stops at the last cell instead of scrolling: from column 78 of row 24, CX = 5
          // writes only cells 1998 and 1999.
          if (pos >= 80 * 25) break;
          setTextCell(pos % 80, pos / 80, r.h.al, r.h.bl);
        }
      break;
    case 0x0C:  // write pixel
      vga_.writePixel(r.x.cx, r.x.dx, r.h.al);
      break;
    case 0x0D:  // read pixel
      r.h.al = vga_.readPixel(r.x.cx, r.x.dx);
      break;
    case 0x0E:  // teletype
      teletype(r.h.al);
      break;
    case 0x0F:
      // AL cannot hold a VESA mode number, so 101h, for example, is reported as 13h; 4F03h returns
      // the full number.
      r.h.al = uint8_t(vga_.mode() <= 0x13 ? vga_.mode() : 0x13);
      // AH is the number of 8-pixel text columns: 80 in text mode, 320 / 8 = 40 in mode 13h.
      r.h.ah = uint8_t(vga_.kind() == VideoKind::Text ? 80 : vga_.width() / 8);
      r.h.bh = 0;
      break;
    case 0x10:  // colour registers
      switch (r.h.al) {
        case 0x10:
          vga_.dac().set(r.x.bx, r.h.dh, r.h.ch, r.h.cl);
          break;
        case 0x12: {
          uint32_t src = (uint32_t(s.es) << 4) + r.x.dx;
          // At most 256 triples are taken, and the index wraps: BX = 250 with CX = 10 sets
          // registers 250 to 255, then 0 to 3.
          for (int i = 0; i < r.x.cx && i < 256; ++i) {
            uint8_t rgb[3];
            copyOut(rgb, src + 3 * i, 3);
            vga_.dac().set((r.x.bx + i) & 255, rgb[0], rgb[1], rgb[2]);
          }
          break;
        }
        case 0x15: {
          auto c = vga_.dac().get(r.h.bl);
          r.h.dh = c[0];
          r.h.ch = c[1];
          r.h.cl = c[2];
          break;
        }
        case 0x17: {
          uint32_t dst = (uint32_t(s.es) << 4) + r.x.dx;
          for (int i = 0; i < r.x.cx && i < 256; ++i) {
            auto c = vga_.dac().get((r.x.bx + i) & 255);
            copyIn(dst + 3 * i, c.data(), 3);
          }
          break;
        }
        default:
          break;
      }
      break;
    case 0x11:  // character generator: font information
      if (r.h.al == 0x30) {
        uint16_t off = rom::kFont16, points = 16;
        switch (r.h.bh) {
          case 0x03: off = rom::kFont8; points = 8; break;
          // The upper half of the 8 x 8 set starts at character 128, 8 bytes per glyph, hence 1024
          // bytes in.
          case 0x04: off = rom::kFont8 + 128 * 8; points = 8; break;
          default: break;  // 06h and the rest: the 8 x 16 set
        }
        s.es = rom::kSegment;
        r.x.bp = off;
        r.x.cx = points;
        // DL is the last row number, one less than the 25 rows.
        r.h.dl = 24;
      }
      break;
    case 0x1A:
      if (r.h.al == 0) {
        // AL = 1Ah is how a caller learns that the function is supported.
        r.h.al = 0x1A;
        r.h.bl = 0x08;  // VGA with colour display
        r.h.bh = 0;
      }
      break;
    case 0x4F:
      vbe(r, s);
      break;
    default:
      break;
  }
}

// Results go in AX: 004Fh for success, 014Fh for failure. Information blocks are built in a zeroed
// local array and copied out whole, so fields not set here read as 0.
void Machine::vbe(Regs& r, SegRegs& s) {
  if (!profile_.vbe) return;  // no extension: AX comes back unchanged
  const uint32_t buf = (uint32_t(s.es) << 4) + r.x.di;
  switch (r.h.al) {
    case 0x00: {
      uint8_t b[256] = {};
      std::memcpy(b, "VESA", 4);
      b[4] = 0x02;
      b[5] = 0x01;  // version 1.2
      b[6] = uint8_t(rom::kOemString);
      b[7] = uint8_t(rom::kOemString >> 8);
      b[8] = uint8_t(rom::kSegment);
      b[9] = uint8_t(rom::kSegment >> 8);
      b[14] = uint8_t(rom::kModeList);
      b[15] = uint8_t(rom::kModeList >> 8);
      b[16] = uint8_t(rom::kSegment);
      b[17] = uint8_t(rom::kSegment >> 8);
      b[18] = uint8_t(profile_.memoryBlocks);
      b[19] = uint8_t(profile_.memoryBlocks >> 8);
      copyIn(buf, b, sizeof b);
      r.x.ax = 0x004F;
      break;
    }
    case 0x01: {
      const VesaModeInfo* info = vesaInfo(r.x.cx);
      // Like most BIOSes, it describes every mode it knows; bit 0 of the
      // attributes tells whether the adapter can actually show it.
      if (profile_.modeInfoFails || !info) {
        r.x.ax = 0x014F;
        break;
      }
      uint8_t b[256] = {};
      // Stores a word low byte first at byte offset o, as the program reads it.
      auto w16 = [&](int o, uint16_t v) {
        b[o] = uint8_t(v);
        b[o + 1] = uint8_t(v >> 8);
      };
      // Supported (when listed), extended info, colour, graphics.
      w16(0, uint16_t(0x001A | (listed(profile_, r.x.cx) ? 1 : 0)));
      b[2] = 0x07;     // window A: exists, readable, writable
      b[3] = profile_.windowB ? 0x03 : 0x00;  // window B: exists, readable
      w16(4, profile_.winGranKB);
      w16(6, profile_.winSizeKB);
      w16(8, 0xA000);
      w16(10, profile_.windowB ? 0xA000 : 0);
      // This far address must be the one farCall compares with, or the program's direct window
      // calls would do nothing.
      w16(12, rom::kWindowRoutine);
      w16(14, rom::kSegment);
      // Bytes per scan line: a planar mode packs eight pixels into a byte of each plane, so 800
      // pixels take 100 bytes, against 800 in a packed mode.
      w16(16, uint16_t(info->packed256 ? info->width : info->width / 8));
      w16(18, uint16_t(info->width));
      w16(20, uint16_t(info->height));
      b[22] = 8;
      b[23] = 16;
      b[24] = info->packed256 ? 1 : 4;
      b[25] = info->packed256 ? 8 : 4;
      b[26] = 1;
      b[27] = info->packed256 ? 4 : 3;
      copyIn(buf, b, sizeof b);
      r.x.ax = 0x004F;
      break;
    }
    case 0x02: {
      // Bit 15 is the keep-memory flag, not part of the number: BX = 8101h sets mode 101h without
      // clearing.
      const uint16_t mode = r.x.bx & 0x7FFF;
      const bool clear = (r.x.bx & 0x8000) == 0;
      if (mode < 0x100) {
        setVideoMode(mode, clear);
        r.x.ax = 0x004F;
      } else {
        r.x.ax = setVesaMode(mode, clear) ? 0x004F : 0x014F;
      }
      break;
    }
    case 0x03:
      r.x.bx = vga_.mode();
      r.x.ax = 0x004F;
      break;
    case 0x05:
      if (r.h.bh == 0) {
        r.x.ax = vga_.setWindow(r.h.bl, r.x.dx) ? 0x004F : 0x014F;
      } else {
        r.x.dx = uint16_t(vga_.windowPosition(r.h.bl & 1));
        r.x.ax = 0x004F;
      }
      break;
    default:
      r.x.ax = 0x0100 | 0x4F;
      break;
  }
}

void Machine::farCall(FarPtr target, Regs& r) {
  if (profile_.vbe && target.seg == rom::kSegment && target.off == rom::kWindowRoutine) {
    SegRegs s{};
    // Working on a copy keeps the forced function number out of the caller's registers; only AX
    // and DX are handed back. The zero segments do no harm, as function 05h uses no buffer.
    Regs q = r;
    q.h.al = 0x05;
    q.h.ah = 0x4F;
    vbe(q, s);
    r.x.ax = q.x.ax;
    r.x.dx = q.x.dx;
  }
  // Anything else: the call returns at once, registers untouched.
}

}  // namespace pc
