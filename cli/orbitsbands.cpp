// SPDX-License-Identifier: MIT
#include "cli/orbitsbands.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

namespace zx::cli {

// Turns column numbers into parameters and computes a run of neighbouring columns on several
// threads. computeband sizes the arrays first; its workers then draw column numbers from one
// atomic counter and run followorbit and columnpixels for each column drawn. A column's results go
// to places that belong to it alone, so the workers need no lock and it doesn't matter which of
// them took it. The calling thread is worker 0 and the only one to call done.
void parametersat(const Segment& s, int i, double& h, double& p) {
  // Taken as given, since h0 + (h1 - h0) * 1 can round to something other than h1.
  if (s.width > 1 && i == s.width - 1) {
    h = s.h1;
    p = s.p1;
    return;
  }
  const double t = s.width > 1 ? double(i) / double(s.width - 1) : 0.0;
  h = s.h0 + (s.h1 - s.h0) * t;
  p = s.p0 + (s.p1 - s.p0) * t;
}

void computeband(const OrbitSetup& setup, const Segment& segment, bool keepvalues, int threads, int first,
                 int count, OrbitBand& band, const std::function<void(int)>& done) {
  band.first = first;
  band.count = count;
  band.h.resize(std::size_t(count));
  band.p.resize(std::size_t(count));
  band.pixels.assign(std::size_t(count) * std::size_t(setup.bins), 0);
  if (keepvalues) band.values.resize(std::size_t(count) * std::size_t(setup.measure));
  for (int j = 0; j < count; ++j) parametersat(segment, first + j, band.h[std::size_t(j)], band.p[std::size_t(j)]);
  // char and not bool: a vector of bool packs neighbours into one word, which two workers could
  // then not write at once.
  std::vector<char> escaped(std::size_t(count), 0);
  std::vector<long long> outside(std::size_t(count), 0);

  const int workers = threads < count ? threads : count;
  // Each worker's bins, made here so that no worker allocates.
  std::vector<std::vector<std::uint32_t>> counts(std::size_t(workers > 0 ? workers : 1),
                                                 std::vector<std::uint32_t>(std::size_t(setup.bins)));
  std::atomic<int> next{0}, finished{0};
  auto work = [&](int w, bool lead) {
    int reported = 0;
    std::vector<std::uint32_t>& c = counts[std::size_t(w)];
    for (int j; (j = next.fetch_add(1)) < count;) {
      const std::size_t k = std::size_t(j);
      double* values = keepvalues ? &band.values[k * std::size_t(setup.measure)] : nullptr;
      const bool stayed = followorbit(setup, band.h[k], band.p[k], values, c);
      columnpixels(c, !stayed, setup.measure, &band.pixels[k], std::size_t(count));
      escaped[k] = !stayed;
      if (stayed) {
        long long in = 0;
        for (std::uint32_t n : c) in += n;
        // followorbit bins only values on the axis, so the rest were outside: 940 binned of 1000
        // kept leaves 60.
        outside[k] = setup.measure - in;
      }
      finished.fetch_add(1);
      if (lead) {
        const int now = finished.load();
        done(now - reported);
        reported = now;
      }
    }
    if (lead) {
      // The others' last columns, shown as they end.
      for (int now; (now = finished.load()) < count; reported = now) {
        done(now - reported);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      done(count - reported);
    }
  };

  std::vector<std::thread> pool;
  for (int w = 1; w < workers; ++w) {
    try {
      pool.emplace_back(work, w, false);
    } catch (const std::system_error&) {
      break;  // fewer threads, the same columns
    }
  }
  work(0, true);
  // The totals below read what the workers wrote, so the joins have to come first.
  for (auto& t : pool) t.join();

  band.escaped = 0;
  band.outside = 0;
  for (int j = 0; j < count; ++j) {
    band.escaped += escaped[std::size_t(j)];
    band.outside += outside[std::size_t(j)];
  }
}

}  // namespace zx::cli
