// SPDX-License-Identifier: MIT
// The return search of the atlas's orbits in vector lanes: for every orbit
// that did not escape, the first step within maxperiod at which it comes
// back to within kReturn of where its run ended, as decide's own search
// would find it (see periodsof in atlas.cpp), or -1 when it escapes first,
// or 0. One after another, an orbit's steps wait on each other; side by
// side in the lanes the search costs next to nothing beside the runs,
// where on its own it was most of the time of deciding a cell. Included
// by each vector source file with its own instruction set (internal
// linkage, as lanes.h).
#pragma once
#include <stdint.h>

#include "engine/atlaskernel.h"
#include "zorpinex/mapstep.h"

namespace zx::atlas {
namespace {

// One block of G * L orbits, n of them real: every lane takes up to
// maxperiod steps, and the block ends once each lane has found its answer.
// The answers are few steps apart, so a lane that is done early waits for
// the others rather than being refilled.
template <class T, int G>
void searchblock(int maxperiod, double* xs, double* ys, double* ins, double* hs, Orbit** to, int n) {
  using V = typename T::V;
  typedef long long I __attribute__((vector_size(sizeof(V))));
  typedef unsigned long long U __attribute__((vector_size(sizeof(V))));
  constexpr int L = T::L;
  constexpr int N = G * L;
  const V ESC = T::set1(kEscape), RETURN = T::set1(kReturn);
  const U magnitude = ~(U)T::set1(-0.0);
  const I none = (I)T::set1(0.0);
  // Idle lanes rest at (0, 0), a fixed point that is back at once.
  for (int i = n; i < N; ++i) xs[i] = ys[i] = ins[i] = hs[i] = 0;
  V X[G], Y[G], X0[G], Y0[G], IN[G], H[G];
  I Q[G], DONE[G];
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g) {
    X[g] = X0[g] = T::load(xs + g * L);
    Y[g] = Y0[g] = T::load(ys + g * L);
    IN[g] = T::load(ins + g * L);
    H[g] = T::load(hs + g * L);
    Q[g] = none;
    DONE[g] = none;
  }
  for (long long q = 1; q <= maxperiod; ++q) {
    I all = none - 1;
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
      const V s = mapstep<V, V>(X[g], Y[g], IN[g], H[g]);
      const I escaped = (I)(s > ESC);
      const I back = (I)((V)((U)(X[g] - X0[g]) & magnitude) <= RETURN) &
                     (I)((V)((U)(Y[g] - Y0[g]) & magnitude) <= RETURN);
      // An escape on the way is told before a return at the same step.
      const I now = (escaped | back) & ~DONE[g];
      Q[g] = (Q[g] & ~now) | (now & (escaped | q));  // -1 where it escaped
      DONE[g] |= now;
      all &= DONE[g];
    }
    long long lanes[L];
    __builtin_memcpy(lanes, &all, sizeof all);
    bool finished = true;
    for (int k = 0; k < L; ++k) finished = finished && lanes[k] != 0;
    if (finished) break;
  }
  alignas(64) long long qs[N];
#pragma GCC unroll 8
  for (int g = 0; g < G; ++g) __builtin_memcpy(qs + g * L, &Q[g], sizeof(I));
  for (int i = 0; i < n; ++i) {
    to[i]->period = int(qs[i]);
    to[i]->searched = true;
  }
}

// Every orbit of columns c0 to c1 - 1 that did not escape, laid out as
// atlaslanes hands them back.
template <class T, int G>
void periodlanes(const Plan& plan, int c0, int c1, Orbit* out) {
  constexpr int N = G * T::L;
  alignas(64) double xs[N], ys[N], ins[N], hs[N];
  Orbit* to[N];
  const size_t cells = size_t(c1 - c0) * size_t(plan.yres), starts = size_t(plan.starts);
  int n = 0;
  for (size_t cell = 0; cell < cells; ++cell) {
    const double h = planh(plan, c0 + int(cell / size_t(plan.yres)));
    const double p = planp(plan, plan.row0 + int(cell % size_t(plan.yres)));
    for (size_t k = 0; k < starts; ++k) {
      Orbit& o = out[cell * starts + k];
      if (o.escaped) continue;
      to[n] = &o;
      xs[n] = o.x;
      ys[n] = o.y;
      ins[n] = p;
      hs[n] = h / 2;
      if (++n == N) {
        searchblock<T, G>(plan.maxperiod, xs, ys, ins, hs, to, n);
        n = 0;
      }
    }
  }
  if (n > 0) searchblock<T, G>(plan.maxperiod, xs, ys, ins, hs, to, n);
}

}  // namespace
}  // namespace zx::atlas
