// SPDX-License-Identifier: MIT
// The pace of the screen as the window and the web page show it: how often
// a back end repaints, and the VGA's own frames, which blink the cursor and
// the blinking characters.
#pragma once
#include <algorithm>
#include <cstdint>

namespace host {

// About 60 repaints a second while the screen changes; a repaint takes at
// most about a fifth of the program's time, but they come at least 30 times
// a second.
constexpr uint64_t kFrameMs = 16;
constexpr uint64_t kSlowestFrameMs = 33;
// The time from one repaint to the next after one that took costMs.
constexpr uint64_t framePeriodMs(uint64_t costMs) {
  return std::clamp<uint64_t>(costMs * 5, kFrameMs, kSlowestFrameMs);
}

// The VGA shows 60 frames a second; the cursor turns on or off every 16 of
// them, the blinking characters every 32.
constexpr uint64_t kVgaFramesPerSecond = 60;
constexpr uint64_t kCursorFrames = 16, kBlinkFrames = 32;
constexpr uint64_t vgaFrameAt(uint64_t ms) { return ms * kVgaFramesPerSecond / 1000; }
constexpr bool cursorPhaseOn(uint64_t ms) { return (vgaFrameAt(ms) / kCursorFrames) % 2 == 0; }
constexpr bool blinkPhaseOn(uint64_t ms) { return (vgaFrameAt(ms) / kBlinkFrames) % 2 == 0; }
// The first millisecond after ms at which the cursor turns.
constexpr uint64_t nextCursorTurnMs(uint64_t ms) {
  const uint64_t frame = (vgaFrameAt(ms) / kCursorFrames + 1) * kCursorFrames;
  return (frame * 1000 + kVgaFramesPerSecond - 1) / kVgaFramesPerSecond;
}

}  // namespace host
