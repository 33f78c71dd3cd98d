// The help pages with the zone chart.
#pragma once

namespace zx {

extern const signed char graph[100][100];

void help();

}  // namespace zx
