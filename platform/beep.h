// SPDX-License-Identifier: MIT
// The sound of a key the screen does not take: two bells on the console.
#pragma once

namespace zx {

void beeptwice();

}  // namespace zx
