// SPDX-License-Identifier: MIT
#include "pcfixture.h"

#include <cstdio>
#include <stdexcept>

#include "program/driver.h"
#include "program/reset.h"
#include "params/params.h"
#include "platform/bios.h"
#include "display/modes.h"
#include "pc/keymap.h"

namespace zxtest {

// Gives each test its own machine, run by a host that scripts keys and logs sound. boot retires
// the old machine, builds the next from a private copy of the profile, makes it current and only
// then resets the program's state. The fonts are loaded on first use and shared by all machines; a
// load error is thrown.
const pc::RomFonts& romFonts() {
  static pc::RomFonts fonts = [] {
    pc::RomFonts f;
    std::string err = pc::loadRomFonts(pc::defaultFont16Path(), pc::defaultFont8Path(), f);
    if (!err.empty()) throw std::runtime_error(err);
    return f;
  }();
  return fonts;
}

void TestHost::setKeys(const std::vector<uint16_t>& words) {
  clearScript();
  for (uint16_t w : words) addKey(w);
}

void TestHost::addKey(uint16_t word, unsigned afterTests) { appendKey(word, afterTests); }

void TestHost::type(const std::string& text) {
  // The result is dereferenced unchecked, so text may hold only characters that have a key word.
  for (char c : text) addKey(*pc::asciiKeyWord(c));
}

size_t TestHost::keysLeft() const { return scriptKeysLeft(); }

void TestHost::delay(pc::Machine& m, unsigned ms) {
  if (onDelay) onDelay(ms);
  HeadlessHost::delay(m, ms);
}

void TestHost::speaker(pc::Machine&, unsigned hz) {
  events.push_back({nowMs(), hz ? "sound " + std::to_string(hz) : "nosound"});
}

int TestHost::beeps() const {
  int n = 0;
  for (auto& e : events) n += e.what == "beep";
  return n;
}

void PcTest::boot(const std::string& adapter, pc::MachineSettings settings) {
  const pc::AdapterProfile* profile = pc::findAdapter(adapter);
  if (!profile) throw std::runtime_error("no adapter " + adapter);
  boot(*profile, settings);
}

void PcTest::boot(const pc::AdapterProfile& profile, pc::MachineSettings settings) {
  // The current pointer is cleared before its machine is destroyed, and the machine goes before
  // profile_ is replaced, since it was built from that profile.
  pc::setCurrent(nullptr);
  machine_.reset();
  profile_ = std::make_unique<pc::AdapterProfile>(profile);
  machine_ = std::make_unique<pc::Machine>(*profile_, romFonts(), settings);
  machine_->setHost(&host);
  pc::setCurrent(machine_.get());
  zx::resetprogramstate();
  zx::fetchfont();  // as main does at start-up
}

void PcTest::TearDown() {
  pc::setCurrent(nullptr);
  machine_.reset();
}

}  // namespace zxtest
