// SPDX-License-Identifier: MIT
#include "pc/machine.h"

#include <cstring>

#include "pc/cp437.h"

namespace pc {

namespace detail {
// Routes what a program does to the virtual PC: memory accesses, ports, keys, time, sound and
// console output arrive here and go on to RAM, the Vga or the attached host. Block operations
// aimed at segment A000h reach the Vga as one run, while other bus accesses pass byte by byte
// through read() and write(), which choose between RAM and Vga. The text screen is plain RAM at
// B8000h, shared by the console, scrolling and cell access. setCurrent() has to come before
// current(), and blocking key input needs a host.
Machine* currentMachine = nullptr;
}

namespace {
constexpr uint32_t kTextBase = 0xB8000;
}  // namespace

// Takes no ownership. Null is accepted, but current() dereferences the pointer without a test, so
// hasCurrent() must be true first.
void setCurrent(Machine* m) { detail::currentMachine = m; }
bool hasCurrent() { return detail::currentMachine != nullptr; }

// The profile is kept by reference and must outlive the machine. The ROM image goes straight into
// ram_, because write() drops stores to C0000h..C7FFFh.
Machine::Machine(const AdapterProfile& profile, const RomFonts& fonts, MachineSettings settings)
    : profile_(profile), settings_(settings), ram_(kMemSize, 0), vga_(profile) {
  // The video ROM: signature, a far return for the window routine, the OEM
  // string, the VBE mode list and the two character sets.
  const uint32_t r = kRomBase;
  ram_[r] = 0x55;
  ram_[r + 1] = 0xAA;
  ram_[r + rom::kWindowRoutine] = 0xCB;
  const char* oem = "zorpinex virtual SVGA";
  std::memcpy(&ram_[r + rom::kOemString], oem, std::strlen(oem) + 1);
  uint32_t ml = r + rom::kModeList;
  size_t n = 0;
  for (uint16_t m : profile.modes) {
    // With at most 200 modes, the list and its FFFFh end mark take 402 bytes, 0300h to 0491h, and
    // stay below the font at 1000h.
    if (n >= 200) break;
    ram_[ml + 2 * n] = uint8_t(m);
    ram_[ml + 2 * n + 1] = uint8_t(m >> 8);
    ++n;
  }
  ram_[ml + 2 * n] = 0xFF;
  ram_[ml + 2 * n + 1] = 0xFF;
  std::memcpy(&ram_[r + rom::kFont16], fonts.font16.data(), fonts.font16.size());
  std::memcpy(&ram_[r + rom::kFont8], fonts.font8.data(), fonts.font8.size());

  // The DOS screen the program starts on: text mode in the console's colour.
  vga_.setMode(3, VideoKind::Text, 640, 400, true);
  // setMode() clears only the Vga's own memory; the text cells live in ram_ and have to be blanked
  // here.
  for (int i = 0; i < 80 * 25; ++i) {
    ram_[kTextBase + 2 * i] = ' ';
    ram_[kTextBase + 2 * i + 1] = settings.consoleColor;
  }
  console_.textAttr = settings.consoleColor;
}

Machine::~Machine() {
  // Another machine may have become current since, and its registration must survive.
  if (detail::currentMachine == this) detail::currentMachine = nullptr;
}

// The high byte's offset wraps at 16 bits: a word at offset FFFFh takes its high byte from offset
// 0 of the same segment.
uint16_t Machine::peekw(uint16_t seg, uint16_t off) {
  return uint16_t(peek(seg, off) | peek(seg, uint16_t(off + 1)) << 8);
}
void Machine::pokew(uint16_t seg, uint16_t off, uint16_t v) {
  poke(seg, off, uint8_t(v));
  poke(seg, uint16_t(off + 1), uint8_t(v >> 8));
}

void Machine::fill(uint16_t seg, uint16_t off, uint8_t value, uint32_t count) {
  // A string store wraps inside its segment: past 64 KB it only repeats
  // stores already made.
  if (count > 0x10000) count = 0x10000;
  const uint32_t base = (uint32_t(seg) << 4) & (kMemSize - 1);
  if (base == kVgaBase) {
    vga_.cpuFill(off, value, count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) poke(seg, uint16_t(off + i), value);
}

void Machine::pokeRun(uint16_t seg, uint16_t off, int step, const uint8_t* src, uint32_t count) {
  const uint32_t base = (uint32_t(seg) << 4) & (kMemSize - 1);
  if (base == kVgaBase) {
    vga_.cpuWriteRun(off, step, src, count);
    return;
  }
  // The count is not capped as in fill(): the source bytes differ, so where offsets repeat after a
  // wrap the later store wins.
  for (uint32_t k = 0; k < count; ++k) poke(seg, uint16_t(off + int64_t(k) * step), src[k]);
}

void Machine::peekRun(uint16_t seg, uint16_t off, uint8_t* dst, uint32_t count) {
  const uint32_t base = (uint32_t(seg) << 4) & (kMemSize - 1);
  if (base == kVgaBase) {
    vga_.cpuReadRun(off, dst, count);
    return;
  }
  for (uint32_t k = 0; k < count; ++k) dst[k] = peek(seg, uint16_t(off + k));
}

void Machine::copyIn(uint32_t linear, const void* src, size_t n) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < n; ++i) write(uint32_t(linear + i), s[i]);
}

