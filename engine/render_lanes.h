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
// after a first-pass capture instead of starting again.
//
// The lanes run in batches of K steps and every step's point is kept, so
// the hot loop never leaves in the middle of a batch: it only gathers, per
// lane, whether anything may have happened (an escape, a capture). Leaving
// the loop costs far more than the steps around it, since the processor
// has to drop the work it had started and refill its window; once per
// batch it is cheap to ask. A lane that may have something to report is
// then replayed in scalar code over the batch's kept points with the
// plain loop's own tests, step by step, so the vector test may err towards
// reporting but never miss. A lane whose orbit ended inside a batch idles
// until the batch is over and then takes the next pixel of the run. A pass
// that has ended switches its capture test off for that lane by setting
// its squared radius to -inf. Steps are counted once for all lanes; a
// batch in which some lane reaches the iteration limit is replayed too.
//
// T provides the vector type V with L lanes and: set1, load, store, add,
// sub, mul, orv, mask (the sign bits), and gtpos(a, b), a > b for a, b
// non-negative or -inf, which may also be true when either is NaN.
template <class T, int G, int K, bool CIRCLE, bool TARGET>
void lanes(const Picture& pic, int c0, int c1, uint8_t* out) {
  using V = typename T::V;
  constexpr int L = T::L;
  constexpr int N = G * L;
  static_assert(N <= 64, "one bit per lane in a 64-bit mask");
  const double inf = __builtin_inf();

  alignas(64) double xs[N], ys[N], c2[N], t2[N];
  alignas(64) double hx[K * N], hy[K * N];  // the points after each step of the batch
  long begin[N];  // the step count when the lane's orbit started
  int col[N], row[N];
  int first[N];  // the first pass's colour, -1 while it runs

  int nextcol = c0, nextrow = 0;
  int running = 0;
  long steps = 0;  // steps taken by every lane since the start
  const int yres = pic.yres;
  const long iterations = pic.iterations;
  const long idle = 0x7fffffffffffffffL / 2;
  long until = idle;  // the step at which the first lane reaches the limit

  auto start = [&](int i) {
    if (nextcol < c1) {
      col[i] = nextcol;
      row[i] = nextrow;
      xs[i] = double(nextcol) * pic.deltax + pic.xcorner;
      ys[i] = double(nextrow) * pic.deltay + pic.ycorner;
      begin[i] = steps;
      c2[i] = CIRCLE ? pic.icr2 : -inf;
      t2[i] = TARGET ? pic.tsr2 : -inf;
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

  // What lane i's orbit did in the batch that followed step `from`: the
  // plain loop's tests on each kept point in turn, until the orbit ends.
  auto replay = [&](int i, long from) {
    if (col[i] < 0) return;
    for (int k = 0; k < K; ++k) {
      const double x = hx[k * N + i], y = hy[k * N + i];
      const double size = x * x + y * y;
      const long n = from + k + 1 - begin[i];
      const bool escaped = size > kEscapeSize;
      const bool limit = n == iterations;
      if (first[i] < 0) {
        bool captured = false;
        if (CIRCLE) {
          const double inv1 = pic.icx - x, inv2 = pic.icy - y;
          captured = c2[i] > inv1 * inv1 + inv2 * inv2;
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
        return;
      }
    }
  };

  auto earliestlimit = [&] {
    until = idle;
    for (int i = 0; i < N; ++i) until = begin[i] + iterations < until ? begin[i] + iterations : until;
  };

  for (int i = 0; i < N; ++i) start(i);
  earliestlimit();

  const V P = T::set1(pic.p), H = T::set1(pic.half), ESC = T::set1(kEscapeSize);
  const V ICX = T::set1(pic.icx), ICY = T::set1(pic.icy);
  const V TSX = T::set1(pic.tsx), TSY = T::set1(pic.tsy);

  V X[G], Y[G];
  while (running > 0) {
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      X[g] = T::load(xs + g * L);
      Y[g] = T::load(ys + g * L);
    }
    long from;
    uint64_t which;
    do {
      from = steps;
      V D[G];
#pragma GCC unroll 16
      for (int k = 0; k < K; ++k) {
        // All groups' steps first, then all their tests: the steps carry
        // the long dependency chains, and with the tests out of the way the
        // processor's window holds every group's chain at once.
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) {
          const V x = X[g], y = Y[g];
          // The map step, in its own order and grouping.
          const V xy = T::mul(x, y);
          const V u = T::sub(x, xy);
          const V w = T::sub(xy, y);  // (-y) + xy
          const V a = T::add(T::mul(P, u), x);
          const V b = T::add(T::mul(P, w), y);
          const V ab = T::mul(a, b);
          X[g] = T::add(T::mul(T::add(T::sub(a, ab), u), H), x);
          Y[g] = T::add(T::mul(T::add(T::sub(ab, b), w), H), y);  // ((-b) + ab) + w
          T::store(hx + k * N + g * L, X[g]);
          T::store(hy + k * N + g * L, Y[g]);
        }
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) {
          const V c = X[g], d = Y[g];
          const V s = T::add(T::mul(c, c), T::mul(d, d));
          V e = T::gtpos(s, ESC);
          if (CIRCLE) {
            const V i1 = T::sub(ICX, c), i2 = T::sub(ICY, d);
            e = T::orv(e, T::gtpos(T::load(c2 + g * L), T::add(T::mul(i1, i1), T::mul(i2, i2))));
          }
          if (TARGET) {
            const V p1 = T::sub(TSX, c), p2 = T::sub(TSY, d);
            e = T::orv(e, T::gtpos(T::load(t2 + g * L), T::add(T::mul(p1, p1), T::mul(p2, p2))));
          }
          D[g] = k == 0 ? e : T::orv(D[g], e);
        }
      }
      steps += K;
      // Which lanes may report, one bit each, without a branch per lane.
      which = 0;
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) which |= uint64_t(T::mask(D[g])) << (g * L);
    } while (!which && steps < until);

    // Hand the lanes' state to the scalar code, which replays whatever may
    // have happened and refills the lanes that are done.
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      T::store(xs + g * L, X[g]);
      T::store(ys + g * L, Y[g]);
    }
    if (until <= steps) {
      for (int i = 0; i < N; ++i) which |= uint64_t(begin[i] + iterations <= steps) << i;
    }
    while (which) {
      replay(__builtin_ctzll(which), from);
      which &= which - 1;
    }
    earliestlimit();
  }
}

// The four combinations of capture tests, chosen once per run of columns.
template <class T, int G, int K>
void lanesfor(const Picture& pic, int c0, int c1, uint8_t* out) {
  if (pic.circle) {
    if (pic.target)
      lanes<T, G, K, true, true>(pic, c0, c1, out);
    else
      lanes<T, G, K, true, false>(pic, c0, c1, out);
  } else {
    if (pic.target)
      lanes<T, G, K, false, true>(pic, c0, c1, out);
    else
      lanes<T, G, K, false, false>(pic, c0, c1, out);
  }
}

}  // namespace
}  // namespace zx::render
