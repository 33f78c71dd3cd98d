// SPDX-License-Identifier: MIT
// The lane engine for the circle colouring (with or without the target
// set), where an orbit's first pass ends at a capture long before the orbit
// itself ends. Included by each vector source file with its own
// instruction set (internal linkage, as lanes.h).
//
// Every test is the plain loop's own, written in vector form with the same
// operations, so the lanes decide captures, escapes and the iteration limit
// exactly where they happen, without leaving the loop. A first-pass capture
// only notes its size and step and switches the lane's circle test off. An
// orbit that has ended is held where it ended (its last two additions keep
// the old point), and the loop is left only when a quarter of the lanes
// have ended; then scalar code colours them from what they kept and
// refills them.
#pragma once
#include <math.h>
#include <stdint.h>

#include "engine/lanes.h"

namespace zx::render {
namespace {

// T provides, beside lanes.h's operations: cmpgt(a, b), exact, and
// cmpngt(a, b) and cmpne(a, b), the exact negations of a > b and a == b
// (true where either is NaN), as lane masks; andm and andnot(a, b) (a and
// not b) of masks; blend(m, a, b), b where m is set and a elsewhere;
// addwhere(m, a, b), a + b where m is set and b elsewhere (one masked add
// where the processor has them); storeif(p, m, v), v stored where m is set;
// frombits(bits), the mask of the low L bits.

// The map step of zorpinex/mapstep.h with the same operations in the same
// order, except that lanes not in run keep their point: the two last
// additions leave it as it was. A held lane's size, computed again from the
// point it kept, is the size it ended with.
template <class T, class V, class K>
inline V heldstep(V& px, V& py, double inner, double half, K run) {
  const V xy = px * py;
  const V u = px - xy;
  const V w = (-py) + xy;
  const V a = inner * u + px;
  const V b = inner * w + py;
  const V ab = a * b;
  const V c = T::addwhere(run, ((a - ab) + u) * half, px);
  const V d = T::addwhere(run, (((-b) + ab) + w) * half, py);
  px = c;
  py = d;
  return c * c + d * d;
}

// The lanes carry only what the step needs: the point, the steps taken (as
// doubles, exact far beyond any picture) and the circle's squared radius,
// -inf once the first pass has been captured. Whether a lane has ended is
// not kept either: a held lane's point, size and count are those it ended
// with, so its tests give the same answer at every step after its end, and
// the mask of running lanes is simply the tests' answer. The first capture's
// size and step go to memory, on the rare steps that have one.
template <class T, int G, bool TARGET>
void circlelanes(const Picture& pic, int c0, int c1, uint8_t* out) {
  using V = typename T::V;
  using K = decltype(T::gtpos(V(), V()));
  constexpr int L = T::L;
  constexpr int N = G * L;
  static_assert(N <= 64, "one bit per lane in a 64-bit mask");
  constexpr uint64_t lanebits = L == 64 ? ~uint64_t(0) : (uint64_t(1) << L) - 1;
  const double inf = __builtin_inf();

  // Per lane: the point, the steps taken, the circle's squared radius, and
  // the first capture's size and step (-1 while the first pass runs).
  alignas(64) double xs[N], ys[N], ns[N], r2[N], caps[N], capn[N];
  int col[N], row[N];
  uint64_t done = 0;  // the lanes whose orbit has ended (idle lanes too)

  int nextcol = c0, nextrow = 0;
  int live = 0;  // lanes with an orbit, ended or not
  const int yres = pic.yres;
  const int64_t iterations = pic.iterations;
  const double limit = double(iterations);
  const double deltax = pic.deltax, xcorner = pic.xcorner, deltay = pic.deltay, ycorner = pic.ycorner;
  const int row0 = pic.row0;

  auto start = [&](int i) __attribute__((always_inline)) {
    const uint64_t bit = uint64_t(1) << i;
    caps[i] = 0;
    capn[i] = -1;
    if (nextcol < c1) {
      col[i] = nextcol;
      row[i] = nextrow;
      xs[i] = double(nextcol) * deltax + xcorner;
      ys[i] = double(row0 + nextrow) * deltay + ycorner;
      ns[i] = 0;
      r2[i] = pic.icr2;
      done &= ~bit;
      ++live;
      if (++nextrow == yres) {
        nextrow = 0;
        ++nextcol;
      }
    } else {
      // Idle: held at (0, 0) at the iteration limit, so its limit test
      // keeps it ended; never counted as ending again.
      col[i] = -1;
      xs[i] = ys[i] = 0;
      ns[i] = limit;
      r2[i] = -inf;
      done |= bit;
    }
  };

  // The colour of lane i's ended orbit, as the plain loop gives it. The
  // size is worked out again from the point with the lanes' operations.
  auto colour = [&](int i) __attribute__((always_inline)) {
    const double x = xs[i], y = ys[i], size = x * x + y * y;
    const int64_t n = int64_t(ns[i]);
    int c = 0;
    bool captured = capn[i] >= 0;
    double at = caps[i];
    int64_t m = int64_t(capn[i]);
    if (!TARGET) {
      // Without the target set a capture ends the orbit where it is.
      const double inv1 = pic.icx - x, inv2 = pic.icy - y;
      captured = pic.icr2 > inv1 * inv1 + inv2 * inv2;
      at = size;
      m = n;
    }
    if (captured) {
      c = capturecolour(at);
      if (at > kEscape) c = int(m);
      if (m == iterations) c = limitcolour(at);
    } else {
      if (size > kEscape) c = int(n);
      if (n == iterations) c = limitcolour(size);
    }
    if (col[i] == 0) c = 0;
    if (TARGET) {
      const double per1 = pic.tsx - x, per2 = pic.tsy - y;
      if (pic.tsr2 > per1 * per1 + per2 * per2) c = targetcolour(size);
    }
    return uint8_t(c & 0xFF);
  };

  for (int i = 0; i < N; ++i) start(i);

  const double p = pic.p, half = pic.half;
  const V ESC = T::set1(kEscape), ONE = T::set1(1.0), LIMIT = T::set1(limit), OFF = T::set1(-inf);
  const V ICX = T::set1(pic.icx), ICY = T::set1(pic.icy);
  const V TSX = T::set1(pic.tsx), TSY = T::set1(pic.tsy), TSR2 = T::set1(pic.tsr2);

  V X[G], Y[G], NS[G], R2[G];
  K RUN[G];  // the lanes whose orbit runs: the tests' answers turned round
  while (live > 0) {
    bool circling[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      X[g] = T::load(xs + g * L);
      Y[g] = T::load(ys + g * L);
      NS[g] = T::load(ns + g * L);
      R2[g] = T::load(r2 + g * L);
      RUN[g] = T::frombits(unsigned((~done >> (g * L)) & lanebits));
      // A group whose lanes have all ended their first pass leaves the
      // circle test out until the lanes are refilled.
      circling[g] = !TARGET || T::mask(T::cmpgt(R2[g], OFF)) != 0;
    }
    // Leave when a quarter of the lanes running now have ended.
    const int ended = __builtin_popcountll(done);
    const int running = N - ended;
    const int want = ended + (running < N / 4 ? running : N / 4 > 0 ? N / 4 : 1);
    const int keep = N - want;  // the running lanes at which to leave
    int count = running;
    do {
      V S[G];
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) {
        S[g] = heldstep<T>(X[g], Y[g], p, half, RUN[g]);
        NS[g] = T::addwhere(RUN[g], ONE, NS[g]);
      }
      uint64_t bits = 0;
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) {
        const V x = X[g], y = Y[g], s = S[g];
        // The tests are asked whether the orbit goes on (not above, not
        // equal: exact, and true for NaN as the plain loop's own tests), so
        // that the answer is the mask the next step's additions take.
        K run = T::andm(T::cmpngt(s, ESC), T::cmpne(NS[g], LIMIT));
        if (circling[g]) {
          const V inv1 = ICX - x, inv2 = ICY - y;
          const K cap = T::cmpgt(R2[g], inv1 * inv1 + inv2 * inv2);
          if (TARGET) {
            // A first capture: note it and switch the lane's test off.
            // Without a branch: which steps capture cannot be foreseen.
            T::storeif(caps + g * L, cap, s);
            T::storeif(capn + g * L, cap, NS[g]);
            R2[g] = T::blend(cap, R2[g], OFF);
          } else {
            run = T::andnot(run, cap);
          }
        }
        if (TARGET) {
          const V per1 = TSX - x, per2 = TSY - y;
          run = T::andm(run, T::cmpngt(TSR2, per1 * per1 + per2 * per2));
        }
        RUN[g] = run;
        bits |= uint64_t(T::mask(run)) << (g * L);
      }
      count = __builtin_popcountll(bits);
    } while (count > keep);

    done = 0;
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      T::store(xs + g * L, X[g]);
      T::store(ys + g * L, Y[g]);
      T::store(ns + g * L, NS[g]);
      T::store(r2 + g * L, R2[g]);
      done |= uint64_t(uint64_t(T::mask(RUN[g])) ^ lanebits) << (g * L);
    }
    for (uint64_t which = done; which; which &= which - 1) {
      const int i = __builtin_ctzll(which);
      if (col[i] < 0) continue;
      out[size_t(col[i] - c0) * yres + row[i]] = colour(i);
      --live;
      start(i);
    }
  }
}

template <class T, int G>
void circlelanesfor(const Picture& pic, int c0, int c1, uint8_t* out) {
  if (pic.target)
    circlelanes<T, G, true>(pic, c0, c1, out);
  else
    circlelanes<T, G, false>(pic, c0, c1, out);
}

}  // namespace
}  // namespace zx::render
