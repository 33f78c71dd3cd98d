// SPDX-License-Identifier: MIT
// A band of the orbit diagram's columns, computed on several threads: the
// same band for every number of threads, since each column is one orbit
// followed on one thread.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "cli/orbitscolumn.h"

namespace zx::cli {

struct Segment {
  double h0, p0, h1, p1;
  int width;  // parameter values, both ends included
};

// The parameters of column i: exactly (h0, p0) and (h1, p1) at the ends.
void parametersat(const Segment& s, int i, double& h, double& p);

struct OrbitBand {
  int first = 0, count = 0;
  std::vector<double> h, p;               // per column
  std::vector<std::uint8_t> pixels;       // rows from the top, count wide
  std::vector<double> values;             // count x measure, when kept
  int escaped = 0;                        // orbits that escaped
  long long outside = 0;                  // kept points outside the value axis
};

// Fills band with columns first to first + count - 1. The calling thread
// computes too, and calls done(n) between its columns with the number of
// columns finished since the last call.
void computeband(const OrbitSetup& setup, const Segment& segment, bool keepvalues, int threads, int first,
                 int count, OrbitBand& band, const std::function<void(int)>& done);

}  // namespace zx::cli
