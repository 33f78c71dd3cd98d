// SPDX-License-Identifier: MIT
// The window's icon: a picture of the map, rendered when the program is
// built (desktop/make_icon.cpp).
#pragma once

namespace host {

constexpr int kWindowIconSize = 64;
extern const unsigned char kWindowIcon[kWindowIconSize * kWindowIconSize * 4];

}  // namespace host
