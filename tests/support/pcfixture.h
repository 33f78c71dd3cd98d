// A fresh virtual PC for each test, with a scripted keyboard and a virtual
// clock, and the program's process-wide state back at its start values.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"

namespace zxtest {

// The ROM fonts, read once per test binary.
const pc::RomFonts& romFonts();

// What a test host saw: tones, beeps and the clock.
struct HostEvent {
  uint64_t ms;
  std::string what;  // "sound 220", "nosound", "beep"
};

class TestHost : public pc::Host {
 public:
  // Keys handed to blocking reads, in order; when none are left the run ends
  // with pc::Exit{3}.
  std::deque<uint16_t> keys;
  // Keys that become visible to kbhit after the given number of tests.
  struct Polled {
    unsigned afterTests;
    uint16_t word;
  };
  std::deque<Polled> polled;
  std::vector<HostEvent> events;
  uint64_t now = 0;
  unsigned testsSinceTaken = 0;
  // A program that keeps testing the keyboard this long with nothing left
  // to show it ends with pc::Exit{3}, as a headless run does.
  static constexpr uint64_t kPollTimeoutMs = 10 * 60 * 1000;
  uint64_t pollStart = 0;
  bool polling = false;

  void waitKey(pc::Machine& m) override;
  void pollKeys(pc::Machine& m) override;
  void delay(pc::Machine&, unsigned ms) override { now += ms; }
  void speaker(pc::Machine&, unsigned hz) override;
  void beep(pc::Machine&) override { events.push_back({now, "beep"}); }
  uint64_t nowMs() override { return now; }
  void keyTaken(pc::Machine&) override {
    testsSinceTaken = 0;
    polling = false;
  }

  int beeps() const;
  // Types ASCII text (each character as its key word).
  void type(const std::string& text);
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

// The screen as a monitor shows it (cursor hidden), written as PNG like a
// headless snap; throws on failure.
void writeSnap(pc::Machine& m, const std::string& path);

// Text of row (from 1) of the text screen, columns from..to (from 1).
std::string textAt(pc::Machine& m, int col, int row, int len);

}  // namespace zxtest
