#include "host/headless/headless_host.h"

#include "host/png.h"
#include "pc/machine.h"
#include "pc/screen.h"

namespace host {

HeadlessHost::HeadlessHost(std::vector<ScriptToken> script, FILE* log)
    : script_(script.begin(), script.end()), log_(log) {}

pc::RgbImage snapImage(pc::Machine& m) {
  pc::RgbImage img;
  pc::ScreenOptions opt;
  opt.cursorVisible = false;
  pc::renderScreen(m, opt, img);
  return img;
}

void HeadlessHost::scriptEnded() { throw pc::Exit{3, "key script ended"}; }

void HeadlessHost::writeSnaps(pc::Machine& m) {
  while (!script_.empty() && script_.front().kind == ScriptToken::Kind::Snap) {
    std::string err = writePng(script_.front().file, snapImage(m));
    if (!err.empty()) throw pc::Exit{2, err};
    script_.pop_front();
  }
}

void HeadlessHost::deliver(pc::Machine& m) {
  m.keys().push(script_.front().word);
  script_.pop_front();
  pollClockStarted_ = false;
  pollsWaiting_ = 0;
}

void HeadlessHost::waitKey(pc::Machine& m) {
  writeSnaps(m);
  if (script_.empty()) scriptEnded();
  deliver(m);
}

void HeadlessHost::pollKeys(pc::Machine& m) {
  if (!m.keys().empty()) return;
  ++pollsSinceTaken_;
  size_t k = 0;
  while (k < script_.size() && script_[k].kind == ScriptToken::Kind::Snap) ++k;
  if (k < script_.size() && script_[k].poll > 0) {
    // The key comes at its test; until then the program is simply busy.
    if (pollsSinceTaken_ >= script_[k].poll) {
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

void HeadlessHost::delay(pc::Machine&, unsigned ms) { now_ += ms; }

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
