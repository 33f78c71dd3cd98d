// SPDX-License-Identifier: MIT
// The invariant-circle (F4) and target-set (F5) point dialogs.
#pragma once

namespace zx {

void invcirc();
void tset();

}  // namespace zx
