// SPDX-License-Identifier: MIT
// Adapter profiles: what the video BIOS and its VESA extension report, and
// how the frame buffer window behaves. Chosen with --adapter NAME.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct AdapterProfile {
  std::string name;
  std::string description;
  bool vbe = true;                 // VESA BIOS Extension answers 4F00h
  std::vector<uint16_t> modes;     // mode list, in the BIOS's order
  uint16_t memoryBlocks = 32;      // video memory in 64 KB blocks
  uint16_t winSizeKB = 64;         // window size
  uint16_t winGranKB = 4;          // window granularity
  bool windowB = true;             // a second, readable window at A000h
  bool modeInfoFails = false;      // 4F01h answers failure and fills nothing
};

// The profile of this name, or nullptr.
const AdapterProfile* findAdapter(const std::string& name);
const std::vector<AdapterProfile>& adapterProfiles();
const AdapterProfile& defaultAdapter();

}  // namespace pc
