// SPDX-License-Identifier: MIT
// The program's whole state back to how it starts: the parameters, the
// display's and the save's, as a fresh process has them.
#pragma once

namespace zx {

void resetprogramstate();

}  // namespace zx
