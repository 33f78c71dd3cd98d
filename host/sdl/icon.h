// SPDX-License-Identifier: MIT
// The window's icon: a picture of the map, rendered when the program is
// built (desktop/make_icon.cpp), in several sizes, each its own picture:
// the desktop takes the one nearest what it shows.
#pragma once

namespace host {

struct WindowIconImage {
  int size;                   // square, size x size pixels
  const unsigned char* rgba;  // rows top first
};

constexpr int kWindowIconCount = 6;
extern const WindowIconImage kWindowIcons[kWindowIconCount];

// The one SDL is given where it can take only one.
constexpr int kWindowIconSize = 64;

}  // namespace host
