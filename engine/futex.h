// SPDX-License-Identifier: MIT
// Sleeping on a word until it changes: Linux futexes, so that a wake-up
// reaches only the threads that wait on that very word; in a web page the
// browser's atomics wait and notify (and without threads nobody ever
// sleeps). Callers keep count of sleepers and skip the system call when
// nobody sleeps.
#pragma once
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>

#ifdef __EMSCRIPTEN__
#include <emscripten/threading.h>

#include <cmath>
#else
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zx::render {

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

// Returns at once if word is not value; may also return for no reason, so
// callers look at the word again.
inline void sleepwhile(std::atomic<int>& word, int value) {
#if defined(__EMSCRIPTEN__)
#ifdef __EMSCRIPTEN_PTHREADS__
  emscripten_futex_wait(reinterpret_cast<int*>(&word), uint32_t(value), INFINITY);
#else
  (void)word, (void)value;
#endif
#else
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
#endif
}

inline void wakeall(std::atomic<int>& word) {
#if defined(__EMSCRIPTEN__)
#ifdef __EMSCRIPTEN_PTHREADS__
  emscripten_futex_wake(reinterpret_cast<int*>(&word), INT_MAX);
#else
  (void)word;
#endif
#else
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
#endif
}

// A short wait on a core before sleeping, for a change that is expected
// within microseconds (a waking thread takes far longer).
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until word is not value: first on the core for up to patience,
// then asleep (counted in sleepers, so that whoever changes the word knows
// to wake the sleepers).
inline void awaitchange(std::atomic<int>& word, int value, std::chrono::microseconds patience,
                        std::atomic<int>& sleepers) {
  const auto until = std::chrono::steady_clock::now() + patience;
  for (int spins = 0; word.load(std::memory_order_acquire) == value; ++spins) {
    if ((spins & 63) != 63) {
      relax();
      continue;
    }
    if (std::chrono::steady_clock::now() < until) continue;
    sleepers.fetch_add(1);
    if (word.load() == value) sleepwhile(word, value);
    sleepers.fetch_sub(1);
  }
}

}  // namespace zx::render
