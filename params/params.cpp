#include "params/params.h"

namespace zx {

namespace {
// Adding +0 turns a typed -0 into 0 and changes nothing else: -0 would
// print as "-0.000000", one cell wider than the fields and panels hold.
double clampto(double v, double lo, double hi) { return (v < lo ? lo : v > hi ? hi : v) + 0.0; }
}  // namespace

double clampxcorner(double v) { return clampto(v, limits::kXcornerMin, limits::kXcornerMax); }
double clampycorner(double v) { return clampto(v, limits::kYcornerMin, limits::kYcornerMax); }
double clampxside(double v) {
  return v <= 0 ? limits::kSideFallback : v > limits::kXsideMax ? limits::kXsideMax : v;
}
double clampyside(double v) {
  return v <= 0 ? limits::kSideFallback : v > limits::kYsideMax ? limits::kYsideMax : v;
}
double clampstep(double v) { return clampto(v, limits::kStepMin, limits::kStepMax); }
double clamppoint(double v) { return clampto(v, limits::kPointMin, limits::kPointMax); }
double clampradius(double v) { return clampto(v, limits::kRadiusMin, limits::kRadiusMax); }

int iterationsfrom(double typed) {
  // Truncated toward zero as a whole number without wrap-around: compare
  // before converting, so a huge typed number cannot overflow the int.
  if (!(typed < double(limits::kIterationsMax) + 1.0)) return limits::kIterationsMax;
  if (!(typed >= double(limits::kIterationsMin))) return limits::kIterationsMin;
  return int(typed);
}

}  // namespace zx
