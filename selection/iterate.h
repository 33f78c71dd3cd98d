// SPDX-License-Identifier: MIT
// The orbit explorer (F2 on the selection screen).
#pragma once

namespace zx {

void iterate();

}  // namespace zx
