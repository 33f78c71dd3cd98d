// SPDX-License-Identifier: MIT
// The bound loops in vector form, included by each vector source file with
// its own instruction set (internal linkage, as lanes.h).
#pragma once
#include <stdint.h>

#include "engine/atlasstep.h"
#include "engine/lanes.h"
#include "zorpinex/mapstep.h"

namespace zx::render {
namespace {

// Orbits that stay bounded for ever: points of the default example's
// invariant circle, whose lanes differ by a little.
template <class T, int G>
uint64_t phasebound(int64_t steps, uint64_t* sink) {
  using V = typename T::V;
  using K = decltype(T::gtpos(V(), V()));
  constexpr int L = T::L;
  alignas(64) double xs[G * L], ys[G * L];
  for (int i = 0; i < G * L; ++i) {
    xs[i] = 1.470269 + 1e-6 * i;
    ys[i] = 0.549898;
  }
  const Disc circle = disc(1.470269, 0.549898, 0.206155 * 0.206155);
  const Disc target = disc(1.81179, 2.242316, 0.206155 * 0.206155);
  const V ESC = T::set1(kEscape), CA = T::set1(circle.a), CB = T::set1(circle.b), CK = T::set1(circle.k);
  const V TA = T::set1(target.a), TB = T::set1(target.b), TK = T::set1(target.k);
  V X[G], Y[G];
  for (int g = 0; g < G; ++g) {
    X[g] = T::load(xs + g * L);
    Y[g] = T::load(ys + g * L);
  }
  const double p = 0.739, half = 0.739 / 2;
  int seen = 0;
  for (int64_t n = 0; n < steps; ++n) {
    V S[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) S[g] = mapstep(X[g], Y[g], p, half);
    K any = T::gtpos(S[0], ESC);
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      K e = T::gtpos(S[g], ESC);
      e = T::orv(e, T::gtpos(T::add(T::add(T::mul(CA, X[g]), T::mul(CB, Y[g])), CK), S[g]));
      e = T::orv(e, T::gtpos(T::add(T::add(T::mul(TA, X[g]), T::mul(TB, Y[g])), TK), S[g]));
      any = T::orv(any, e);
    }
    seen += T::mask(any) != 0;
  }
  for (int g = 0; g < G; ++g) T::store(xs + g * L, X[g]);
  uint64_t bits;
  __builtin_memcpy(&bits, xs, sizeof bits);
  *sink += bits + uint64_t(seen);
  return uint64_t(steps) * G * L;
}

template <class T, int G>
uint64_t atlasbound(int64_t steps, uint64_t* sink) {
  using V = typename T::V;
  using K = decltype(T::gtpos(V(), V()));
  typedef unsigned long long U __attribute__((vector_size(sizeof(V))));
  constexpr int L = T::L;
  alignas(64) double xs[G * L], ys[G * L];
  for (int i = 0; i < G * L; ++i) {
    xs[i] = 1.470269 + 1e-6 * i;
    ys[i] = 0.549898;
  }
  const V ESC = T::set1(kEscape), ONE = T::set1(1.0);
  V X[G], Y[G], A[G], B[G], IN[G], H[G];
  U TU[G];
  for (int g = 0; g < G; ++g) {
    X[g] = T::load(xs + g * L);
    Y[g] = T::load(ys + g * L);
    A[g] = ONE;
    B[g] = T::set1(0.0);
    // The default example: on its invariant circle the tangent vector
    // neither grows nor shrinks but slowly, so it needs no rescaling.
    IN[g] = T::set1(0.739);
    H[g] = T::set1(0.739 / 2);
    TU[g] = (U)T::set1(0.0);
  }
  int seen = 0;
  for (int64_t n = 0; n < steps; ++n) {
    K any = T::gtpos(X[0], ESC);
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g) {
      const V dxp = X[g] - ONE, dyp = Y[g] - ONE;
      const V s = atlas::atlasmap(X[g], Y[g], A[g], B[g], IN[g], H[g]);
      const V dxn = X[g] - ONE, dyn = Y[g] - ONE;
      const U sp = (U)dyp, sn = (U)dyn, sc = (U)(dxp * dyn - dyp * dxn);
      TU[g] = (TU[g] + ((sn & ~(sp | sc)) >> 63)) - ((sp & sc & ~sn) >> 63);
      any = T::orv(any, T::gtpos(s, ESC));
    }
    seen += T::mask(any) != 0;
  }
  // Every lane's point, tangent and turns go into the sink: a group whose
  // results went nowhere would have its tangent and turns left out by the
  // compiler, and the bound would time less than the atlas's step.
  for (int g = 0; g < G; ++g) T::store(xs + g * L, X[g] + A[g] + B[g] + (V)TU[g]);
  uint64_t bits = 0;
  for (int i = 0; i < G * L; ++i) {
    uint64_t w;
    __builtin_memcpy(&w, xs + i, sizeof w);
    bits ^= w;
  }
  *sink += bits + uint64_t(seen);
  return uint64_t(steps) * G * L;
}

}  // namespace
}  // namespace zx::render
