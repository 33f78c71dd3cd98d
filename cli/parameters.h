// One picture of the command line: the parameter set by its names, read
// from and written as text (options, parameter files, a PNG's text chunks),
// with the form's and the dialogs' defaults and corrections.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "zorpinex/engine.h"

namespace zx::cli {

// The longest side of a picture in any format (PNG readers commonly refuse
// more; GIF stops at 65535).
constexpr int kMaxSide = 1000000;

struct Parameters {
  double xcorner, xside, ycorner, yside;
  double h, p;
  double iterations;  // as given; corrected to a whole number from 1 to 2048
  render::Coloring coloring;
  double icx, icy, icr;
  double tsx, tsy, tsr;
  int palette;  // 0 to 4, the menu's letters a to e
  int cycle;    // frames of colour cycling shown before the picture is written
  int width, height;
};

// The defaults the form and the dialogs offer; 640 x 480, palette a.
Parameters defaultparameters();

// The names a parameter file, a PNG and the options use, in the order a
// written file lists them. "mode" is read, never written: it sets the size.
const std::vector<std::string>& parameternames();
bool isparametername(std::string_view name);
// The names whose value is a number, which a sweep can vary.
bool isnumericname(std::string_view name);

// Sets name from text. Returns an empty string, or what is wrong with the
// value in a few words ("'abc' is not a number").
std::string setparameter(Parameters& p, std::string_view name, std::string_view text);

// The numbers a sweep varies, by name (isnumericname).
double numericvalue(const Parameters& p, std::string_view name);
void setnumeric(Parameters& p, std::string_view name, double v);

// The form's and the dialogs' ranges, as they correct a typed value. Each
// change is described in one line ("h 1.5 is above 1; using 1") in notes.
Parameters corrected(const Parameters& p, std::vector<std::string>* notes);

// The picture the engine computes; the target set is drawn when all three of
// its values are above 0, with the invariant-circle colouring only.
render::PictureSpec descriptionof(const Parameters& p);

// A value as it is written: the shortest text that reads back as the same
// number.
std::string valuetext(const Parameters& p, std::string_view name);

// "name = value" lines of every parameter, with a comment line on top.
std::string parametertext(const Parameters& p);

// Reads "name = value" lines; # starts a comment, blank lines are skipped.
// Returns an empty string or one line: "LINE: what is wrong". Every name at
// most once; "size" and "mode" not both.
std::string readparametertext(Parameters& p, std::string_view text);

// The five mode sizes by their names (13h, 101h, 103h, 105h, 107h).
bool modesize(std::string_view mode, int& width, int& height);

}  // namespace zx::cli
