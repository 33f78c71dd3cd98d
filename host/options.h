// SPDX-License-Identifier: MIT
// Host options: taken out of the command line before the program sees it.
#pragma once
#include <string>
#include <vector>

#include "host/common/layout.h"

namespace host {

struct HostOptions {
  bool headless = false;
  std::string keysFile;   // headless key script
  std::string logFile;    // headless tone log
  std::string adapter = "svga";
  bool noFpu = false;
  int consoleColor = 0x07;
  std::string font16, font8;  // PSF files of the video ROM
  int threads = 0;            // renderer threads, 0 = all cores
  bool fullscreen = false;
  ScaleMode scale = ScaleMode::Sharp;  // how the window scales the screen
  int volume = 100;                    // of the speaker, 0 to 100
  bool mute = false;
  std::string screenshotDir = ".";  // F12 writes here
  bool screenshotAspect = false;     // F12 writes the 4:3 resampled picture
  bool help = false, version = false, listAdapters = false;
  std::vector<std::string> programArgs;  // argv[0] and what the program sees
};

struct ParseResult {
  HostOptions options;
  std::string error;  // one line, empty on success
};

// Arguments that start with "--" are host options; everything else (and
// everything after a lone "--") is left for the program.
ParseResult parseHostOptions(int argc, char** argv);
std::string usageText();

}  // namespace host
