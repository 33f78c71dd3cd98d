// SPDX-License-Identifier: MIT
// A virtual PC for fuzz targets: keys come from the fuzz input, time is
// virtual, and a run whose keys are used up ends with pc::Exit.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "program/driver.h"
#include "program/reset.h"
#include "params/params.h"
#include "platform/bios.h"
#include "display/modes.h"
#include "pc/adapter.h"
#include "pc/font.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace zxfuzz {

class KeyHost : public pc::Host {
 public:
  std::vector<uint16_t> keys;
  size_t next = 0;
  uint64_t now = 0;
  void waitKey(pc::Machine& m) override {
    if (next >= keys.size()) throw pc::Exit{3, "keys used up"};
    m.keys().push(keys[next++]);
  }
  void pollKeys(pc::Machine&) override {}
  void delay(pc::Machine&, unsigned ms) override { now += ms; }
  void speaker(pc::Machine&, unsigned) override {}
  void beep(pc::Machine&) override {}
  uint64_t nowMs() override { return now; }
};

// A fresh machine (blank ROM fonts: the glyphs do not matter here) with the
// program's state as start-up leaves it.
inline std::unique_ptr<pc::Machine> boot(KeyHost& host) {
  static const pc::RomFonts fonts{};
  pc::setCurrent(nullptr);
  auto m = std::make_unique<pc::Machine>(*pc::findAdapter("svga"), fonts);
  m->setHost(&host);
  pc::setCurrent(m.get());
  zx::resetprogramstate();
  zx::fetchfont();  // as main does at start-up
  return m;
}

}  // namespace zxfuzz
