// SPDX-License-Identifier: MIT
// The lane engine for the circle colouring (with or without the target
// set), where an orbit's first pass ends at a capture long before the orbit
// itself ends. Included by each vector source file with its own
// instruction set (internal linkage, as lanes.h).
//
// Every test is the plain loop's own, written in vector form with the same
// operations, so the lanes decide captures, escapes and the iteration limit
// exactly where they happen, without leaving the loop. A first-pass capture
// only notes its size and step in the lane and switches its circle test
// off. An orbit that has ended is held where it ended (its point, size and
// step kept by selecting the old values: letting it run on to infinity
// measured slower), and the loop is left only when a quarter of the lanes
// have ended; then scalar code colours them from what they kept and
// refills them.
#pragma once
#include <math.h>
#include <stdint.h>

#include "engine/lanes.h"

namespace zx::render {
namespace {

// T provides, beside lanes.h's operations: cmpgt(a, b) and cmpeq(a, b),
// exact and false where either is NaN, as lane masks; andm and andnot(a, b)
// (a and not b) of masks; blend(m, a, b), b where m is set and a elsewhere;
// frombits(bits), the mask of the low L bits.
template <class T, int G, bool TARGET>
void circlelanes(const Picture& pic, int c0, int c1, uint8_t* out) {
  using V = typename T::V;
  using K = decltype(T::gtpos(V(), V()));
  constexpr int L = T::L;
  constexpr int N = G * L;
  static_assert(N <= 64, "one bit per lane in a 64-bit mask");
  constexpr uint64_t lanebits = L == 64 ? ~uint64_t(0) : (uint64_t(1) << L) - 1;

  // Per lane: the point, its size, the first capture's size and step, the
  // step at which the orbit ended and the step of its iteration limit
  // (steps as doubles, exact far beyond any picture).
  alignas(64) double xs[N], ys[N], ss[N], caps[N], capn[N], endn[N], limn[N];
  int64_t begin[N];
  int col[N], row[N];
  uint64_t done = 0;  // the lanes whose orbit has ended (idle lanes too)
  uint64_t act = 0;   // the lanes whose first pass runs

  int nextcol = c0, nextrow = 0;
  int64_t steps = 0;
  int live = 0;  // lanes with an orbit, ended or not
  const int yres = pic.yres;
  const int64_t iterations = pic.iterations;
  const double deltax = pic.deltax, xcorner = pic.xcorner, deltay = pic.deltay, ycorner = pic.ycorner;
  const int row0 = pic.row0;

  auto start = [&](int i) __attribute__((always_inline)) {
    const uint64_t bit = uint64_t(1) << i;
    if (nextcol < c1) {
      col[i] = nextcol;
      row[i] = nextrow;
      xs[i] = double(nextcol) * deltax + xcorner;
      ys[i] = double(row0 + nextrow) * deltay + ycorner;
      ss[i] = caps[i] = capn[i] = endn[i] = 0;
      begin[i] = steps;
      limn[i] = double(steps + iterations);
      done &= ~bit;
      act |= bit;
      ++live;
      if (++nextrow == yres) {
        nextrow = 0;
        ++nextcol;
      }
    } else {
      // Idle: held at (0, 0), never counted as ending again.
      col[i] = -1;
      xs[i] = ys[i] = ss[i] = caps[i] = capn[i] = endn[i] = 0;
      limn[i] = -1;
      done |= bit;
      act &= ~bit;
    }
  };

  // The colour of lane i's ended orbit, as the plain loop gives it.
  auto colour = [&](int i) __attribute__((always_inline)) {
    const double x = xs[i], y = ys[i], size = ss[i];
    const int64_t n = int64_t(endn[i]) - begin[i];
    int c = 0;
    if (!((act >> i) & 1)) {
      // The first pass ended at a capture.
      const double at = caps[i];
      const int64_t m = int64_t(capn[i]) - begin[i];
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
  const V ESC = T::set1(kEscape), ONE = T::set1(1.0);
  const V ICX = T::set1(pic.icx), ICY = T::set1(pic.icy), ICR2 = T::set1(pic.icr2);
  const V TSX = T::set1(pic.tsx), TSY = T::set1(pic.tsy), TSR2 = T::set1(pic.tsr2);

  V X[G], Y[G], S[G], CAPS[G], CAPN[G], ENDN[G], LIMN[G];
  K DONE[G], ACT[G];
  while (live > 0) {
    bool circling[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      X[g] = T::load(xs + g * L);
      Y[g] = T::load(ys + g * L);
      CAPS[g] = T::load(caps + g * L);
      CAPN[g] = T::load(capn + g * L);
      ENDN[g] = T::load(endn + g * L);
      S[g] = T::load(ss + g * L);
      LIMN[g] = T::load(limn + g * L);
      DONE[g] = T::frombits(unsigned((done >> (g * L)) & lanebits));
      ACT[g] = T::frombits(unsigned((act >> (g * L)) & lanebits));
      // A group whose lanes have all ended their first pass leaves the
      // circle test out until the lanes are refilled.
      circling[g] = ((act >> (g * L)) & lanebits) != 0;
    }
    // Leave when a quarter of the lanes running now have ended.
    const int ended = __builtin_popcountll(done);
    const int running = N - ended;
    const int want = ended + (running < N / 4 ? running : N / 4 > 0 ? N / 4 : 1);
    V STEP = T::set1(double(steps));
    int count = ended;
    do {
      ++steps;
      STEP = T::add(STEP, ONE);
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) {
        V x = X[g], y = Y[g];
        const V s = mapstep(x, y, p, half);
        X[g] = T::blend(DONE[g], x, X[g]);
        Y[g] = T::blend(DONE[g], y, Y[g]);
        S[g] = T::blend(DONE[g], s, S[g]);
      }
      uint64_t bits = 0;
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) {
        const V x = X[g], y = Y[g], s = S[g];
        K end = T::orv(T::cmpgt(s, ESC), T::cmpeq(STEP, LIMN[g]));
        if (circling[g]) {
          const V inv1 = ICX - x, inv2 = ICY - y;
          const K cap = T::andnot(T::andm(ACT[g], T::cmpgt(ICR2, inv1 * inv1 + inv2 * inv2)), DONE[g]);
          CAPS[g] = T::blend(cap, CAPS[g], s);
          CAPN[g] = T::blend(cap, CAPN[g], STEP);
          ACT[g] = T::andnot(ACT[g], cap);
          if (!TARGET) end = T::orv(end, cap);
        }
        if (TARGET) {
          const V per1 = TSX - x, per2 = TSY - y;
          end = T::orv(end, T::cmpgt(TSR2, per1 * per1 + per2 * per2));
        }
        end = T::andnot(end, DONE[g]);
        ENDN[g] = T::blend(end, ENDN[g], STEP);
        DONE[g] = T::orv(DONE[g], end);
        bits |= uint64_t(T::mask(DONE[g])) << (g * L);
      }
      count = __builtin_popcountll(bits);
    } while (count < want);

    done = 0;
    act = 0;
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      T::store(xs + g * L, X[g]);
      T::store(ys + g * L, Y[g]);
      T::store(ss + g * L, S[g]);
      T::store(caps + g * L, CAPS[g]);
      T::store(capn + g * L, CAPN[g]);
      T::store(endn + g * L, ENDN[g]);
      done |= uint64_t(T::mask(DONE[g])) << (g * L);
      act |= uint64_t(T::mask(ACT[g])) << (g * L);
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
