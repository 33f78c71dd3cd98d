// SPDX-License-Identifier: MIT
// The BIOS keyboard buffer: 16-bit key words, scan code x 256 + character.
#pragma once
#include <cstdint>
#include <deque>

namespace pc {

class KeyBuffer {
 public:
  // The BIOS buffer holds 15 words; a key typed into a full buffer is lost
  // (and beeps on a real PC). Returns false when the key was dropped.
  bool push(uint16_t word) {
    if (keys_.size() >= kCapacity) return false;
    keys_.push_back(word);
    return true;
  }
  bool empty() const { return keys_.empty(); }
  uint16_t peek() const { return keys_.front(); }
  uint16_t pop() {
    uint16_t w = keys_.front();
    keys_.pop_front();
    return w;
  }
  void clear() { keys_.clear(); }
  size_t size() const { return keys_.size(); }
  static constexpr size_t kCapacity = 15;

 private:
  std::deque<uint16_t> keys_;
};

}  // namespace pc
