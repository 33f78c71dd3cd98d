// SPDX-License-Identifier: MIT
// The atlas's lane engine, shared by its vector paths: each lane carries
// one orbit of one cell, with that cell's h and p, so neighbouring cells
// go side by side. Included by each vector source file with its own
// instruction set, so all of it has internal linkage (see lanes.h).
//
// Every lane takes the plain loop's operations in the same order, and
// counts its turns from the same sign bits. The loop runs in bursts that
// end before the first lane reaches the end of its transient or of its
// run, when a lane may have escaped, or after kRescaleSteps steps; then
// scalar code rescales the tangent vectors (which may happen at any time,
// see atlasstep.h), hands over what ended and refills the lanes.
#pragma once
#include <stdint.h>

#include "engine/atlaskernel.h"
#include "engine/atlasperiods.h"
#include "engine/atlasstep.h"
#include "zorpinex/mapstep.h"

namespace zx::atlas {
namespace {

// canonical (atlasstep.h) for every lane at once, bit for bit the same:
// the larger component's exponent is read from its bits and the power of
// two that brings it to [1, 2) is built from bits too. Lanes whose vector
// is zero, infinite or NaN are multiplied by 1, which leaves them as they
// are; a vector below twice the smallest normal number is left to the
// scalar code, which is told by the result (true: some lane needs it).
template <class T, class V, class U>
inline bool canonicallanes(V& v1, V& v2, V& scale) {
  const U magnitude = ~(U() + (uint64_t(1) << 63)), magic = U() + (uint64_t(0x433) << 52);
  const V a1 = (V)((U)v1 & magnitude), a2 = (V)((U)v2 & magnitude);
  const V m = T::blend(T::cmpgt(a1, a2), a2, a1);
  const U biased = (U)m >> 52;
  // Normal lanes keep their exponent; the others take that of 1.
  const U normal = (U)((biased >= 2) & (biased <= 2046));
  const U b = (biased & normal) | ((U() + 1023) & ~normal);
  const V f = (V)((U() + 2046 - b) << 52);
  v1 = v1 * f;
  v2 = v2 * f;
  scale = scale + ((V)(magic | b) - (V)(magic | 1023));
  const U tiny = (U)((biased < 2) & ((U)m != 0));
  bool any = false;
  for (int k = 0; k < T::L; ++k) any = any || tiny[k] != 0;
  return any;
}

template <class T, int G>
void atlaslanes(const Plan& plan, int c0, int c1, Orbit* out) {
  using V = typename T::V;
  typedef unsigned long long U __attribute__((vector_size(sizeof(V))));
  constexpr int L = T::L;
  constexpr int N = G * L;

  alignas(64) double xs[N], ys[N], as[N], bs[N], scs[N], ins[N], hs[N], ss[N];
  alignas(64) uint64_t tus[N];  // turns, two's complement
  int64_t begin[N], event[N];
  bool measuring[N];
  Orbit* to[N];

  const int starts = plan.starts, yres = plan.yres;
  const int64_t transient = plan.transient, total = int64_t(plan.transient) + plan.measure;
  const int64_t idle = INT64_MAX / 2;
  int nextcol = c0, nextrow = 0, nextstart = 0;
  int running = 0;
  int64_t steps = 0, until = idle;

  // The transient's end: where the measuring starts from.
  auto measure = [&](int i) __attribute__((always_inline)) {
    canonical(as[i], bs[i], scs[i]);
    to[i]->xt = xs[i];
    to[i]->yt = ys[i];
    to[i]->v1t = as[i];
    to[i]->v2t = bs[i];
    scs[i] = 0;
    tus[i] = 0;
    measuring[i] = true;
    event[i] = begin[i] + total;
  };
  auto start = [&](int i) __attribute__((always_inline)) {
    if (nextcol < c1) {
      const Start& s = plan.start[nextstart];
      to[i] = out + (size_t(nextcol - c0) * size_t(yres) + size_t(nextrow)) * size_t(starts) + size_t(nextstart);
      xs[i] = s.x;
      ys[i] = s.y;
      as[i] = 1;
      bs[i] = 0;
      scs[i] = 0;
      tus[i] = 0;
      ins[i] = planp(plan, plan.row0 + nextrow);
      hs[i] = planh(plan, nextcol) / 2;
      begin[i] = steps;
      measuring[i] = false;
      event[i] = steps + transient;
      if (transient == 0) measure(i);
      until = event[i] < until ? event[i] : until;
      ++running;
      if (++nextstart == starts) {
        nextstart = 0;
        if (++nextrow == yres) {
          nextrow = 0;
          ++nextcol;
        }
      }
    } else {
      // Idle: (0, 0) is a fixed point and never escapes.
      to[i] = nullptr;
      xs[i] = ys[i] = 0;
      as[i] = 1;
      bs[i] = 0;
      scs[i] = 0;
      tus[i] = 0;
      ins[i] = hs[i] = 0;
      begin[i] = event[i] = idle;
    }
  };
  auto finish = [&](int i, bool escaped) __attribute__((always_inline)) {
    Orbit& o = *to[i];
    o.x = xs[i];
    o.y = ys[i];
    o.v1 = as[i];
    o.v2 = bs[i];
    canonical(as[i], bs[i], scs[i]);
    o.scale = scs[i];
    o.turns = double(int64_t(tus[i]));
    o.escaped = escaped;
    --running;
    start(i);
  };

  for (int i = 0; i < N; ++i) start(i);

  const V ESC = T::set1(kEscape), ONE = T::set1(1.0);
  using K = decltype(T::gtpos(V(), V()));
  V X[G], Y[G], A[G], B[G], SC[G], IN[G], H[G], S[G];
  K E[G];
  U TU[G];
  while (running > 0) {
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
      X[g] = T::load(xs + g * L);
      Y[g] = T::load(ys + g * L);
      A[g] = T::load(as + g * L);
      B[g] = T::load(bs + g * L);
      SC[g] = T::load(scs + g * L);
      __builtin_memcpy(&TU[g], tus + g * L, sizeof(U));
      IN[g] = T::load(ins + g * L);
      H[g] = T::load(hs + g * L);
    }
    const int64_t stop = steps + kRescaleSteps < until ? steps + kRescaleSteps : until;
    bool reported = false;
    do {
      ++steps;
#pragma GCC unroll 8
      for (int g = 0; g < G; ++g) {
        const V dxp = X[g] - ONE, dyp = Y[g] - ONE;
        S[g] = atlasmap(X[g], Y[g], A[g], B[g], IN[g], H[g]);
        const V dxn = X[g] - ONE, dyn = Y[g] - ONE;
        const U sp = (U)dyp, sn = (U)dyn, sc = (U)(dxp * dyn - dyp * dxn);
        // The sign bits of turnof: +1 for (+, -, +), -1 for (-, +, -).
        TU[g] = (TU[g] + ((sn & ~(sp | sc)) >> 63)) - ((sp & sc & ~sn) >> 63);
        E[g] = T::gtpos(S[g], ESC);
      }
      K any = E[0];
#pragma GCC unroll 8
      for (int g = 1; g < G; ++g) any = T::orv(any, E[g]);
      reported = T::mask(any) != 0;
    } while (!reported && steps < stop);

    // Every lane's tangent vector is rescaled at every exit, in the lanes.
    bool tiny = false;
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
      tiny = canonicallanes<T, V, U>(A[g], B[g], SC[g]) || tiny;
      T::store(xs + g * L, X[g]);
      T::store(ys + g * L, Y[g]);
      T::store(as + g * L, A[g]);
      T::store(bs + g * L, B[g]);
      T::store(scs + g * L, SC[g]);
      __builtin_memcpy(tus + g * L, &TU[g], sizeof(U));
      T::store(ss + g * L, S[g]);
    }
    if (tiny)
      for (int i = 0; i < N; ++i) canonical(as[i], bs[i], scs[i]);
    uint64_t escaped = 0;
    if (reported) {
#pragma GCC unroll 8
      for (int g = 0; g < G; ++g) escaped |= uint64_t(T::mask(E[g])) << (g * L);
    }
    const bool due = steps == until;
    for (int i = 0; i < N; ++i) {
      if (!to[i]) continue;
      if (((escaped >> i) & 1) && ss[i] > kEscape) {
        finish(i, true);
      } else if (due && steps == event[i]) {
        if (measuring[i])
          finish(i, false);
        else
          measure(i);
      }
    }
    // Lanes refilled above changed their parameters, and every lane's next
    // event may have moved.
    until = idle;
    for (int i = 0; i < N; ++i) until = event[i] < until ? event[i] : until;
  }
  periodlanes<T, G>(plan, c0, c1, out);
}

}  // namespace
}  // namespace zx::atlas
