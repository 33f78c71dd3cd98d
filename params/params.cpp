#include "params/params.h"

namespace zx {

double xcorner, xside, ycorner, yside;
double h, p;
double iter;
int iterations;
int coloring;
double icx, icy, icr;
double tsx, tsy, tsr;
int targetflag;
double xtemp, ytemp;
double x, y;
int drawflag;
int helpflag;
int mode;
int xres, yres;
int palflag;
pc::FarPtr font;
int altgetpixel;
int ansiforeground;

namespace {
double clampto(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }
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

void resetparameters() {
  xcorner = xside = ycorner = yside = h = p = iter = 0;
  iterations = coloring = targetflag = drawflag = helpflag = 0;
  icx = icy = icr = tsx = tsy = tsr = xtemp = ytemp = x = y = 0;
  mode = xres = yres = palflag = altgetpixel = ansiforeground = 0;
  font = pc::FarPtr{};
}

}  // namespace zx
