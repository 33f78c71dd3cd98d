// SPDX-License-Identifier: MIT
#include "pc/adapter.h"

namespace pc {

namespace {
// Both ends are included. The counter is wider than the modes, so a range ending at FFFFh would
// still stop instead of wrapping to 0.
std::vector<uint16_t> range(uint16_t from, uint16_t to) {
  std::vector<uint16_t> v;
  for (uint32_t m = from; m <= to; ++m) v.push_back(uint16_t(m));
  return v;
}

// The order matters at the front: defaultAdapter() returns the first profile, so svga must stay
// there. Apart from vga, the later profiles start as copies of svga and change only what sets them
// apart, so an edit to svga reaches them all.
std::vector<AdapterProfile> makeProfiles() {
  std::vector<AdapterProfile> p;
  AdapterProfile svga;
  svga.name = "svga";
  svga.description = "VESA SVGA, modes 100h-107h, 2 MB, 64 KB window, 4 KB granularity";
  svga.modes = range(0x100, 0x107);
  // Blocks are 64 KB each: 32 make 2 MB, and the 16 and 12 further down make 1 MB and 768 KB.
  svga.memoryBlocks = 32;
  p.push_back(svga);

  AdapterProfile vga;
  vga.name = "vga";
  vga.description = "plain VGA, no VESA BIOS Extension";
  vga.vbe = false;
  vga.modes = {};
  vga.memoryBlocks = 4;
  p.push_back(vga);

  AdapterProfile mb1 = svga;
  mb1.name = "svga-1mb";
  mb1.description = "VESA SVGA with 1 MB (16 blocks)";
  mb1.memoryBlocks = 16;
  p.push_back(mb1);

  AdapterProfile mb768 = svga;
  mb768.name = "svga-768k";
  mb768.description = "VESA SVGA with exactly 12 blocks (768 KB)";
  mb768.memoryBlocks = 12;
  p.push_back(mb768);

  AdapterProfile single = svga;
  single.name = "svga-single-window";
  single.description = "VESA SVGA without window B: loads see window A's bank";
  single.windowB = false;
  p.push_back(single);

  AdapterProfile many = svga;
  many.name = "svga-extra-modes";
  many.description = "VESA SVGA listing 110h-11Bh after 100h-107h";
  // Appended to the eight modes copied from svga, which gives 20 in list order.
  for (uint16_t m : range(0x110, 0x11B)) many.modes.push_back(m);
  p.push_back(many);

  AdapterProfile odd = svga;
  odd.name = "svga-odd-modes";
  odd.description = "VESA SVGA listing only 6Ah, 10Dh and 110h-11Bh: no mode the program uses";
  // Assigned, not appended, so the modes copied from svga are dropped; with the twelve added next
  // the list holds 14.
  odd.modes = {0x6A, 0x10D};
  for (uint16_t m : range(0x110, 0x11B)) odd.modes.push_back(m);
  p.push_back(odd);

  AdapterProfile crowded = svga;
  crowded.name = "svga-crowded";
  crowded.description = "VESA SVGA listing 100h-107h, then 9Ah-FFh and 108h-109h (more than 11)";
  // 9Ah to FFh is 102 modes; with the eight before and the two after, the list holds 112.
  for (uint16_t m : range(0x9A, 0xFF)) crowded.modes.push_back(m);
  crowded.modes.push_back(0x108);
  crowded.modes.push_back(0x109);
  p.push_back(crowded);

  AdapterProfile no103 = svga;
  no103.name = "svga-no-103";
  no103.description = "VESA SVGA whose mode list lacks 103h";
  no103.modes = {0x100, 0x101, 0x102, 0x104, 0x105, 0x106, 0x107};
  p.push_back(no103);

  AdapterProfile g64 = svga;
  g64.name = "svga-gran64";
  g64.description = "VESA SVGA with 64 KB window and 64 KB granularity";
  g64.winGranKB = 64;
  p.push_back(g64);

  AdapterProfile w4 = svga;
  w4.name = "svga-win4k";
  w4.description = "VESA SVGA with 4 KB window and 4 KB granularity";
  w4.winSizeKB = 4;
  w4.winGranKB = 4;
  p.push_back(w4);

  AdapterProfile w16 = svga;
  w16.name = "svga-win16k";
  w16.description = "VESA SVGA with 16 KB window and 16 KB granularity";
  w16.winSizeKB = 16;
  w16.winGranKB = 16;
  p.push_back(w16);

  AdapterProfile bad = svga;
  bad.name = "svga-no-modeinfo";
  bad.description = "VESA SVGA whose mode information request fails";
  bad.modeInfoFails = true;
  p.push_back(bad);
  return p;
}
}  // namespace

const std::vector<AdapterProfile>& adapterProfiles() {
  // Built once, on the first call, and never changed afterwards, so pointers and references to its
  // profiles stay good while the program runs.
  static const std::vector<AdapterProfile> profiles = makeProfiles();
  return profiles;
}

// The name must match exactly, case included. An unknown name gives null, not the default adapter,
// so callers have to check.
const AdapterProfile* findAdapter(const std::string& name) {
  for (const auto& p : adapterProfiles())
    if (p.name == name) return &p;
  return nullptr;
}

const AdapterProfile& defaultAdapter() { return adapterProfiles().front(); }

}  // namespace pc
