// SPDX-License-Identifier: MIT
// The parameter form.
#pragma once

namespace zx {

void inputscreen();

}  // namespace zx
