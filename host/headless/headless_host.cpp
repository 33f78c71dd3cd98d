// SPDX-License-Identifier: MIT
#include "host/headless/headless_host.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "host/png.h"
#include "host/signals.h"
#include "pc/machine.h"
#include "pc/screen.h"

namespace host {

pc::RgbImage snapImage(pc::Machine& m) {
  pc::RgbImage img;
  pc::ScreenOptions opt;
  opt.cursorVisible = false;
  pc::renderScreen(m, opt, img);
  return img;
}

HeadlessHost::HeadlessHost(KeyScript script, FILE* log) : script_(std::move(script)), log_(log) {}

std::string HeadlessHost::checkSnapNames(const KeyScript& script) {
  std::set<std::string> seen;
  for (const KeyScript::Snap& s : script.snaps) {
    const std::string where = "key script line " + std::to_string(s.line) + ": <snap " + s.file + ">: ";
    if (isDescriptorPath(s.file)) continue;  // a stream the caller opened, written as it is
    if (!seen.insert(s.file).second) return where + "the script writes this file twice";
    struct stat st{};
    if (::lstat(s.file.c_str(), &st) == 0) return where + "the file exists (snaps never replace a file)";
  }
  return "";
}

void HeadlessHost::clearScript() {
  script_ = KeyScript{};
  next_ = 0;
  nextSnap_ = 0;
}

void HeadlessHost::appendKey(uint16_t word, unsigned poll) {
  if (poll) script_.polls.push_back({uint32_t(script_.keys.size()), poll});
  script_.keys.push_back(word);
}

void HeadlessHost::scriptEnded() { throw pc::Exit{3, "key script ended"}; }

// SIGTERM, SIGINT or SIGHUP: the run ends at the program's next call, as a
// quit from the menus, after whatever it was doing (a save) is complete.
void HeadlessHost::checkStop() {
  if (takeStopRequest()) throw pc::Exit{0, "", true};
}

void HeadlessHost::writeSnaps(pc::Machine& m) {
  while (nextSnap_ < script_.snaps.size() && script_.snaps[nextSnap_].beforeKey <= next_) {
    std::string err = writePngFile(script_.snaps[nextSnap_].file, snapImage(m)).error;
    if (!err.empty()) throw pc::Exit{2, err};
    ++nextSnap_;
  }
}

void HeadlessHost::deliver(pc::Machine& m) {
  m.keys().push(script_.keys[next_]);
  ++next_;
  pollClockStarted_ = false;
  pollsWaiting_ = 0;
}

void HeadlessHost::waitKey(pc::Machine& m) {
  checkStop();
  writeSnaps(m);
  if (next_ >= script_.keys.size()) scriptEnded();
  deliver(m);
}

void HeadlessHost::pollKeys(pc::Machine& m) {
  checkStop();
  if (!m.keys().empty()) return;
  ++pollsSinceTaken_;
  const unsigned poll = next_ < script_.keys.size() ? script_.pollOf(next_) : 0;
  if (poll > 0) {
    // The key comes at its test; until then the program is simply busy.
    if (pollsSinceTaken_ >= poll) {
      writeSnaps(m);
      deliver(m);
    }
    return;
  }
  // The next key waits for a read, or there is none: a program that keeps
  // testing for ten minutes of its clock (or endlessly without its clock
  // moving) waits for a key the script will never make visible.
  if (!pollClockStarted_ || now_ != lastPollMs_) {
    if (!pollClockStarted_) pollStartMs_ = now_;
    pollClockStarted_ = true;
    lastPollMs_ = now_;
    pollsWaiting_ = 0;
  }
  if (now_ - pollStartMs_ >= kPollTimeoutMs || ++pollsWaiting_ >= kPollLimit) scriptEnded();
}

void HeadlessHost::keyTaken(pc::Machine&) {
  pollsSinceTaken_ = 0;
  pollClockStarted_ = false;
  pollsWaiting_ = 0;
}

void HeadlessHost::delay(pc::Machine&, unsigned ms) {
  checkStop();
  now_ += ms;
}

void HeadlessHost::speaker(pc::Machine&, unsigned hz) {
  if (!log_) return;
  if (hz)
    std::fprintf(log_, "%llu sound %u\n", static_cast<unsigned long long>(now_), hz);
  else
    std::fprintf(log_, "%llu nosound\n", static_cast<unsigned long long>(now_));
}

void HeadlessHost::beep(pc::Machine&) {
  if (log_) std::fprintf(log_, "%llu beep\n", static_cast<unsigned long long>(now_));
}

}  // namespace host
