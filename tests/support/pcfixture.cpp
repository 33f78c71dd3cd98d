#include "pcfixture.h"

#include <cstdio>
#include <stdexcept>

#include "program/driver.h"
#include "params/params.h"
#include "platform/bios.h"
#include "display/modes.h"
#include "host/png.h"
#include "pc/keymap.h"
#include "pc/screen.h"

namespace zxtest {

const pc::RomFonts& romFonts() {
  static pc::RomFonts fonts = [] {
    pc::RomFonts f;
    std::string err = pc::loadRomFonts(pc::defaultFont16Path(), pc::defaultFont8Path(), f);
    if (!err.empty()) throw std::runtime_error(err);
    return f;
  }();
  return fonts;
}

void TestHost::waitKey(pc::Machine& m) {
  if (keys.empty()) throw pc::Exit{3, "key script ended"};
  m.keys().push(keys.front());
  keys.pop_front();
}

void TestHost::pollKeys(pc::Machine& m) {
  if (!m.keys().empty()) return;
  ++testsSinceTaken;
  if (!polled.empty()) {
    if (testsSinceTaken >= polled.front().afterTests) {
      m.keys().push(polled.front().word);
      polled.pop_front();
    }
    return;
  }
  if (!polling) {
    polling = true;
    pollStart = now;
  }
  // Also endless testing without the clock moving: the program hangs.
  if (now - pollStart >= kPollTimeoutMs || testsSinceTaken >= 200000000u)
    throw pc::Exit{3, "key script ended"};
}

void TestHost::speaker(pc::Machine&, unsigned hz) {
  events.push_back({now, hz ? "sound " + std::to_string(hz) : "nosound"});
}

int TestHost::beeps() const {
  int n = 0;
  for (auto& e : events) n += e.what == "beep";
  return n;
}

void TestHost::type(const std::string& text) {
  for (char c : text) keys.push_back(*pc::asciiKeyWord(c));
}

void PcTest::boot(const std::string& adapter, pc::MachineSettings settings) {
  const pc::AdapterProfile* profile = pc::findAdapter(adapter);
  if (!profile) throw std::runtime_error("no adapter " + adapter);
  boot(*profile, settings);
}

void PcTest::boot(const pc::AdapterProfile& profile, pc::MachineSettings settings) {
  pc::setCurrent(nullptr);
  machine_.reset();
  profile_ = std::make_unique<pc::AdapterProfile>(profile);
  machine_ = std::make_unique<pc::Machine>(*profile_, romFonts(), settings);
  machine_->setHost(&host);
  pc::setCurrent(machine_.get());
  zx::resetprogramstate();
  zx::fetchfont();  // as main does at start-up
}

void writeSnap(pc::Machine& m, const std::string& path) {
  pc::RgbImage img;
  pc::ScreenOptions opt;
  opt.cursorVisible = false;
  pc::renderScreen(m, opt, img);
  std::string err = host::writePng(path, img);
  if (!err.empty()) throw std::runtime_error(err);
}

void PcTest::TearDown() {
  pc::setCurrent(nullptr);
  machine_.reset();
}

std::string textAt(pc::Machine& m, int col, int row, int len) {
  std::string s;
  for (int i = 0; i < len; ++i) s += char(m.textChar(col - 1 + i, row - 1));
  return s;
}

}  // namespace zxtest
