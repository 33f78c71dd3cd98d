// SPDX-License-Identifier: MIT
// One value of the parameter set as a user gives it, and what the set
// makes of it: the same table for the render command's files and options
// and for the page's links, which read it with one reader and must agree
// on what is a number, what is corrected, and the words for both.
#pragma once

namespace zxtest {

struct ValueCase {
  const char* name;
  const char* value;
  const char* error;    // what is wrong, in the reader's words; empty when read
  const char* written;  // the value once read and corrected, as it is written
  const char* note;     // the correction in one line; empty for none
};

inline constexpr ValueCase kValueCases[] = {
    // Strict decimal: the whole text, a leading + allowed, no inf or nan.
    {"h", "0.5", "", "0.5", ""},
    {"h", "+0.5", "", "0.5", ""},
    {"xcorner", "-1e-3", "", "-0.001", ""},
    {"xcorner", ".5", "", "0.5", ""},
    {"xcorner", "5.", "", "5", ""},
    {"yside", "1E-300", "", "1e-300", ""},
    {"h", "0.30000000000000004", "", "0.30000000000000004", ""},
    {"h", "abc", "h: 'abc' is not a number", "", ""},
    {"h", "", "h: '' is not a number", "", ""},
    {"h", "nan", "h: 'nan' is not a number", "", ""},
    {"h", "inf", "h: 'inf' is not a number", "", ""},
    {"h", "0x1p-1", "h: '0x1p-1' is not a number", "", ""},
    {"h", " 0.5", "h: ' 0.5' is not a number", "", ""},
    {"h", "0.5 ", "h: '0.5 ' is not a number", "", ""},
    {"h", "0. 5", "h: '0. 5' is not a number", "", ""},
    {"h", "+-1", "h: '+-1' is not a number", "", ""},
    {"h", "1e", "h: '1e' is not a number", "", ""},
    {"h", "1,5", "h: '1,5' is not a number", "", ""},
    // The form's and the dialogs' corrections, each said once.
    {"h", "1.5", "", "1", "h 1.5 is above 1; using 1"},
    {"p", "-0.2", "", "0", "p -0.2 is below 0; using 0"},
    {"h", "-0", "", "0", ""},
    {"xside", "-3", "", "1", "xside -3 is not above 0; using 1"},
    {"yside", "13", "", "12", "yside 13 is above 12; using 12"},
    {"xcorner", "-9", "", "-8", "xcorner -9 is below -8; using -8"},
    {"iterations", "0", "", "1", "iterations 0 is below 1; using 1"},
    {"iterations", "100.5", "", "100", "iterations 100.5 is not a whole number; using 100"},
    {"iterations", "1e300", "", "2048", "iterations 1e+300 is above 2048; using 2048"},
    // Past a double's range a number is still one, at the end of its side.
    {"h", "1e999", "", "1", "h inf is above 1; using 1"},
    {"h", "1e-999", "", "0", ""},
    {"xside", "-1e999", "", "1", "xside -inf is not above 0; using 1"},
    {"yside", "1e-400", "", "1", "yside 0 is not above 0; using 1"},
    {"iterations", "1e99999999999999999999", "", "2048", "iterations inf is above 2048; using 2048"},
    {"icr", "+0.7", "", "0.5", "icr 0.7 is above 0.5; using 0.5"},
    {"tsx", "3.5", "", "3", "tsx 3.5 is above 3; using 3"},
    // The names that are not numbers.
    {"coloring", "circle", "", "circle", ""},
    {"coloring", "mag", "coloring: 'mag' is not zmag or circle", "", ""},
    {"palette", "E", "", "e", ""},
    {"palette", "f", "palette: 'f' is not one of the letters a to e", "", ""},
    {"cycle", "+7", "", "7", ""},
    {"cycle", "1.5", "cycle: '1.5' is not a whole number from 0 to 2147483647", "", ""},
    {"cycle", "-1", "cycle: '-1' is not a whole number from 0 to 2147483647", "", ""},
    {"size", "320X200", "", "320x200", ""},
    {"size", "0x10", "size: '0x10' has a side of 0; sides are at least 1", "", ""},
    {"size", "10", "size: '10' is not WIDTHxHEIGHT with sides from 1 to 1000000", "", ""},
    {"size", "1000001x1", "size: '1000001x1' is not WIDTHxHEIGHT with sides from 1 to 1000000", "", ""},
    {"mode", "105H", "", "1024x768", ""},
    {"mode", "12h", "mode: '12h' is not one of 13h, 101h, 103h, 105h, 107h", "", ""},
    {"hue", "3", "unknown name 'hue'", "", ""},
};

}  // namespace zxtest
