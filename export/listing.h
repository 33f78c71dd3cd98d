// SPDX-License-Identifier: MIT
// The parameter listing over a finished picture.
#pragma once

namespace zx {

void showparameters();

}  // namespace zx
