// SPDX-License-Identifier: MIT
// The title screen.
#pragma once

namespace zx {

void intro();

}  // namespace zx