void Machine::copyOut(void* dst, uint32_t linear, size_t n) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  for (size_t i = 0; i < n; ++i) d[i] = read(uint32_t(linear + i));
}

uint8_t Machine::in(uint16_t port) { return vga_.in(port); }

uint16_t Machine::int11() const {
  // Floppy present, 80 x 25 colour display, and bit 1: the coprocessor.
  return uint16_t(0x0021 | (settings_.fpu ? 0x0002 : 0));
}

uint16_t Machine::readKey() {
  while (keys_.empty()) {
    // With no host to wait on, the loop would spin on an empty buffer; the exception ends it.
    if (!host_) throw Exit{3, "no keyboard attached"};
    host_->waitKey(*this);
  }
  const uint16_t w = keys_.pop();
  if (host_) host_->keyTaken(*this);
  return w;
}

bool Machine::keyReady() {
  if (host_) host_->pollKeys(*this);
  return !keys_.empty();
}

void Machine::delay(unsigned ms) {
  if (host_) host_->delay(*this, ms);
}

void Machine::sound(unsigned hz) {
  speakerHz_ = hz;
  if (host_) host_->speaker(*this, hz);
}

uint64_t Machine::nowMs() { return host_ ? host_->nowMs() : 0; }

// Off-screen cells read as a blank, since setCursor() lets the cursor stand beyond the screen. The
// last cell (79, 24) is at byte 2 * (24 * 80 + 79) = 3998.
uint8_t Machine::textChar(int col, int row) const {
  if (col < 0 || col >= 80 || row < 0 || row >= 25) return ' ';
  return ram_[kTextBase + 2 * (row * 80 + col)];
}
uint8_t Machine::textAttr(int col, int row) const {
  if (col < 0 || col >= 80 || row < 0 || row >= 25) return 0;
  return ram_[kTextBase + 2 * (row * 80 + col) + 1];
}
void Machine::setTextCell(int col, int row, uint8_t ch, uint8_t attr) {
  if (col < 0 || col >= 80 || row < 0 || row >= 25) return;
  ram_[kTextBase + 2 * (row * 80 + col)] = ch;
  ram_[kTextBase + 2 * (row * 80 + col) + 1] = attr;
}

void Machine::setCursor(int col, int row) {
  cursorCol_ = col < 0 ? 0 : col > 255 ? 255 : col;
  cursorRow_ = row < 0 ? 0 : row > 255 ? 255 : row;
}

