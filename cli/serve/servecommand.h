// SPDX-License-Identifier: MIT
// `zorpinex serve`: the tile server on the command line; `zorpinex
// explore`: the same on a free port, with the explorer opened in a browser.
#pragma once

namespace zx::serve {

// argv[0] is "serve" or "explore". Returns 0 once stopped by SIGINT or
// SIGTERM, 1 when the server could not run, 2 bad input.
int servemain(int argc, char** argv, bool explore);

}  // namespace zx::serve
