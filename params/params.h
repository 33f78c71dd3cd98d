// The parameter set: the one set of variables through which the screens
// hand their results to one another, with the defaults the entry screens
// offer and the ranges they enforce.
#pragma once
#include "params/state.h"

namespace zx {

// Picture rectangle and map parameters (the parameter form).
inline double &xcorner = state.xcorner, &xside = state.xside, &ycorner = state.ycorner,
              &yside = state.yside;
inline double &h = state.h, &p = state.p;
inline double& iter = state.iter;           // the iteration limit as typed
inline int& iterations = state.iterations;  // the limit used everywhere

// Colouring and attractor points.
inline int& coloring = state.coloring;  // 1 Z-mag, 2 invariant circle, 0 before the first form
inline double &icx = state.icx, &icy = state.icy, &icr = state.icr;
inline double &tsx = state.tsx, &tsy = state.tsy, &tsr = state.tsr;
inline int& targetflag = state.targetflag;

// Orbit explorer.
inline double &xtemp = state.xtemp, &ytemp = state.ytemp;
inline double &x = state.x, &y = state.y;

// Flow flags.
inline int& drawflag = state.drawflag;
inline int& helpflag = state.helpflag;

// Display and start-up choices.
inline int& mode = state.mode;
inline int &xres = state.xres, &yres = state.yres;
inline int& palflag = state.palflag;
inline int& altgetpixel = state.altgetpixel;
inline int& ansiforeground = state.ansiforeground;

// Defaults the entry screens offer, and the ranges they enforce.
namespace defaults {
constexpr double kXcorner = 0.0, kXside = 6.0, kYcorner = 0.0, kYside = 4.5;
constexpr double kH = 0.739, kP = 0.739, kIter = 256.0;
constexpr double kIcx = 1.470269, kIcy = 0.549898, kIcr = 0.206155;
constexpr double kTsx = 1.81179, kTsy = 2.242316, kTsr = 0.206155;
constexpr double kXtemp = 2.0, kYtemp = 2.5;
}  // namespace defaults

namespace limits {
constexpr double kXcornerMin = -8, kXcornerMax = 8;
constexpr double kXsideMax = 16, kSideFallback = 1.0;  // a side not above 0 becomes 1
constexpr double kYcornerMin = -6, kYcornerMax = 6;
constexpr double kYsideMax = 12;
constexpr double kStepMin = 0, kStepMax = 1;  // h and p
constexpr int kIterationsMin = 1, kIterationsMax = 2048;
constexpr double kPointMin = 0, kPointMax = 3;    // attractor and orbit points
constexpr double kRadiusMin = 0, kRadiusMax = 0.5;
}  // namespace limits

// The corrections applied right after a value is entered.
double clampxcorner(double v);
double clampxside(double v);
double clampycorner(double v);
double clampyside(double v);
double clampstep(double v);  // h and p
int iterationsfrom(double typed);
double clamppoint(double v);
double clampradius(double v);


}  // namespace zx
