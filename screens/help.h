// SPDX-License-Identifier: MIT
// The help pages with the zone chart.
#pragma once

namespace zx {

void help();

}  // namespace zx
