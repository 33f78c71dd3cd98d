// SPDX-License-Identifier: MIT
// The colour rules and the lane engine shared by the plain loop and the
// vector paths. Each vector source file includes this with its own
// instruction set, so all of it has internal linkage: the AVX2 copy must
// never stand in for the baseline one at link time. For the same reason it
// uses no library templates or inline library functions, only built-ins and
// plain C calls; the one template it takes from outside, the map step, is
// instantiated only for the vector type of the file's own instruction set.
#pragma once
#include <math.h>
#include <stdint.h>

#include "engine/kernel.h"
#include "zorpinex/mapstep.h"

namespace zx::render {
namespace {

// floor(k * size) mod m, the floor taken as a whole number of any size:
// near a far corner one step already takes size past 2^31 / 16, so int
// arithmetic would wrap. size is never negative; a product that is not a
// finite number has no whole part and starts the band.
inline int band(double k, double size, int m) {
  const double v = k * size;
  if (v >= 0 && v < 4294967296.0) return int(uint32_t(v) % unsigned(m));
  if (v >= 0 && v < 9223372036854775808.0) return int(uint64_t(v) % unsigned(m));
  if (!(v >= 0 && v <= 1.7976931348623157e308)) return 0;
  return int(fmod(v, double(m)));  // at 2^63 and above a double is whole already
}

inline int capturecolour(double size) { return 10 + band(48, size, 246); }
inline int limitcolour(double size) { return 32 + band(16, size, 224); }
inline int targetcolour(double size) { return 156 + band(32, size, 100); }

// The lane engine. G groups of T::L lanes each carry one orbit per lane;
// the groups are independent, so their steps overlap and hide the long
// dependency chain of one step. Both passes run as one orbit: the second
// pass repeats the first pass's steps exactly, so the lane keeps going
// after a first-pass capture instead of starting again. A lane whose orbit
// has ended takes the next pixel of the run at once.
//
// The hot loop only asks whether any lane may have something to report
// (escape, a capture); what happened is then worked out per lane in scalar
// code with the same arithmetic, so the vector test may err towards
// reporting but never miss. A pass that has ended switches its capture
// test off for that lane by setting its threshold to -inf. Steps are
// counted once for all lanes: the loop runs in bursts that end before the
// first lane reaches the iteration limit.
//
// The adders are what the hot loop waits for, so its capture test is the
// squared distance written out around the origin: with s = x^2 + y^2,
// which the escape test needs anyway, (cx - x)^2 + (cy - y)^2 < r^2 is
// 2 cx x + 2 cy y + (r^2 - cx^2 - cy^2) > s, two additions where the plain
// test takes three. Its rounding differs from the plain test's, so the
// constant term carries a margin far above the rounding of either near
// the disc; the scalar code decides with the plain test.
struct Disc {
  double a = 0, b = 0, k = 0;  // a x + b y + k > s
};

// Whether the written-out test can stand in for the plain one: a disc of
// sane size near the picture's scale, where the margin covers rounding.
// Anything else is left to the plain loop.
inline bool discfits(double cx, double cy, double r2) {
  const double big = 1e6;
  return cx >= -big && cx <= big && cy >= -big && cy <= big && r2 >= 0 && r2 <= big;
}

inline Disc disc(double cx, double cy, double r2) {
  Disc d;
  d.a = 2 * cx;
  d.b = 2 * cy;
  const double ax = cx < 0 ? -cx : cx, ay = cy < 0 ? -cy : cy;
  const double r = sqrt(r2);
  // Every term of the test near the disc is at most about this.
  const double scale = (ax + r) * (ax + r) * 4 + (ay + r) * (ay + r) * 4 + r2 + 1;
  d.k = (r2 - cx * cx - cy * cy) + scale * 1e-12;
  // Nothing lies strictly inside a disc of radius 0.
  if (!(r2 > 0)) d.k = -__builtin_inf();
  return d;
}

// T provides the vector type V with L lanes (a vector of doubles the
// compiler's operators work on, for the map step) and: set1, load, store,
// add, mul, gtpos(a, b), a > b for b non-negative and a not NaN, which may
// also be true when either is NaN, as a lane mask (a vector, or a mask
// register where the processor has them), orv of two masks, and mask, the
// mask as bits.
template <class T, int G, bool CIRCLE, bool TARGET>
void lanes(const Picture& pic, int c0, int c1, uint8_t* out) {
  using V = typename T::V;
  using K = decltype(T::gtpos(V(), V()));
  constexpr int L = T::L;
  constexpr int N = G * L;
  static_assert(N <= 64, "one bit per lane in a 64-bit mask");
  const double inf = __builtin_inf();

  // c2 and t2: each lane's constant term of the two capture tests.
  alignas(64) double xs[N], ys[N], ss[N], c2[N], t2[N];
  const Disc circle = disc(pic.icx, pic.icy, pic.icr2);
  const Disc target = disc(pic.tsx, pic.tsy, pic.tsr2);
  int64_t begin[N];  // the step count when the lane's orbit started
  int col[N], row[N];
  int first[N];  // the first pass's colour, -1 while it runs

  int nextcol = c0, nextrow = 0;
  int running = 0;
  int64_t steps = 0;  // steps taken by every lane since the start
  const int yres = pic.yres;
  const int64_t iterations = pic.iterations;
  const int64_t idle = INT64_MAX / 2;  // 64 bits on every target, wasm32 too
  int64_t until = idle;  // the step at which the first lane reaches the limit

  // The picture's numbers as locals, since the colour stores below could
  // alias the picture as far as the compiler knows; start and report are
  // forced inline, where a call per orbit showed in the time of short
  // orbits.
  const double deltax = pic.deltax, xcorner = pic.xcorner, deltay = pic.deltay, ycorner = pic.ycorner;
  const int row0 = pic.row0;
  auto start = [&](int i) __attribute__((always_inline)) {
    if (nextcol < c1) {
      col[i] = nextcol;
      row[i] = nextrow;
      xs[i] = double(nextcol) * deltax + xcorner;
      ys[i] = double(row0 + nextrow) * deltay + ycorner;
      begin[i] = steps;
      until = steps + iterations < until ? steps + iterations : until;
      c2[i] = CIRCLE ? circle.k : -inf;
      t2[i] = TARGET ? target.k : -inf;
      first[i] = -1;
      ++running;
      if (++nextrow == yres) {
        nextrow = 0;
        ++nextcol;
      }
    } else {
      // Idle: the fixed point (0, 0) never escapes and nothing is
      // captured, so the lane never reports.
      col[i] = -1;
      xs[i] = ys[i] = 0;
      begin[i] = idle;
      c2[i] = t2[i] = -inf;
    }
  };

  // What lane i's orbit did at the step just taken.
  auto report = [&](int i) __attribute__((always_inline)) {
    const double x = xs[i], y = ys[i], size = ss[i];
    const int64_t n = steps - begin[i];
    const bool escaped = size > kEscape;
    const bool limit = n == iterations;
    if (first[i] < 0) {
      bool captured = false;
      if (CIRCLE) {
        const double inv1 = pic.icx - x, inv2 = pic.icy - y;
        captured = pic.icr2 > inv1 * inv1 + inv2 * inv2;
      }
      if (captured || escaped || limit) {
        int colour = 0;
        if (captured) colour = capturecolour(size);
        if (escaped) colour = int(n);
        if (limit) colour = limitcolour(size);
        if (col[i] == 0) colour = 0;
        first[i] = colour & 0xFF;
        c2[i] = -inf;
      }
    }
    int colour = first[i];
    bool done = colour >= 0;
    if (TARGET) {
      const double per1 = pic.tsx - x, per2 = pic.tsy - y;
      if (pic.tsr2 > per1 * per1 + per2 * per2) {
        colour = targetcolour(size);
        done = true;
      } else {
        done = escaped || limit;
      }
    }
    if (done) {
      out[size_t(col[i] - c0) * yres + row[i]] = uint8_t(colour);
      --running;
      start(i);
    }
  };

  for (int i = 0; i < N; ++i) start(i);

  const double p = pic.p, half = pic.half;
  const V ESC = T::set1(kEscape);
  const V CA = T::set1(circle.a), CB = T::set1(circle.b);
  const V TA = T::set1(target.a), TB = T::set1(target.b);

  V X[G], Y[G], S[G];
  K E[G];
  while (running > 0) {
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      X[g] = T::load(xs + g * L);
      Y[g] = T::load(ys + g * L);
    }
    // With the target set on, an orbit spends most of its life after its
    // first pass has ended, when its circle test can only say no: a group
    // whose lanes have all switched it off leaves it out until the next
    // report, which is the only place a lane's test can change.
    bool circling[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      circling[g] = CIRCLE;
      if (CIRCLE && TARGET) {
        circling[g] = false;
        for (int i = g * L; i < (g + 1) * L; ++i) circling[g] = circling[g] || c2[i] != -inf;
      }
    }
    bool reported = false;
    do {
      ++steps;
      // All groups' steps first, then all their tests: the steps carry the
      // long dependency chains, and with the tests out of the way the
      // processor's window holds every group's chain at once.
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) S[g] = mapstep(X[g], Y[g], p, half);
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) {
        const V c = X[g], d = Y[g], s = S[g];
        K e = T::gtpos(s, ESC);
        if (CIRCLE && circling[g]) {
          const V t = T::add(T::add(T::mul(CA, c), T::mul(CB, d)), T::load(c2 + g * L));
          e = T::orv(e, T::gtpos(t, s));
        }
        if (TARGET) {
          const V t = T::add(T::add(T::mul(TA, c), T::mul(TB, d)), T::load(t2 + g * L));
          e = T::orv(e, T::gtpos(t, s));
        }
        E[g] = e;
      }
      K any = E[0];
#pragma GCC unroll 16
      for (int g = 1; g < G; ++g) any = T::orv(any, E[g]);
      reported = T::mask(any) != 0;
    } while (!reported && steps < until);

