// SPDX-License-Identifier: MIT
// The atlas: its closed forms, the plain run of an orbit, the rules that
// decide a cell, and the atlas as a kind of banded picture.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/atlaskernel.h"
#include "engine/atlasstep.h"
#include "engine/bands.h"
#include "engine/keptpool.h"
#include "engine/pool.h"
#include "zorpinex/mapstep.h"

namespace zx::atlas {

std::vector<Start> defaultstarts() {
  return {
      {1.1, 1.0},  {1.0, 1.25}, {0.8, 0.9},             // about the fixed point
      {1.470269, 0.549898}, {1.81179, 2.242316},        // on the default example's two attractors
      {0.5, 3.5},  {2.5, 0.5},  {3.0, 2.25},            // across its rectangle
  };
}

double multiplier(double h, double p) {
  const double a = 1 - h * p / 2;
  return std::sqrt(a * a + h * h);
}

double angle(double h, double p) { return std::atan2(h, 1 - h * p / 2); }

double curveh(double p) { return 4 * p / (4 + p * p); }

Tip tongue(int k, int q) {
  const double t = M_PI * double(k) / double(q);
  return {std::sin(2 * t), 2 * std::tan(t)};
}

double cellh(const AtlasDescription& desc, int i) { return planh(prepare(desc, 0, 1), i); }
double cellp(const AtlasDescription& desc, int j) { return planp(prepare(desc, 0, 1), desc.height - 1 - j); }

Plan prepare(const AtlasDescription& desc, int firstrow, int rows) {
  Plan plan;
  const int height = std::max(desc.height, 0);
  const int first = std::clamp(firstrow, 0, height);
  plan.xres = std::max(desc.width, 0);
  plan.yres = rows > 0 ? std::min(rows, height - first) : height - first;
  plan.row0 = first;
  plan.hmin = desc.hmin;
  plan.pmin = desc.pmin;
  // The cell size comes from the whole atlas, whatever band is computed.
  plan.dh = (desc.hmax - desc.hmin) / desc.width;
  plan.dp = (desc.pmax - desc.pmin) / desc.height;
  plan.starts = int(std::min<size_t>(desc.starts.size(), kMaxStarts));
  for (int k = 0; k < plan.starts; ++k) plan.start[k] = desc.starts[size_t(k)];
  plan.transient = desc.transient;
  plan.measure = desc.measure;
  plan.maxperiod = desc.maxperiod;
  return plan;
}

namespace {

struct Outcome1 {
  Fate fate = Fate::escapes;
  int period = 0;
  double lyapunov = NAN, rotation = NAN;
};

double around(double x, double y) { return std::atan2(y - 1.0, x - 1.0); }

// How far (x, y) is from (1, 1) by the continuous system's conserved
// quantity: about half the squared distance near it, and constant along the
// closed orbits far from it, where the distance itself swings to and fro.
double energy(double x, double y) {
  const double dx = x - 1.0, dy = y - 1.0;
  return (dx - std::log1p(dx)) + (dy - std::log1p(dy));
}

// Near an attracting (1, 1) the step is a rotation scaled by lambda, so an
// orbit closing in on it shrinks its energy by lambda^2 a step. One that
// shrank it by at least lambda^measure over the measured steps (half that
// rate) is on its way in, however far it still is: a periodic orbit or an
// invariant circle beside the point keeps its energy within bounds of its
// own, and is never this close to its end so fast. Near the curve, where
// lambda^measure is nearly 1, the test still tells an orbit that has come
// in from one that has not.
bool converging(const Orbit& o, double lambda, int measure) {
  if (o.x <= 0 || o.y <= 0 || o.xt <= 0 || o.yt <= 0) return false;
  const double end = energy(o.x, o.y), then = energy(o.xt, o.yt);
  return end < then && std::log(end) - std::log(then) <= double(measure) * std::log(lambda);
}

// Whether the orbits come back to where they ended within maxperiod
// steps: each one's period, or 0; -1 when it escapes on the way. Only the
// orbits in look are followed, all of a cell's at once: one orbit's steps
// wait on each other, a cell's orbits do not, and side by side they keep
// the processor busy. The return is looked for first and the turns about
// (1, 1) counted only for the period found, on the same steps again: atan2
// at every step of every orbit cost more than the vector lanes' whole run.
// The vector paths have searched their orbits in lanes already
// (atlasperiods.h), with the same steps and tests.
void periodsof(const Plan& plan, double h, double p, const Orbit* orbits, const bool* look, int* period) {
  double x[kMaxStarts], y[kMaxStarts];
  int which[kMaxStarts];
  int left = 0;
  for (int k = 0; k < plan.starts; ++k) {
    period[k] = 0;
    if (!look[k]) continue;
    if (orbits[k].searched) {
      period[k] = orbits[k].period;
      continue;
    }
    x[k] = orbits[k].x;
    y[k] = orbits[k].y;
    which[left++] = k;
  }
  for (int q = 1; q <= plan.maxperiod && left > 0; ++q) {
    for (int i = 0; i < left;) {
      const int k = which[i];
      int found = 0;
      if (mapstep(x[k], y[k], p, h / 2) > kEscape)
        found = -1;  // it was still on its way out
      else if (std::fabs(x[k] - orbits[k].x) <= kReturn && std::fabs(y[k] - orbits[k].y) <= kReturn)
        found = q;
      if (found != 0) {
        period[k] = found;
        which[i] = which[--left];
      } else {
        ++i;
      }
    }
  }
}

double turnsof(double h, double p, double x, double y, int q) {
  double turned = 0, last = around(x, y);
  for (int k = 0; k < q; ++k) {
    mapstep(x, y, p, h / 2);
    const double now = around(x, y);
    turned += std::remainder(now - last, 2 * M_PI);
    last = now;
  }
  return double(std::lround(turned / (2 * M_PI)));
}

// The rules before the return search: an escape, or an orbit on its way
// into (1, 1); true when neither decided and the return is to be looked
// for.
// pointturn is the point's own rotation, worked out here the first time a
// cell's orbit needs it (NaN until then).
bool firstrules(const Plan& plan, double h, double p, double lambda, const Orbit& o, Outcome1& r,
                double& pointturn) {
  if (o.escaped) return false;
  const double grown = 0.5 * std::log(o.v1 * o.v1 + o.v2 * o.v2) - 0.5 * std::log(o.v1t * o.v1t + o.v2t * o.v2t) +
                       o.scale * M_LN2;
  r.lyapunov = grown / plan.measure;
  // Converging comes first: an orbit closing in on (1, 1) at a rotation
  // near 1/q comes back to within kReturn of itself after q steps once it
  // is near enough, without being a periodic orbit. Distances and angles
  // are worked out only where they are used: they were a good part of the
  // time of deciding a cell.
  auto towards = [&] {
    const double rend = std::hypot(o.x - 1.0, o.y - 1.0), rt = std::hypot(o.xt - 1.0, o.yt - 1.0);
    return rend <= kReturn || (rend < kNearPoint && rend < rt) || converging(o, lambda, plan.measure);
  };
  if (lambda < 1 && towards()) {
    // Its turns tend to the point's own rotation, which the closed form
    // gives exactly; counted, they stop once the orbit has reached (1, 1)
    // to the last bit, where no angle is left to measure.
    r.fate = Fate::point;
    if (std::isnan(pointturn)) pointturn = angle(h, p) / (2 * M_PI);
    r.rotation = pointturn;
    return false;
  }
  return true;
}

// The rules after it, with the period found (see periodsof). A periodic
// or quasiperiodic orbit's rotation is left to rotationof.
void lastrules(int q, Outcome1& r) {
  if (q < 0) {
    r.lyapunov = NAN;
    return;
  }
  if (q > 0) {
    // Period 1: a fixed point of the step that is not one of the equations.
    r.fate = Fate::periodic;
    r.period = q;
  } else if (r.lyapunov > kChaotic) {
    r.fate = Fate::chaotic;
  } else {
    r.fate = Fate::quasiperiodic;
  }
}

// The rotation of a periodic or quasiperiodic orbit. Only the first of a
// cell's that is a number is the cell's, so it is worked out only until
// then: a periodic orbit's turns take an atan2 a step.
double rotationof(const Plan& plan, double h, double p, const Orbit& o, const Outcome1& r) {
  if (r.fate == Fate::periodic) return turnsof(h, p, o.x, o.y, r.period) / double(r.period);
  return (around(o.x, o.y) - around(o.xt, o.yt) + 2 * M_PI * o.turns) / (2 * M_PI * plan.measure);
}

}  // namespace

Cell decide(const Plan& plan, double h, double p, const Orbit* orbits) {
  Cell cell;
  cell.multiplier = multiplier(h, p);
  cell.lyapunov = NAN;
  cell.rotation = NAN;
  int escaped = 0;
  bool chaotic = false, bounded = false, point = false;
  double pointrotation = NAN;
  Outcome1 outcome[kMaxStarts];
  bool look[kMaxStarts];
  int period[kMaxStarts];
  double pointturn = NAN;
  for (int k = 0; k < plan.starts; ++k)
    look[k] = firstrules(plan, h, p, cell.multiplier, orbits[k], outcome[k], pointturn);
  periodsof(plan, h, p, orbits, look, period);
  for (int k = 0; k < plan.starts; ++k) {
    if (look[k]) lastrules(period[k], outcome[k]);
    const Outcome1& r = outcome[k];
    cell.fate[k] = uint8_t(r.fate);
    cell.periodof[k] = uint8_t(r.fate == Fate::periodic ? r.period : 0);
    switch (r.fate) {
      case Fate::escapes:
        ++escaped;
        continue;
      case Fate::point:
        point = true;
        if (std::isnan(pointrotation)) pointrotation = r.rotation;
        break;
      case Fate::periodic:
        if (cell.period == 0 || r.period < cell.period) cell.period = uint8_t(r.period);
        [[fallthrough]];
      case Fate::quasiperiodic:
        bounded = true;
        if (std::isnan(cell.rotation)) cell.rotation = rotationof(plan, h, p, orbits[k], r);
        break;
      case Fate::chaotic:
        chaotic = true;
        break;
    }
    if (std::isnan(cell.lyapunov) || r.lyapunov > cell.lyapunov) cell.lyapunov = r.lyapunov;
  }
  if (std::isnan(cell.rotation)) cell.rotation = pointrotation;
  cell.escape = double(escaped) / double(std::max(plan.starts, 1));
  cell.zone = chaotic ? 3 : bounded ? 2 : point ? 1 : 4;
  return cell;
}

void orbitsscalar(const Plan& plan, int c0, int c1, Orbit* out) {
  for (int c = c0; c < c1; ++c)
    for (int r = 0; r < plan.yres; ++r)
      for (int k = 0; k < plan.starts; ++k)
        *out++ = plainorbit(plan, planh(plan, c), planp(plan, plan.row0 + r), plan.start[k]);
}

Cell plaincell(const AtlasDescription& desc, double h, double p) {
  const Plan plan = prepare(desc, 0, 1);
  Orbit orbits[kMaxStarts];
  for (int k = 0; k < plan.starts; ++k) orbits[k] = plainorbit(plan, h, p, plan.start[k]);
  return decide(plan, h, p, orbits);
}

void computecells(const Plan& plan, int c0, int c1, Cell* out, Path path) {
  if (c0 >= c1 || plan.yres <= 0) return;
  if (!render::pathavailable(path)) path = render::fastestpath();
  std::vector<Orbit> orbits(size_t(c1 - c0) * size_t(plan.yres) * size_t(plan.starts));
  switch (path) {
#if defined(__x86_64__) || defined(__i386__)
    case Path::sse2:
      orbitssse2(plan, c0, c1, orbits.data());
      break;
    case Path::avx2:
      orbitsavx2(plan, c0, c1, orbits.data());
      break;
    case Path::avx512:
      orbitsavx512(plan, c0, c1, orbits.data());
      break;
#endif
#ifdef __wasm_simd128__
    case Path::simd128:
      orbitssimd128(plan, c0, c1, orbits.data());
      break;
#endif
    default:
      orbitsscalar(plan, c0, c1, orbits.data());
      break;
  }
  const Orbit* o = orbits.data();
  for (int c = c0; c < c1; ++c)
    for (int r = 0; r < plan.yres; ++r, o += plan.starts)
      *out++ = decide(plan, planh(plan, c), planp(plan, plan.row0 + r), o);
}

// A cell costs its starts' whole runs, and a run of columns ends with its
// last few orbits alone in the lanes: a few thousand orbits a run keep
// that tail a small part of it. A thread still has at least four runs of a
// band, so that the threads end together.
int runcolumns(const Plan& plan, int threads) {
  constexpr int kRunOrbits = 4096;
  const int orbits = std::max(plan.yres, 1) * std::max(plan.starts, 1);
  const int want = (kRunOrbits + orbits - 1) / orbits;
  const int fair = plan.xres / (4 * std::max(threads, 1));
  return std::max(1, std::min(want, fair));
}

namespace {

// The atlas as a kind of banded picture.
struct Kind {
  using Cell = atlas::Cell;
  using Description = AtlasDescription;
  using Plan = atlas::Plan;
  static Plan prepare(const Description& desc, int firstrow, int rows) { return atlas::prepare(desc, firstrow, rows); }
  static void compute(const Plan& plan, int c0, int c1, Cell* out, Path path) {
    computecells(plan, c0, c1, out, path);
  }
  static int chunk(const Plan& plan, int threads) { return runcolumns(plan, threads); }
};

bool describable(const AtlasDescription& s) {
  return s.width >= 1 && s.height >= 1 && s.width <= render::kMaxSide && s.height <= render::kMaxSide &&
         !s.starts.empty() && s.starts.size() <= size_t(kMaxStarts) && s.transient >= 0 && s.measure >= 1 &&
         s.maxperiod >= 1 && s.maxperiod <= kMaxPeriod && std::isfinite(s.hmin) && std::isfinite(s.hmax) &&
         std::isfinite(s.pmin) && std::isfinite(s.pmax);
}

}  // namespace

Outcome renderatlas(const AtlasDescription& desc, const RenderSettings& settings, const CellPut& put,
                    const Progress& progress, size_t bandbytes, const RowRange& range) {
  if (!describable(desc)) return {Status::badsize, 0};
  render::KeptPool kept(settings.threads);
  render::Pool& pool = kept.pool();
  return {render::renderbands<Kind>(desc, desc.width, desc.height, settings.path, pool, put, progress,
                                    settings.stop, bandbytes, range),
          pool.threads()};
}

}  // namespace zx::atlas
