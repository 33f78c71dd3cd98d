// SPDX-License-Identifier: MIT
// The headless back end driving a virtual PC: keys at blocking reads,
// <poll N>, snaps, the tone log, and the end of the script.
#include "host/headless/headless_host.h"
#include "host/signals.h"

#include <csignal>
#include <cstdio>

#include "platform/conio.h"
#include "display/modes.h"
#include "display/planar.h"
#include "images.h"
#include "tests/support/pcfixture.h"
#include "tests/support/runbinary.h"

namespace {

class HeadlessTest : public zxtest::PcTest {
 protected:
  // The machine now runs on a headless host with this script.
  host::HeadlessHost& attach(const std::string& script, FILE* log = nullptr) {
    host::ScriptResult r = host::parseKeyScript(script);
    EXPECT_EQ(r.error, "");
    headless_ = std::make_unique<host::HeadlessHost>(std::move(r.script), log);
    pc().setHost(headless_.get());
    return *headless_;
  }
  void TearDown() override {
    pc().setHost(nullptr);
    PcTest::TearDown();
  }
  // Runs f and returns the Exit it ends with.
  template <class F>
  pc::Exit endOf(F f) {
    try {
      f();
    } catch (const pc::Exit& e) {
      return e;
    }
    ADD_FAILURE() << "the run did not end";
    return pc::Exit{-1, ""};
  }
  std::unique_ptr<host::HeadlessHost> headless_;
};

TEST_F(HeadlessTest, KeysGoToBlockingReadsAndTheEndOfTheScriptEndsTheRun) {
  attach("x<F1>");
  EXPECT_EQ(zx::kbhit(), 0);  // a plain key waits for a read
  EXPECT_EQ(zx::getch(), 'x');
  EXPECT_EQ(zx::bioskey(0), 0x3B00);
  const pc::Exit e = endOf([] { zx::getch(); });
  EXPECT_EQ(e.status, 3);
  EXPECT_EQ(e.message, "key script ended");
}

// A stop signal reaches the program once, at its next call, whatever kind
// of call it is; after that the script goes on until another signal.
TEST_F(HeadlessTest, AStopSignalIsHandedToTheProgramOnce) {
  attach("abc");
  host::catchStopSignals();
  host::releaseStopSignals();
  const struct {
    int sig;
    void (*call)();
  } cases[] = {
      {SIGTERM, [] { zx::getch(); }},
      {SIGINT, [] { zx::kbhit(); }},
      {SIGHUP, [] { zx::delay(10); }},
  };
  const char want[] = "abc";
  for (int k = 0; k < 3; ++k) {
    std::raise(cases[k].sig);
    const pc::Exit e = endOf(cases[k].call);
    EXPECT_EQ(e.status, 0) << cases[k].sig;
    EXPECT_TRUE(e.quitRequest) << cases[k].sig;
    EXPECT_EQ(e.message, "") << cases[k].sig;
    EXPECT_EQ(zx::getch(), want[k]) << cases[k].sig;
  }
}

TEST_F(HeadlessTest, PollMakesTheKeyVisibleAtTheNthTestAfterThePreviousKey) {
  attach("a<poll 4>b");
  for (int k = 0; k < 10; ++k) EXPECT_EQ(zx::kbhit(), 0);  // before 'a' is taken
  EXPECT_EQ(zx::getch(), 'a');
  int tests = 0;
  while (!zx::kbhit()) ++tests;
  EXPECT_EQ(tests, 3);  // visible at the fourth
  EXPECT_NE(zx::kbhit(), 0);
  EXPECT_EQ(zx::getch(), 'b');
}

TEST_F(HeadlessTest, AReadBeforeThePollCountTakesThePolledKey) {
  attach("<poll 100>z");
  EXPECT_EQ(zx::kbhit(), 0);
  EXPECT_EQ(zx::getch(), 'z');
}

TEST_F(HeadlessTest, TestingForTenMinutesWhileTheNextKeyWaitsForAReadEndsTheRun) {
  attach("q");
  unsigned long long frames = 0;
  const pc::Exit e = endOf([&] {
    for (;;) {
      if (zx::kbhit()) FAIL();
      zx::delay(50);
      ++frames;
    }
  });
  EXPECT_EQ(e.status, 3);
  EXPECT_EQ(e.message, "key script ended");
  EXPECT_EQ(frames, 10u * 60 * 1000 / 50);
}

TEST_F(HeadlessTest, APolledKeyIsWaitedForHoweverLongItTakes) {
  attach("<poll 20000>q");  // 20,000 frames of 50 ms: more than ten minutes
  int frames = 0;
  while (!zx::kbhit()) {
    zx::delay(50);
    ++frames;
  }
  EXPECT_EQ(frames, 19999);
  EXPECT_EQ(zx::getch(), 'q');
}

TEST_F(HeadlessTest, EndlessTestingWithoutTheClockMovingEndsTheRun) {
  attach("");
  const pc::Exit e = endOf([] {
    for (;;) (void)zx::kbhit();
  });
  EXPECT_EQ(e.status, 3);
}

TEST_F(HeadlessTest, ToneLogHasOneLinePerEventWithVirtualTime) {
  const std::string dir = zxtest::makeScratchDir();
  FILE* log = std::fopen((dir + "/tones.log").c_str(), "w");
  ASSERT_TRUE(log);
  attach("", log);
  zx::delay(1500);
  zx::sound(220);
  zx::delay(100);
  zx::sound(277);
  zx::delay(100);
  zx::nosound();
  zx::printout("\a");
  std::fclose(log);
  EXPECT_EQ(zxtest::readFile(dir + "/tones.log"),
            "1500 sound 220\n1600 sound 277\n1700 nosound\n1700 beep\n");
}

// The PNG's size and the colour of one pixel.
struct PngInfo {
  unsigned width = 0, height = 0;
  uint32_t at = 0;
};
PngInfo readPng(const std::string& path, unsigned x, unsigned y) {
  const zxtest::PngImage img = zxtest::readPng(path);
  PngInfo info;
  if (!img.ok) return info;
  info.width = unsigned(img.width);
  info.height = unsigned(img.height);
  info.at = img.rgb[size_t(y) * img.width + x];
  return info;
}

TEST_F(HeadlessTest, SnapsAreTakenWhenTheProgramNextWaits) {
  const std::string dir = zxtest::makeScratchDir();
  attach("a<snap " + dir + "/text.png><snap " + dir + "/twice.png>b<snap " + dir + "/m12.png>");
  zx::textattr(0x1E);
  zx::clrscr();
  EXPECT_EQ(zx::getch(), 'a');
  for (int k = 0; k < 5; ++k) (void)zx::kbhit();  // testing is not waiting
  EXPECT_FALSE(std::fopen((dir + "/text.png").c_str(), "r"));
  EXPECT_EQ(zx::getch(), 'b');
  PngInfo t = readPng(dir + "/text.png", 5, 5);
  EXPECT_EQ(t.width, 640u);
  EXPECT_EQ(t.height, 400u);
  EXPECT_EQ(t.at, 0x0000AAu);  // blue: DAC 42 is (42 * 255 + 31) / 63 = 170
  EXPECT_EQ(readPng(dir + "/twice.png", 0, 0).width, 640u);
  zx::setmode(0x12);
  zx::plot16(639, 479, 14);
  const pc::Exit e = endOf([] { zx::getch(); });  // the snap, then the end
  EXPECT_EQ(e.status, 3);
  PngInfo g = readPng(dir + "/m12.png", 639, 479);
  EXPECT_EQ(g.width, 640u);
  EXPECT_EQ(g.height, 480u);
  EXPECT_EQ(g.at, 0xFFFF55u);  // yellow
}

}  // namespace
