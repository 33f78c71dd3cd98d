// SPDX-License-Identifier: MIT
// Random key scripts for long runs of the whole program.
//
// A guided script follows the program from screen to screen, so it knows
// which picture every save writes; between the keys that move on it mixes in
// keys that the screen at hand must refuse or ignore (bells, filtered keys).
// A chaos script knows nothing: any key anywhere, Esc storms, polled keys
// that stop pictures and cycling at random points. Both take a screenshot
// right before every Tab, so every saved file can be held against the screen
// it was saved from.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace soak {

// What the adapter profile makes of the mode menu.
struct AdapterFacts {
  bool modeMenu = true;   // false: no VESA, every picture is mode 13h
  std::string accepted;   // mode letters (a-e) the menu accepts
};

struct Plan {
  std::string script;
  long keys = 0;      // key tokens in the script
  int pictures = 0;   // guided: pictures drawn (complete or stopped)
  // Guided: the snap of each save that writes a file, in order (the k-th is
  // zorpin0k.gif). Chaos: the snap before every Tab, in order.
  std::vector<std::string> snaps;
  int fullSaves = 0;  // guided: saves made with all nine names taken
  bool switchG = false;  // the program's g switch is given
  // Chaos: marker snaps and the number of keys before each.
  std::vector<std::pair<std::string, long>> markers;
};

Plan guidedPlan(uint64_t seed, const AdapterFacts& facts, int passes);
// Snap names start with prefix; every 10 keys a marker snap tells how far a
// run got (a chaos run often quits long before its script ends).
Plan chaosPlan(uint64_t seed, int length, const std::string& prefix);

}  // namespace soak
