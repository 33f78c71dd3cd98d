// SPDX-License-Identifier: MIT
// A picture as its user describes it, by the parameter set's names: the
// rectangle, the map's steps, the iteration limit, the colouring with its
// attractor points, the palette, the colour cycling and the size. The same
// set, with the same defaults, ranges and words, serves the parameter form,
// the command line, its files, the page's links, the icon and the tests.
// Plain values only: nothing of the running program.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "zorpinex/engine.h"

namespace zx {

// Defaults the entry screens offer, and the ranges they enforce.
namespace defaults {
constexpr double kXcorner = 0.0, kXside = 6.0, kYcorner = 0.0, kYside = 4.5;
constexpr double kH = 0.739, kP = 0.739, kIter = 256.0;
constexpr double kIcx = 1.470269, kIcy = 0.549898, kIcr = 0.206155;
constexpr double kTsx = 1.81179, kTsy = 2.242316, kTsr = 0.206155;
constexpr double kXtemp = 2.0, kYtemp = 2.5;
constexpr int kWidth = 640, kHeight = 480;
}  // namespace defaults

namespace limits {
constexpr double kXcornerMin = -8, kXcornerMax = 8;
constexpr double kXsideMax = 16, kSideFallback = 1.0;  // a side not above 0 becomes 1
constexpr double kYcornerMin = -6, kYcornerMax = 6;
constexpr double kYsideMax = 12;
constexpr double kStepMin = 0, kStepMax = 1;  // h and p
constexpr int kIterationsMin = 1, kIterationsMax = 2048;
constexpr double kPointMin = 0, kPointMax = 3;  // attractor and orbit points
constexpr double kRadiusMin = 0, kRadiusMax = 0.5;
constexpr int kPalettes = 5;                 // the menu's letters a to e
constexpr int kCycleMax = 2147483647;        // frames of colour cycling
// The longest side of a picture in any format: the engine's.
constexpr int kMaxSide = render::kMaxSide;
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

struct Parameters {
  double xcorner, xside, ycorner, yside;
  double h, p;
  double iterations;  // as given; corrected to a whole number from 1 to 2048
  render::Coloring coloring;
  double icx, icy, icr;
  double tsx, tsy, tsr;
  int palette;  // 0 to 4, the menu's letters a to e
  int cycle;    // frames of colour cycling shown before the picture is kept
  int width, height;
};

// The defaults the form and the dialogs offer; 640 x 480, palette a.
Parameters defaultparameters();

// The names, in the order a written set lists them. "mode" is read, never
// written: it sets the size.
const std::vector<std::string>& parameternames();
bool isparametername(std::string_view name);
// The names whose value is a number, which a sweep can vary.
bool isnumericname(std::string_view name);
// The numbers by name (isnumericname).
double numericvalue(const Parameters& p, std::string_view name);
void setnumeric(Parameters& p, std::string_view name, double v);

// The video modes a picture is drawn in, in the mode menu's order (a to
// e), by their names and numbers, with their sizes.
struct ModeSize {
  const char* name;
  int number;
  int width, height;
};
inline constexpr ModeSize kModeSizes[] = {{"13h", 0x13, 320, 200},
                                          {"101h", 0x101, 640, 480},
                                          {"103h", 0x103, 800, 600},
                                          {"105h", 0x105, 1024, 768},
                                          {"107h", 0x107, 1280, 1024}};
// "13h" or "13H"; false for a name not in the table.
bool modesize(std::string_view mode, int& width, int& height);
// By the mode's number; null for a number not in the table.
const ModeSize* modenumbered(int number);

// The form's and the dialogs' ranges, as they correct a typed value. Each
// change is said in one line ("h 1.5 is above 1; using 1") in notes.
Parameters corrected(const Parameters& p, std::vector<std::string>* notes);

// A target set is given when its point and radius are all above 0 (the
// dialog's rule); it is drawn with the invariant-circle colouring only.
bool targetsetgiven(double tsx, double tsy, double tsr);
bool drawstargetset(const Parameters& p);

// The picture the engine computes.
render::PictureDescription descriptionof(const Parameters& p);

}  // namespace zx
