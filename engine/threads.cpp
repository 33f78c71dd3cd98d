/*
 * Keeps one process-wide thread count: zero or less asks the hardware, falling back to 1.
 */
#include "engine/threads.h"

#include <thread>

namespace zx {

namespace {
int g_threads = 0;
}

void setrenderthreads(int n) { g_threads = n < 0 ? 0 : n; }

int renderthreads() {
  if (g_threads > 0) return g_threads;
  const unsigned n = std::thread::hardware_concurrency();
  return n ? int(n) : 1;
}

}  // namespace zx