// Shape 0607h has start 6 and end 7 and shows; 0706h starts below its end and 2000h has the hide
// bit set, so both hide the cursor.
void Machine::setCursorShape(uint16_t shape) {
  cursorShape_ = shape;
  // Bit 5 of the start line hides the cursor, as does a start below the end.
  cursorVisible_ = (shape & 0x2000) == 0 && ((shape >> 8) & 0x1F) <= (shape & 0x1F);
}

void Machine::scrollUp(int lines, uint8_t attr, int top, int left, int bottom, int right) {
  if (bottom > 24) bottom = 24;
  if (right > 79) right = 79;
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // A count of 0 or less, or one covering the window, blanks the whole window.
  if (lines <= 0 || lines >= height) lines = height;
  // Top to bottom, so each source row is read before it is overwritten.
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) {
      int from = r + lines;
      if (from <= bottom)
        setTextCell(c, r, textChar(c, from), textAttr(c, from));
      else
        setTextCell(c, r, ' ', attr);
    }
}

// A character of the console in a graphics mode: the 8 x 8 set in the
// 320 x 200 mode, the 8 x 16 set elsewhere; glyph pixels in the colour,
// the rest of the cell black.
void Machine::drawGlyph(int col, int row, uint8_t ch, uint8_t color) {
  const bool small = vga_.kind() == VideoKind::Linear256;
  const int h = small ? 8 : 16;
  const uint32_t font = kRomBase + (small ? rom::kFont8 : rom::kFont16);
  for (int r = 0; r < h; ++r) {
    uint8_t bits = ram_[font + uint32_t(ch) * h + r];
    for (int b = 0; b < 8; ++b)
      vga_.writePixel(col * 8 + b, row * h + r, (bits & (0x80 >> b)) ? color : 0);
  }
}

void Machine::teletype(uint8_t ch) {
  const bool text = vga_.kind() == VideoKind::Text;
  const int cols = text ? 80 : vga_.width() / 8;
  const int rows = text ? 25 : vga_.height() / (vga_.kind() == VideoKind::Linear256 ? 8 : 16);
  // Moves down only and leaves the column alone. In text mode the row scrolled in takes the
  // attribute found in the bottom row at the cursor's column.
  auto newline = [&] {
    if (++cursorRow_ >= rows) {
      cursorRow_ = rows - 1;
      if (text) scrollUp(1, textAttr(cursorCol_, rows - 1), 0, 0, 24, 79);
      // Graphics consoles do not scroll here: the line is reused.
    }
  };
  switch (ch) {
    case 7:
      if (host_) host_->beep(*this);
      return;
    case 8:
      if (cursorCol_ > 0) --cursorCol_;
      return;
    case 10:
      newline();
      return;
    case 13:
      cursorCol_ = 0;
      return;
    default:
      break;
  }
  // Needed when setCursor() left the column past the edge; ordinary output has already wrapped
  // below.
  if (cursorCol_ >= cols) {
    cursorCol_ = 0;
    newline();
  }
  if (text)
    setTextCell(cursorCol_, cursorRow_, ch, textAttr(cursorCol_, cursorRow_));
  else if (cursorRow_ < rows)
    drawGlyph(cursorCol_, cursorRow_, ch, settings_.consoleColor & 0x0F);
  if (++cursorCol_ >= cols) {
    // Zeroed before newline(), whose scroll reads the attribute at this column.
    cursorCol_ = 0;
    newline();
  }
}

std::string Machine::textScreenUtf8() const {
  std::vector<std::string> lines;
  for (int r = 0; r < 25; ++r) {
    int last = -1;
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = textChar(c, r);
      // Codes 0 and FFh count as blanks too. A row of blanks keeps last at -1 and yields an empty
      // string.
      if (ch != ' ' && ch != 0 && ch != 0xFF) last = c;
    }
    std::string s;
    for (int c = 0; c <= last; ++c) s += cp437ToUtf8(textChar(c, r));
    lines.push_back(s);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace pc
