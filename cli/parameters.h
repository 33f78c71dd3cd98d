// SPDX-License-Identifier: MIT
// One picture of the command line: the parameter set (params/set.h) read
// from and written as text: options, parameter files, a PNG's text chunks.
#pragma once
#include <string>
#include <string_view>

#include "params/codec.h"
#include "params/set.h"

namespace zx::cli {

using zx::corrected;
using zx::defaultparameters;
using zx::isnumericname;
using zx::isparametername;
using zx::numericvalue;
using zx::ParameterReader;
using zx::Parameters;
using zx::parameternames;
using zx::setnumeric;
using zx::setparameter;
using zx::shortest;
using zx::descriptionof;
using zx::valuetext;

// "name = value" lines of every parameter, with a comment line on top.
std::string parametertext(const Parameters& p);

// Reads "name = value" lines; # starts a comment, blank lines are skipped.
// Returns an empty string or one line: "LINE: what is wrong". Every name at
// most once; "size" and "mode" not both.
std::string readparametertext(Parameters& p, std::string_view text);

}  // namespace zx::cli
