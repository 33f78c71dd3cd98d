// SPDX-License-Identifier: MIT
// The virtual PC: 1 MiB real-mode address space with the text buffer at
// B800h, the VGA at A000h and the video ROM at C000h; the video BIOS with its
// VESA extension, the equipment word, the keyboard buffer, the speaker and
// the console the program's text library writes to.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/adapter.h"
#include "pc/font.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/regs.h"
#include "pc/vga.h"

namespace pc {

struct MachineSettings {
  bool fpu = true;             // a math coprocessor is installed
  uint8_t consoleColor = 0x07; // attribute of the console's text
};

// Where the video ROM keeps what it hands out.
namespace rom {
constexpr uint16_t kSegment = 0xC000;
constexpr uint16_t kWindowRoutine = 0x0100;  // VBE window routine (far call)
constexpr uint16_t kOemString = 0x0200;
constexpr uint16_t kModeList = 0x0300;
constexpr uint16_t kFont16 = 0x1000;
constexpr uint16_t kFont8 = 0x2000;
}  // namespace rom

// Conventional memory the platform lends for buffers handed to the BIOS.
constexpr uint16_t kTransferSegment = 0x9000;
constexpr uint32_t kTransferSize = 0x8000;

struct ConsoleState {
  uint8_t textAttr = 0x07;     // attribute of conio output
  int pendingScan = -1;        // second byte of an extended key for getch
};

class Machine {
  static constexpr uint32_t kMemSize = 0x100000;
  static constexpr uint32_t kVgaBase = 0xA0000;
  static constexpr uint32_t kRomBase = 0xC0000, kRomEnd = 0xC8000;  // the video ROM

 public:
  Machine(const AdapterProfile& profile, const RomFonts& fonts, MachineSettings settings = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Memory bus, real-mode addresses. Every access stays inside the models.
  uint8_t peek(uint16_t seg, uint16_t off);
  void poke(uint16_t seg, uint16_t off, uint8_t value);
  uint16_t peekw(uint16_t seg, uint16_t off);
  void pokew(uint16_t seg, uint16_t off, uint16_t value);
  void fill(uint16_t seg, uint16_t off, uint8_t value, uint32_t count);
  // Stores src[k] at seg:(off + k * step), offsets wrapping in the segment.
  void pokeRun(uint16_t seg, uint16_t off, int step, const uint8_t* src, uint32_t count);
  // dst[k] = peek(seg, off + k), offsets wrapping in the segment.
  void peekRun(uint16_t seg, uint16_t off, uint8_t* dst, uint32_t count);
  uint8_t read(uint32_t linear);
  void write(uint32_t linear, uint8_t value);
  void copyIn(uint32_t linear, const void* src, size_t n);   // host -> PC memory
  void copyOut(void* dst, uint32_t linear, size_t n);        // PC memory -> host

  // I/O ports.
  void out(uint16_t port, uint8_t value);
  uint8_t in(uint16_t port);

  // Firmware.
  void int10(Regs& r, SegRegs& s);
  uint16_t int11() const;
  // A far call into the ROM (the VBE window routine); unknown targets return
  // at once, as a far return would.
  void farCall(FarPtr target, Regs& r);

  // Keyboard through the BIOS: blocking read, test without consuming.
  uint16_t readKey();
  bool keyReady();
  KeyBuffer& keys() { return keys_; }

  // Teletype output of the console (standard output of the program).
  void teletype(uint8_t ch);

  // Time and speaker, through the back end.
  void delay(unsigned ms);
  void sound(unsigned hz);
  void nosound() { sound(0); }
  unsigned speakerHz() const { return speakerHz_; }
  uint64_t nowMs();

  Vga& vga() { return vga_; }
  const Vga& vga() const { return vga_; }
  const AdapterProfile& profile() const { return profile_; }
  const MachineSettings& settings() const { return settings_; }
  ConsoleState& console() { return console_; }

  // Text screen: cell (col, row) from 0.
  uint8_t textChar(int col, int row) const;
  uint8_t textAttr(int col, int row) const;
  void setTextCell(int col, int row, uint8_t ch, uint8_t attr);
  int cursorCol() const { return cursorCol_; }
  int cursorRow() const { return cursorRow_; }
  void setCursor(int col, int row);
  bool cursorVisible() const { return cursorVisible_; }
  uint16_t cursorShape() const { return cursorShape_; }
  void setCursorShape(uint16_t shape);
  // The text screen as a terminal would show it: trailing blanks and blank
  // lines at the end dropped, UTF-8.
  std::string textScreenUtf8() const;

  Host* host() const { return host_; }
  void setHost(Host* h) { host_ = h; }

 private:
  void setVideoMode(uint16_t mode, bool clear);
  bool setVesaMode(uint16_t mode, bool clear);
  void scrollUp(int lines, uint8_t attr, int top, int left, int bottom, int right);
  void drawGlyph(int col, int row, uint8_t ch, uint8_t color);
  void vbe(Regs& r, SegRegs& s);

  const AdapterProfile& profile_;
  MachineSettings settings_;
  std::vector<uint8_t> ram_;
  Vga vga_;
  KeyBuffer keys_;
  ConsoleState console_;
  Host* host_ = nullptr;
  int cursorCol_ = 0, cursorRow_ = 0;
  uint16_t cursorShape_ = 0x0607;
  bool cursorVisible_ = true;
  unsigned speakerHz_ = 0;
};

// The machine the program runs on (one at a time). Inline, as every
// load and store of the program goes through it.
namespace detail {
extern Machine* currentMachine;
}
inline Machine& current() { return *detail::currentMachine; }
void setCurrent(Machine* m);
bool hasCurrent();

inline uint8_t Machine::read(uint32_t linear) {
  linear &= kMemSize - 1;
  if (linear - kVgaBase < 0x10000) return vga_.cpuRead(linear - kVgaBase);
  return ram_[linear];
}

inline uint8_t Machine::peek(uint16_t seg, uint16_t off) { return read((uint32_t(seg) << 4) + off); }
inline void Machine::out(uint16_t port, uint8_t value) { vga_.out(port, value); }

inline void Machine::write(uint32_t linear, uint8_t value) {
  linear &= kMemSize - 1;
  if (linear - kVgaBase < 0x10000) {
    vga_.cpuWrite(linear - kVgaBase, value);
    return;
  }
  if (linear >= kRomBase && linear < kRomEnd) return;  // ROM ignores stores
  ram_[linear] = value;
}

inline void Machine::poke(uint16_t seg, uint16_t off, uint8_t v) { write((uint32_t(seg) << 4) + off, v); }

}  // namespace pc
