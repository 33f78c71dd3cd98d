// SPDX-License-Identifier: MIT
// The atlas: the (h, p) plane of the map, every cell the fate of a few
// orbits started at fixed points of the phase plane under that cell's h and
// p. It is a second kind of picture beside the phase-plane one, computed on
// the same pool in the same bands, and like it bit-identical on every
// vector path, thread count and band.
//
// The fixed point (1, 1) has the Jacobian (1 - hp/2) I + h J, J the
// quarter turn [[0, -1], [1, 0]]: a rotation by theta = atan2(h, 1 - hp/2)
// scaled by |lambda| = sqrt((1 - hp/2)^2 + h^2), the modulus of both
// multipliers. It attracts where |lambda| < 1, below the curve
// h = 4p / (4 + p^2); on that curve tan(theta / 2) = p / 2, so the
// rotation k/q is reached at the tongue tip (sin(2 pi k/q), 2 tan(pi k/q)).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "zorpinex/engine.h"

namespace zx::atlas {

using render::Outcome;
using render::Progress;
using render::RenderSettings;
using render::RowRange;
using render::Status;

struct Start {
  double x = 0, y = 0;
};

constexpr int kMaxStarts = 16;
constexpr int kMaxPeriod = 255;

// What an orbit of a cell does after its transient.
enum class Fate : uint8_t {
  escapes = 0,        // passes the phase picture's escape limit
  point = 1,          // converges to the fixed point (1, 1)
  periodic = 2,       // returns to where it was after period steps (period 1: another fixed point)
  chaotic = 3,        // bounded, with a positive largest Lyapunov exponent
  quasiperiodic = 4,  // bounded otherwise: an invariant circle, or not settled
};

// Above this a bounded orbit's Lyapunov exponent counts as positive: an
// orbit on an invariant circle measures about +-1/measure over a finite run.
constexpr double kChaotic = 0.01;
// An orbit is periodic when it comes back to within this of itself, in
// each coordinate, after at most maxperiod steps.
constexpr double kReturn = 1e-7;
// An orbit converges to (1, 1) when the point attracts (|lambda| < 1) and
// the orbit ends within this of it, nearer than it was when the transient
// ended; or, wherever it ends, when it has lost at least lambda^measure of
// its energy x - 1 - ln x + y - 1 - ln y over the measured steps (half the
// rate an orbit near the point loses it), which no periodic orbit or
// circle does. Either way it converges even when it also comes back to
// within kReturn of itself, as an orbit does that closes in at a rotation
// near 1/q.
constexpr double kNearPoint = 0.1;

struct AtlasDescription {
  double hmin = 0, hmax = 1, pmin = 0, pmax = 1;  // h across, p up
  int width = 0, height = 0;                      // cells, 1 to render::kMaxSide each
  std::vector<Start> starts;                      // 1 to kMaxStarts
  int transient = 1000;                           // steps before anything is measured
  int measure = 1000;                             // steps measured, at least 1
  int maxperiod = 32;                             // 1 to kMaxPeriod
};

// The default starts: about (1, 1), and the two points of the default
// example's invariant circle and target set, and across its rectangle.
std::vector<Start> defaultstarts();

struct Cell {
  uint8_t zone = 0;    // 1 the point attracts every start that stays; 2 a bounded attractor that is not
                       // chaotic; 3 a chaotic attractor; 4 every start escapes
  uint8_t period = 0;  // the smallest period among the periodic starts; 0: none
  uint8_t fate[kMaxStarts] = {};      // each start's Fate, in the order of the starts
  uint8_t periodof[kMaxStarts] = {};  // each periodic start's period
  double escape = 0;                  // the fraction of starts that escape
  double lyapunov = 0;                // the largest exponent of the bounded starts, per step; NaN: none
  double rotation = 0;                // about (1, 1), turns per step, of the first circle or periodic
                                      // start, else theta / 2 pi if one converges; NaN: none
  double multiplier = 0;              // |lambda| of (1, 1)
};

// The closed forms at (1, 1).
double multiplier(double h, double p);
double angle(double h, double p);  // theta, radians
double curveh(double p);           // the h of the curve |lambda| = 1 at p
struct Tip {
  double h = 0, p = 0;
};
Tip tongue(int k, int q);  // where the curve's rotation is k/q

// A cell's parameters: column i from the left, row j from the top, at the
// cell's centre.
double cellh(const AtlasDescription& desc, int i);
double cellp(const AtlasDescription& desc, int j);

// One cell the plain way (the reference of every path).
Cell plaincell(const AtlasDescription& desc, double h, double p);

// Rows of cells from the top down, as render::renderrows: width cells each.
// Status badsize also for starts or steps out of their ranges.
using CellPut = std::function<void(const Cell* row)>;
Outcome renderatlas(const AtlasDescription& desc, const RenderSettings& settings, const CellPut& put,
                    const Progress& progress = {}, size_t bandbytes = render::kBandBytes,
                    const RowRange& range = {});

}  // namespace zx::atlas
