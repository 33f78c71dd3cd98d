// SPDX-License-Identifier: MIT
// A fresh virtual PC for each test, with a scripted keyboard and a virtual
// clock, and the program's process-wide state back at its start values.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cells.h"
#include "golden.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace zxtest {

// The ROM fonts, read once per test binary.
const pc::RomFonts& romFonts();

// What a test host saw: tones, beeps and the clock.
struct HostEvent {
  uint64_t ms;
  std::string what;  // "sound 220", "nosound", "beep"
};

// The headless back end with its key script fed by the test as it goes:
// keys go to blocking reads, a polled key becomes visible at its keyboard
// test, and a run that waits for a key the script will never give ends
// with pc::Exit{3}, all as in a headless run. Tones and beeps are kept.
class TestHost : public host::HeadlessHost {
 public:
  TestHost() : HeadlessHost({}, nullptr) {}

  // The keys still to come are these, for blocking reads.
  void setKeys(const std::vector<uint16_t>& words);
  // One more key, for a blocking read; with afterTests N it becomes
  // visible at the Nth keyboard test after the previous key was taken
  // (<poll N> of a key script).
  void addKey(uint16_t word, unsigned afterTests = 0);
  // Types ASCII text (each character as its key word).
  void type(const std::string& text);
  // Keys not yet delivered.
  size_t keysLeft() const;

  void setNowMs(uint64_t ms) { HeadlessHost::setNowMs(ms); }

  // Called at every pause of the program, before its clock moves on.
  std::function<void(unsigned ms)> onDelay;
  std::vector<HostEvent> events;
  int beeps() const;

  void delay(pc::Machine& m, unsigned ms) override;
  void speaker(pc::Machine&, unsigned hz) override;
  void beep(pc::Machine&) override { events.push_back({nowMs(), "beep"}); }
};

class PcTest : public ::testing::Test {
 protected:
  void SetUp() override { boot("svga"); }
  void TearDown() override;
  // A new machine with this adapter profile; program state as after the
  // start-up of main: every variable at its start value, except `font`,
  // which points at the ROM's 8 x 16 set as main's font request leaves it.
  void boot(const std::string& adapter, pc::MachineSettings settings = {});
  // The same with a profile made by the test (kept alive by the fixture).
  void boot(const pc::AdapterProfile& profile, pc::MachineSettings settings = {});

  pc::Machine& pc() { return *machine_; }
  TestHost host;

 private:
  std::unique_ptr<pc::AdapterProfile> profile_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace zxtest