    // Hand the lanes' state to the scalar code, which reports whatever
    // happened and refills the lanes that are done.
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      T::store(xs + g * L, X[g]);
      T::store(ys + g * L, Y[g]);
      T::store(ss + g * L, S[g]);
    }
    // Which lanes report, one bit each, without a branch per lane.
    uint64_t which = 0;
    if (reported) {
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) which |= uint64_t(T::mask(E[g])) << (g * L);
    }
    const bool limit = steps == until;
    if (limit) {
      for (int i = 0; i < N; ++i) which |= uint64_t(steps - begin[i] == iterations) << i;
      until = idle;
    }
    while (which) {
      report(__builtin_ctzll(which));
      which &= which - 1;
    }
    if (limit) {
      for (int i = 0; i < N; ++i) until = begin[i] + iterations < until ? begin[i] + iterations : until;
    }
  }
}

// The four combinations of capture tests, chosen once per run of columns.
// Where the instruction set selects lanes in one instruction (T::kHold),
// the circle colouring of short orbits goes to the lanes of circlelanes.h,
// which hold ended orbits instead of leaving the loop for each: their
// steps cost more, which pays where orbits end often. Measured on one
// AVX-512 thread, the example picture with both attractors: a quarter
// faster at 128 iterations, even at 256, twice as slow at 2048. With
// SSE2's three instructions a selection costs more than it ever saves.
constexpr int kHoldIterations = 256;
template <class T, int G>
void circlelanesfor(const Picture& pic, int c0, int c1, uint8_t* out);

template <class T, int G>
void lanesfor(const Picture& pic, int c0, int c1, uint8_t* out) {
  if (pic.circle && T::kHold && pic.iterations <= kHoldIterations) {
    circlelanesfor<T, G>(pic, c0, c1, out);
    return;
  }
  if ((pic.circle && !discfits(pic.icx, pic.icy, pic.icr2)) ||
      (pic.target && !discfits(pic.tsx, pic.tsy, pic.tsr2))) {
    columnsscalar(pic, c0, c1, out);
    return;
  }
  if (pic.circle) {
    if (pic.target)
      lanes<T, G, true, true>(pic, c0, c1, out);
    else
      lanes<T, G, true, false>(pic, c0, c1, out);
  } else {
    if (pic.target)
      lanes<T, G, false, true>(pic, c0, c1, out);
    else
      lanes<T, G, false, false>(pic, c0, c1, out);
  }
}

}  // namespace
}  // namespace zx::render
