// SPDX-License-Identifier: MIT
// The headless back end: keys from a key script, virtual time (a delay
// advances the clock at once), tones and beeps recorded, screenshots on
// request. Deterministic: the same script gives the same run.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "host/headless/script.h"
#include "pc/host.h"
#include "pc/screen.h"

namespace host {

// The screen as a snap shows it: what the monitor shows, cursor hidden.
pc::RgbImage snapImage(pc::Machine& m);

class HeadlessHost : public pc::Host {
 public:
  // log may be null. Snap files are written relative to the current directory.
  HeadlessHost(KeyScript script, FILE* log);

  // Snaps never replace a file: every name the script writes must be free
  // before the run starts. Returns a one-line error, or an empty string.
  static std::string checkSnapNames(const KeyScript& script);

  void waitKey(pc::Machine& m) override;
  void pollKeys(pc::Machine& m) override;
  void delay(pc::Machine& m, unsigned ms) override;
  void speaker(pc::Machine& m, unsigned hz) override;
  void beep(pc::Machine& m) override;
  uint64_t nowMs() override { return now_; }
  void keyTaken(pc::Machine& m) override;

  // Ten minutes of keyboard tests with no key for them end the run.
  static constexpr uint64_t kPollTimeoutMs = 10 * 60 * 1000;
  // So do this many tests in a row without the clock moving.
  static constexpr uint64_t kPollLimit = 200000000;

 protected:
  // The tests' host feeds its keys through these: what is left of the
  // script dropped, a key (at the pollth keyboard test, or 0 for a read)
  // added after what is left, the keys not yet delivered.
  void clearScript();
  void appendKey(uint16_t word, unsigned poll);
  size_t scriptKeysLeft() const { return script_.keys.size() - next_; }
  void setNowMs(uint64_t ms) { now_ = ms; }

 private:
  void writeSnaps(pc::Machine& m);
  void deliver(pc::Machine& m);
  void checkStop();
  [[noreturn]] void scriptEnded();

  KeyScript script_;
  size_t next_ = 0;      // the next key
  size_t nextSnap_ = 0;  // the next snap
  FILE* log_;
  uint64_t now_ = 0;
  uint64_t pollsSinceTaken_ = 0;
  uint64_t pollsWaiting_ = 0;
  bool pollClockStarted_ = false;
  uint64_t pollStartMs_ = 0;
  uint64_t lastPollMs_ = 0;
};

}  // namespace host
