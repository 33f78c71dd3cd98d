// SPDX-License-Identifier: MIT
// The keys the screens react to, as the keyboard calls return them.
#pragma once

namespace zx {

// Characters from getch (an extended key gives 0 first, then its scan code).
constexpr int kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;

// Key words from bioskey(0): scan code x 256 + character.
constexpr int kEscKey = 0x011B;
constexpr int kF1Key = 0x3B00, kF2Key = 0x3C00, kF3Key = 0x3D00, kF4Key = 0x3E00,
              kF5Key = 0x3F00, kF6Key = 0x4000, kF7Key = 0x4100, kF8Key = 0x4200,
              kF9Key = 0x4300, kF10Key = 0x4400;

}  // namespace zx
