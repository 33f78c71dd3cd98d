// SPDX-License-Identifier: MIT
// What the window makes of the program's and the user's pace: the pointer
// hides when it has not moved for a while (and always in fullscreen); the
// program counts as busy (a picture rendering, colours cycling) while it
// tests the keyboard without waiting, and as idle as soon as it waits for a
// key, or when it has not tested the keyboard for a while. Pure: the times
// are given.
#pragma once
#include <algorithm>
#include <cstdint>

namespace host {

class IdleWatch {
 public:
  static constexpr uint64_t kPointerRestMs = 2000;
  static constexpr uint64_t kBusyLingerMs = 1000;
  static constexpr uint64_t kNever = UINT64_MAX;

  void pointerMoved(uint64_t now) { lastMotion_ = now; }
  void polled(uint64_t now) { lastPoll_ = now, polling_ = true; }
  void waiting() { polling_ = false; }

  bool pointerShown(uint64_t now, bool fullscreen) const {
    return !fullscreen && now < lastMotion_ + kPointerRestMs;
  }
  bool busy(uint64_t now) const { return polling_ && now < lastPoll_ + kBusyLingerMs; }
  // The screen saver may start: nothing to watch on the screen.
  bool screensaverAllowed(uint64_t now, bool fullscreen) const { return !fullscreen && !busy(now); }
  // When an answer above next changes by time alone (kNever: not by time).
  uint64_t nextChange(uint64_t now, bool fullscreen) const {
    uint64_t t = kNever;
    if (pointerShown(now, fullscreen)) t = lastMotion_ + kPointerRestMs;
    if (busy(now)) t = std::min(t, lastPoll_ + kBusyLingerMs);
    return t;
  }

 private:
  // The start counts as a motion: the pointer is there at first.
  uint64_t lastMotion_ = 0, lastPoll_ = 0;
  bool polling_ = false;
};

}  // namespace host
