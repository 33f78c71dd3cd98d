// The colour rules and the lane engine shared by the vector paths. Each
// vector source file includes this with its own instruction set, so all of
// it has internal linkage: the AVX2 copy must never stand in for the
// baseline one at link time. For the same reason it uses no library
// templates or inline library functions, only built-ins and plain C calls.
#pragma once
#include <math.h>
#include <stdint.h>

#include "engine/render_kernel.h"

namespace zx::render {
namespace {

constexpr double kEscapeSize = 256.0;

// floor(k * size) mod m, the floor taken as a whole number of any size:
// near a far corner one step already takes size past 2^31 / 16, so int
// arithmetic would wrap. size is never negative; a product that is not a
// finite number has no whole part and starts the band.
inline int band(double k, double size, int m) {
  const double v = k * size;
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
// The hot loop only tests whether any lane has something to report
// (escape, limit, a capture); what happened is then worked out per lane in
// scalar code with the same arithmetic. A pass that has ended switches its
// capture test off for that lane by setting its squared radius to -inf.
template <class T, int G, bool CIRCLE, bool TARGET>
void lanes(const Picture& pic, int c0, int c1, uint8_t* out) {
  using V = typename T::V;
  constexpr int L = T::L;
  constexpr int N = G * L;
  const double inf = __builtin_inf();

  alignas(64) double xs[N], ys[N], ss[N], rs[N], c2[N], t2[N];
  int col[N], row[N];
  int first[N];  // the first pass's colour, -1 while it runs

  int nextcol = c0, nextrow = 0;
  int running = 0;
  const int yres = pic.yres;
  const double iterations = double(pic.iterations);

  auto start = [&](int i) {
    if (nextcol < c1) {
      col[i] = nextcol;
      row[i] = nextrow;
      xs[i] = double(nextcol) * pic.deltax + pic.xcorner;
      ys[i] = double(nextrow) * pic.deltay + pic.ycorner;
      rs[i] = iterations;
      c2[i] = CIRCLE ? pic.icr2 : -inf;
      t2[i] = TARGET ? pic.tsr2 : -inf;
      first[i] = -1;
      ++running;
      if (++nextrow == yres) {
        nextrow = 0;
        ++nextcol;
      }
    } else {
      // Idle: the fixed point (0, 0) never escapes, the count never runs
      // out and nothing is captured, so the lane never reports.
      col[i] = -1;
      xs[i] = ys[i] = 0;
      rs[i] = inf;
      c2[i] = t2[i] = -inf;
    }
  };

  // What lane i's orbit did at the step just taken.
  auto report = [&](int i) {
    const double x = xs[i], y = ys[i], size = ss[i], left = rs[i];
    const bool escaped = size > kEscapeSize;
    const bool limit = left == 0;
    if (first[i] < 0) {
      bool captured = false;
      if (CIRCLE) {
        const double inv1 = pic.icx - x, inv2 = pic.icy - y;
        captured = c2[i] > inv1 * inv1 + inv2 * inv2;
      }
      if (captured || escaped || limit) {
        int colour = 0;
        if (captured) colour = capturecolour(size);
        if (escaped) colour = pic.iterations - int(left);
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
      if (t2[i] > per1 * per1 + per2 * per2) {
        colour = targetcolour(size);
        done = true;
      } else {
        done = escaped || limit;
      }
    }
    if (done) {
      out[long(col[i] - c0) * yres + row[i]] = uint8_t(colour);
      --running;
      start(i);
    }
  };

  for (int i = 0; i < N; ++i) start(i);
  if (running == 0) return;

  const V P = T::set1(pic.p), H = T::set1(pic.half);
  const V ESC = T::set1(kEscapeSize), ONE = T::set1(1.0), ZERO = T::set1(0.0);
  const V ICX = T::set1(pic.icx), ICY = T::set1(pic.icy);
  const V TSX = T::set1(pic.tsx), TSY = T::set1(pic.tsy);

  V X[G], Y[G], R[G], S[G], E[G];
#pragma GCC unroll 16
  for (int g = 0; g < G; ++g) {
    X[g] = T::load(xs + g * L);
    Y[g] = T::load(ys + g * L);
    R[g] = T::load(rs + g * L);
  }

  for (;;) {
    // The map step, in its own order and grouping, one stage at a time
    // across all groups: the groups' dependency chains then sit side by
    // side in the instruction stream and the processor overlaps them.
    V xy[G], u[G], w[G], a[G], b[G], ab[G];
#define ZX_STAGE(expr) \
  _Pragma("GCC unroll 16") for (int g = 0; g < G; ++g) { expr; }
    ZX_STAGE(xy[g] = T::mul(X[g], Y[g]))
    ZX_STAGE(u[g] = T::sub(X[g], xy[g]))
    ZX_STAGE(w[g] = T::sub(xy[g], Y[g]))  // (-y) + xy
    ZX_STAGE(a[g] = T::mul(P, u[g]))
    ZX_STAGE(b[g] = T::mul(P, w[g]))
    ZX_STAGE(a[g] = T::add(a[g], X[g]))
    ZX_STAGE(b[g] = T::add(b[g], Y[g]))
    ZX_STAGE(ab[g] = T::mul(a[g], b[g]))
    ZX_STAGE(a[g] = T::sub(a[g], ab[g]))
    ZX_STAGE(b[g] = T::sub(ab[g], b[g]))  // (-b) + ab
    ZX_STAGE(a[g] = T::add(a[g], u[g]))
    ZX_STAGE(b[g] = T::add(b[g], w[g]))
    ZX_STAGE(a[g] = T::mul(a[g], H))
    ZX_STAGE(b[g] = T::mul(b[g], H))
    ZX_STAGE(X[g] = T::add(a[g], X[g]))
    ZX_STAGE(Y[g] = T::add(b[g], Y[g]))
    // The tests hang off the new point and are not on the chain.
    ZX_STAGE(S[g] = T::add(T::mul(X[g], X[g]), T::mul(Y[g], Y[g])))
    ZX_STAGE(R[g] = T::sub(R[g], ONE))
    ZX_STAGE(E[g] = T::orv(T::gt(S[g], ESC), T::eq(R[g], ZERO)))
    if (CIRCLE) {
      ZX_STAGE(const V i1 = T::sub(ICX, X[g]); const V i2 = T::sub(ICY, Y[g]);
               E[g] = T::orv(E[g], T::gt(T::load(c2 + g * L), T::add(T::mul(i1, i1), T::mul(i2, i2)))))
    }
    if (TARGET) {
      ZX_STAGE(const V p1 = T::sub(TSX, X[g]); const V p2 = T::sub(TSY, Y[g]);
               E[g] = T::orv(E[g], T::gt(T::load(t2 + g * L), T::add(T::mul(p1, p1), T::mul(p2, p2)))))
    }
#undef ZX_STAGE
    V any = E[0];
#pragma GCC unroll 16
    for (int g = 1; g < G; ++g) any = T::orv(any, E[g]);
    if (__builtin_expect(T::mask(any) == 0, 1)) continue;

#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      unsigned m = unsigned(T::mask(E[g]));
      if (!m) continue;
      T::store(xs + g * L, X[g]);
      T::store(ys + g * L, Y[g]);
      T::store(ss + g * L, S[g]);
      T::store(rs + g * L, R[g]);
      while (m) {
        const int i = g * L + __builtin_ctz(m);
        m &= m - 1;
        report(i);
      }
      X[g] = T::load(xs + g * L);
      Y[g] = T::load(ys + g * L);
      R[g] = T::load(rs + g * L);
    }
    if (running == 0) return;
  }
}

// The four combinations of capture tests, chosen once per run of columns.
template <class T, int G>
void lanesfor(const Picture& pic, int c0, int c1, uint8_t* out) {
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
