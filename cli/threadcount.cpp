// SPDX-License-Identifier: MIT
#include "cli/threadcount.h"

#include <sched.h>

#include <thread>

namespace zx::cli {

// Takes a positive request as it is; otherwise counts the affinity mask's CPUs, then the
// hardware's, and settles for 1.
int threadcount(int asked) {
  if (asked > 0) return asked;
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const unsigned n = std::thread::hardware_concurrency();
  return n ? int(n) : 1;
}

}  // namespace zx::cli
