// SPDX-License-Identifier: MIT
// What a path can do at most: the step and its tests alone, every lane
// busy, nothing leaving the loop and nothing stored, on the calling thread.
// The benchmarks time these against the pictures' own rates, so a figure
// says how much of the machine's own limit the renderer reaches.
#pragma once
#include <cstdint>

#include "zorpinex/engine.h"

namespace zx::render {

// Runs the phase picture's step with its escape test and both capture
// tests for steps steps in the path's own registers, in as many groups of
// them as run fastest (eight, here: more orbits in flight hide more of
// each step's wait on the one before); returns the lane steps taken (and
// something the compiler cannot drop).
uint64_t boundphase(Path path, int64_t steps, uint64_t* sink);
// The same for the atlas's step: the map, its tangent, the turns and the
// escape test, in its fastest number of groups.
uint64_t boundatlas(Path path, int64_t steps, uint64_t* sink);

// The paths' own versions (path unavailable: not called).
uint64_t boundphasescalar(int64_t steps, uint64_t* sink);
uint64_t boundphasesse2(int64_t steps, uint64_t* sink);
uint64_t boundphaseavx2(int64_t steps, uint64_t* sink);
uint64_t boundphaseavx512(int64_t steps, uint64_t* sink);
uint64_t boundphasesimd128(int64_t steps, uint64_t* sink);
uint64_t boundatlasscalar(int64_t steps, uint64_t* sink);
uint64_t boundatlassse2(int64_t steps, uint64_t* sink);
uint64_t boundatlasavx2(int64_t steps, uint64_t* sink);
uint64_t boundatlasavx512(int64_t steps, uint64_t* sink);
uint64_t boundatlassimd128(int64_t steps, uint64_t* sink);

}  // namespace zx::render
