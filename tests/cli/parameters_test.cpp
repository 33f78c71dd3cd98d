// SPDX-License-Identifier: MIT
// The command line's parameter set: text in and out, the form's
// corrections, the target-set rule, sweeps, frame selection and names.
#include <gtest/gtest.h>

#include <cmath>

#include "cli/colours.h"
#include "cli/options.h"
#include "cli/parameters.h"
#include "cli/progress.h"
#include "cli/sweep.h"
#include "display/palettetable.h"
#include "parametercases.h"
#include "pc/screen.h"

namespace {

using namespace zx::cli;

// Compares by the written text of each name, so it covers whatever parameternames() lists but is
// only as exact as valuetext(). The round-trip test therefore also compares two of the numbers
// directly.
bool same(const Parameters& a, const Parameters& b) {
  for (const auto& n : parameternames())
    if (valuetext(a, n) != valuetext(b, n)) return false;
  return true;
}

TEST(ParametersTest, TextReadsBackToTheSameNumbersBitForBit) {
  Parameters p = defaultparameters();
  // Fixes the names, their order and the default values, since this is the text users keep in
  // files.
  EXPECT_EQ(parametertext(p),
            "# zorpinex picture parameters\n"
            "xcorner = 0\nxside = 6\nycorner = 0\nyside = 4.5\nh = 0.739\np = 0.739\n"
            "iterations = 256\ncoloring = zmag\nicx = 1.470269\nicy = 0.549898\nicr = 0.206155\n"
            "tsx = 1.81179\ntsy = 2.242316\ntsr = 0.206155\npalette = a\ncycle = 0\nsize = 640x480\n");
  p.xcorner = 0.1 + 0.2;  // 0.30000000000000004
  // The next double above 0.5, which is lost if too few digits are written.
  p.h = std::nextafter(0.5, 1.0);
  p.yside = 1e-300;
  p.coloring = zx::render::Coloring::circle;
  // Palettes are written as letters, 0 as a, so 4 is the last one, e.
  p.palette = 4;
  p.cycle = 2147483647;
  p.width = 1000000;
  p.height = 1;
  // Starts from the defaults, so a name that is not written or not read back shows up as a
  // difference from p.
  Parameters q = defaultparameters();
  ASSERT_EQ(readparametertext(q, parametertext(p)), "");
  EXPECT_TRUE(same(p, q));
  EXPECT_EQ(q.xcorner, 0.1 + 0.2);
  EXPECT_EQ(q.h, std::nextafter(0.5, 1.0));
}

TEST(ParametersTest, FileSyntaxAndItsErrors) {
  Parameters p = defaultparameters();
  // One text with a blank line, comments, leading blanks, a tab, a carriage return and an equals
  // sign without spaces. mode is another way to give the size: 13h sets 320 by 200.
  EXPECT_EQ(readparametertext(p, "# a comment\n\n  h = 0.5   # trailing\r\n\tmode = 13h\ncoloring=circle\n"), "");
  EXPECT_EQ(p.h, 0.5);
  EXPECT_EQ(p.width, 320);
  EXPECT_EQ(p.height, 200);
  EXPECT_EQ(p.coloring, zx::render::Coloring::circle);

  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"hue = 3\n", "line 1: unknown name 'hue'"},
      {"\nh = abc\n", "line 2: h: 'abc' is not a number"},
      {"h = \n", "line 1: h: '' is not a number"},
      {"h = 1e999x\n", "line 1: h: '1e999x' is not a number"},
      {"h = nan\n", "line 1: h: 'nan' is not a number"},
      {"h 0.5\n", "line 1: expected name = value"},
      {"h = 0.5\nh = 0.6\n", "line 2: h given twice"},
      {"size = 10x10\nmode = 13h\n", "line 2: size given twice (size or mode)"},
      {"size = 0x10\n", "line 1: size: '0x10' has a side of 0; sides are at least 1"},
      {"size = 1000001x1\n", "line 1: size: '1000001x1' is not WIDTHxHEIGHT with sides from 1 to 1000000"},
      {"size = 10\n", "line 1: size: '10' is not WIDTHxHEIGHT with sides from 1 to 1000000"},
      {"mode = 12h\n", "line 1: mode: '12h' is not one of 13h, 101h, 103h, 105h, 107h"},
      {"palette = f\n", "line 1: palette: 'f' is not one of the letters a to e"},
      {"coloring = mag\n", "line 1: coloring: 'mag' is not zmag or circle"},
      {"cycle = 1.5\n", "line 1: cycle: '1.5' is not a whole number from 0 to 2147483647"},
      {"cycle = -1\n", "line 1: cycle: '-1' is not a whole number from 0 to 2147483647"},
  };
  for (const auto& c : cases) {
    Parameters q = defaultparameters();
    EXPECT_EQ(readparametertext(q, c.text), c.error) << c.text;
  }
}

TEST(ParametersTest, CorrectionsAreTheFormsAndEachIsSaidInOneLine) {
  // Range is tested before wholeness, so a value gets one note at most: 2048.7 is said to be above
  // 2048, not that it is no whole number. A side that is not above 0 becomes 1, as it has no
  // smallest allowed value to move to.
  const struct {
    const char* name;
    const char* given;
    double used;
    const char* note;  // empty: no correction
  } cases[] = {
      {"h", "1.5", 1, "h 1.5 is above 1; using 1"},
      {"p", "-0.2", 0, "p -0.2 is below 0; using 0"},
      {"xside", "-3", 1, "xside -3 is not above 0; using 1"},
      {"xside", "0", 1, "xside 0 is not above 0; using 1"},
      {"yside", "13", 12, "yside 13 is above 12; using 12"},
      {"xcorner", "-9", -8, "xcorner -9 is below -8; using -8"},
      {"ycorner", "6", 6, ""},
      {"h", "-0", 0, ""},  // becomes 0, as typed into the form, without a word
      {"iterations", "0.9", 1, "iterations 0.9 is below 1; using 1"},
      {"iterations", "2048.7", 2048, "iterations 2048.7 is above 2048; using 2048"},
      {"iterations", "1e300", 2048, "iterations 1e+300 is above 2048; using 2048"},
      {"iterations", "100.5", 100, "iterations 100.5 is not a whole number; using 100"},
      {"icr", "0.6", 0.5, "icr 0.6 is above 0.5; using 0.5"},
      {"tsx", "3.5", 3, "tsx 3.5 is above 3; using 3"},
  };
  for (const auto& c : cases) {
    Parameters p = defaultparameters();
    // Setting accepts a number outside its range without an error; only corrected() brings it into
    // range and says so.
    ASSERT_EQ(setparameter(p, c.name, c.given), "");
    std::vector<std::string> notes;
    const Parameters q = corrected(p, &notes);
    EXPECT_EQ(numericvalue(q, c.name), c.used) << c.name << " " << c.given;
    if (*c.note) {
      // Fatal, because notes[0] below needs the entry to exist.
      ASSERT_EQ(notes.size(), 1u) << c.name << " " << c.given;
      EXPECT_EQ(notes[0], c.note);
    } else {
      EXPECT_TRUE(notes.empty());
    }
  }
}

// The table the page's links are held to as well (tests/web): a value in a
// file and as an option reads, is corrected and is said the same way.
TEST(ParametersTest, FilesAndOptionsReadEveryValueAsLinksDo) {
  // Each case runs through the file reader and the option parser. A case with an error ends there;
  // the others go on through corrected().
  for (const auto& c : zxtest::kValueCases) {
    const std::string name = c.name, value = c.value, what = name + "=" + value;
    Parameters p = defaultparameters();
    const std::string fileerror = readparametertext(p, name + " = " + value + "\n");
    Options o;
    const std::string optionerror = parseoptions({"--" + name, value}, o);
    if (*c.error) {
      // A file drops the blanks around a value, as it does around a name.
      if (value.find(' ') == std::string::npos) {
        EXPECT_EQ(fileerror, "line 1: " + std::string(c.error)) << what;
      }
      // An unknown name never reaches the value check among options, so the option parser answers
      // in its own words.
      if (name == "hue") {
        EXPECT_EQ(optionerror, "unknown option --hue (see zorpinex render --help)");
      } else {
        EXPECT_EQ(optionerror, "--" + std::string(c.error)) << what;
      }
      continue;
    }
    ASSERT_EQ(fileerror, "") << what;
    EXPECT_EQ(optionerror, "") << what;
    std::vector<std::string> notes;
    const Parameters q = corrected(p, &notes);
    // mode is not written back under its own name; it shows as the size it stands for.
    EXPECT_EQ(valuetext(q, name == "mode" ? "size" : name), c.written) << what;
    EXPECT_EQ(notes, *c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{}) << what;
  }
}

// Every name of the set is an option of its own, and --help lists it.
TEST(ParametersTest, EveryNameIsAnOptionThatHelpDescribes) {
  std::vector<std::string> names = parameternames();
  // mode is an option too, but parameternames() leaves it out because it is only another way to
  // set size.
  names.push_back("mode");
  for (const auto& n : names) {
    Options o;
    // The value x may well be refused; what matters is that the refusal is not about the option's
    // name.
    EXPECT_EQ(parseoptions({"--" + n, "x"}, o).find("unknown option"), std::string::npos) << n;
    // The space after the name keeps "--h" from being found inside "--help".
    EXPECT_NE(std::string(helptext()).find("--" + n + " "), std::string::npos) << n;
  }
  for (const auto& m : zx::kModeSizes)
    EXPECT_NE(std::string(helptext()).find(std::string(m.name) + " " + std::to_string(m.width) + "x" +
                                           std::to_string(m.height)),
              std::string::npos)
        << m.name;
}

TEST(ParametersTest, TheTargetSetIsDrawnWithTheCircleAndThreeValuesAboveZero) {
  Parameters p = defaultparameters();
  // The defaults colour by zmag, so there is no target set even though its three values are above
  // 0.
  EXPECT_FALSE(descriptionof(p).target);  // Z-mag never has one
  p.coloring = zx::render::Coloring::circle;
  EXPECT_TRUE(descriptionof(p).target);  // the dialog's defaults are all above 0
  // Setting any one of the three to 0 is enough to drop the target set.
  for (const char* n : {"tsx", "tsy", "tsr"}) {
    Parameters q = p;
    setnumeric(q, n, 0);
    EXPECT_FALSE(descriptionof(q).target) << n;
  }
  const auto s = descriptionof(p);
  EXPECT_EQ(s.width, 640);
  EXPECT_EQ(s.iterations, 256);
  EXPECT_EQ(s.icr, 0.206155);
}

TEST(SweepTest, FrameValuesRunFromFromToToInEqualSteps) {
  EXPECT_EQ(sweepvalue(0.1, 0.7, 0, 7), 0.1);
  EXPECT_EQ(sweepvalue(0.1, 0.7, 6, 7), 0.7);  // exactly, though 0.1 + 0.6 is not
  // Value k of n is from + (to - from) * k / (n - 1), multiplied before it is divided; another
  // order could differ in the last bit.
  EXPECT_EQ(sweepvalue(0.1, 0.7, 3, 7), 0.1 + (0.7 - 0.1) * 3 / 6);
  // A sweep may run downwards: 2 + (1 - 2) * 1 / 4 = 1.75.
  EXPECT_EQ(sweepvalue(2, 1, 1, 5), 1.75);
  // With a single frame the divisor n - 1 would be 0, so this case has to be handled apart.
  EXPECT_EQ(sweepvalue(0.3, 0.9, 0, 1), 0.3);  // one frame takes FROM

  Sweep s;
  s.frames = 11;
  Vary v;
  ASSERT_EQ(parsevary("h=0.5:1", v), "");
  s.vary.push_back(v);
  ASSERT_EQ(parsevary("iterations=10:20", v), "");
  s.vary.push_back(v);
  ASSERT_EQ(parsevary("cycle=0:254", v), "");
  s.vary.push_back(v);
  // Frame 5 is halfway through frames 0 to 10, so each varied value is the middle of its range:
  // 0.75, 15 and 127.
  const Parameters f = frameparameters(defaultparameters(), s, 5);
  EXPECT_EQ(f.h, 0.75);
  EXPECT_EQ(f.iterations, 15);
  EXPECT_EQ(f.cycle, 127);
  EXPECT_EQ(f.p, 0.739);  // what is not varied stays

  EXPECT_EQ(parsevary("h=0.5", v), "'h=0.5' is not NAME=FROM:TO");
  // palette is a parameter, but a letter has no values in between to sweep through.
  EXPECT_EQ(parsevary("palette=0:1", v), "'palette' is not a number of the picture");
  EXPECT_EQ(parsevary("h=x:1", v), "'x' is not a number");
  ASSERT_EQ(parsevary("xcorner=-1e-3:+2", v), "");
  EXPECT_EQ(v.from, -1e-3);
  EXPECT_EQ(v.to, 2);
}

TEST(SweepTest, ShardsAndRangesPickFramesAndTogetherCoverEachOnce) {
  EXPECT_EQ(selectedframes(5, {}), (std::vector<int>{0, 1, 2, 3, 4}));
  // The fields are first frame, last frame, shard and number of shards; -1 as the last means up to
  // the end. Shard 1 of 3 takes the frames that leave 1 when divided by 3.
  EXPECT_EQ(selectedframes(10, {0, -1, 1, 3}), (std::vector<int>{1, 4, 7}));
  // The shard goes by the frame's own number, not by its place in the range: from 3 to 6, shard 0
  // of 2 starts at 4. Machines given different ranges thus still agree on who draws what.
  EXPECT_EQ(selectedframes(10, {3, 6, 0, 2}), (std::vector<int>{4, 6}));
  // More shards than frames leaves some with nothing to do, which is no error.
  EXPECT_EQ(selectedframes(2, {0, -1, 3, 4}), (std::vector<int>{}));
  // 37 does not divide by 5, so the shards have unequal lengths, 8 or 7 frames, and still must
  // neither overlap nor leave a gap.
  std::vector<int> seen(37, 0);
  for (int k = 0; k < 5; ++k)
    for (int f : selectedframes(37, {0, -1, k, 5})) ++seen[size_t(f)];
  for (int n : seen) EXPECT_EQ(n, 1);
}

TEST(SweepTest, FileNamesCarryOneFrameNumber) {
  // The pattern reaches a formatting step, so only a narrow set of % forms is allowed. The number
  // after %0 is a least width: %01d still writes 42 in full. Two frame numbers in one name are
  // refused.
  const struct {
    const char* pattern;
    const char* error;
    bool numbered;
    const char* frame42;
  } cases[] = {
      {"out.png", "", false, "out.png"},
      {"out-%04d.png", "", true, "out-0042.png"},
      {"f%d.gif", "", true, "f42.gif"},
      {"100%%-%01d.png", "", true, "100%-42.png"},
      {"dir/a%09d.png", "", true, "dir/a000000042.png"},
      {"a%s.png", "a % in the file name must be %d, %0Nd (N from 1 to 9) or %%", false, ""},
      {"a%4d.png", "a % in the file name must be %d, %0Nd (N from 1 to 9) or %%", false, ""},
      {"a%00d.png", "a % in the file name must be %d, %0Nd (N from 1 to 9) or %%", false, ""},
      {"a%", "a % in the file name must be %d, %0Nd (N from 1 to 9) or %%", false, ""},
      {"%d-%d.png", "the file name has more than one frame number", false, ""},
  };
  for (const auto& c : cases) {
    bool numbered = false;
    EXPECT_EQ(checkpattern(c.pattern, numbered), c.error) << c.pattern;
    // framename() is only called with a pattern that checkpattern() has accepted.
    if (!*c.error) {
      EXPECT_EQ(numbered, c.numbered) << c.pattern;
      EXPECT_EQ(framename(c.pattern, 42), c.frame42);
    }
  }
}

TEST(ColoursTest, CyclingRotatesEntriesOneToTwoFiftyFiveAndLeavesBlack) {
  // Palette 1 turned by no steps must equal the table, channel by channel.
  const Colours c0 = cycledcolours(1, 0);
  for (int e = 0; e < 256; ++e)
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(c0[size_t(3 * e + ch)], uint8_t(zx::palette[1][e][ch]));
  const Colours c1 = cycledcolours(1, 1);
  // Register z shows what register z + 1 showed; 255 takes register 1's.
  for (int z = 1; z < 255; ++z) EXPECT_EQ(c1[size_t(3 * z + 1)], c0[size_t(3 * (z + 1) + 1)]);
  // The turn skips entry 0, so 255 is followed by 1.
  EXPECT_EQ(c1[3 * 255 + 2], c0[3 * 1 + 2]);
  // 254 steps bring register 1 to 1 + 254 = 255, one step short of a full round of 255.
  EXPECT_EQ(cycledcolours(1, 254)[3 * 1 + 2], c0[3 * 255 + 2]);
  EXPECT_EQ(c1[0] | c1[1] | c1[2], 0);
  // The top 6-bit value must reach full brightness: 63 gives 255, where a plain shift by two would
  // stop at 252. 42 gives 42 * 255 / 63 = 170.
  EXPECT_EQ(zx::eightbits(63), 255);
  EXPECT_EQ(zx::eightbits(42), 170);
  EXPECT_EQ(zx::eightbits(0), 0);
  // The virtual DAC turns 6 bits into 8 for the screen by the same rule.
  for (int c = 0; c < 64; ++c) EXPECT_EQ(zx::eightbits(uint8_t(c)), pc::dacTo8(uint8_t(c))) << c;
}

TEST(ProgressTest, TheLineSaysFramePercentRateAndTimeLeft) {
  // The percent is cut, not rounded, so 0.456 shows 45 and 100 appears only at the end.
  EXPECT_EQ(Progress::line(12, 3, 40, 0.456, 1.25e6, 42), "frame 12 (3/40)   45%  1.2 Mpixel/s  0:42 left");
  EXPECT_EQ(Progress::line(0, 1, 1, 1.0, 3e8, 0), "frame 0 (1/1)  100%  300.0 Mpixel/s  0:00 left");
  // A negative time means it is not known yet and shows as dashes.
  EXPECT_EQ(Progress::line(0, 1, 1, 0, 0, -1), "frame 0 (1/1)    0%  0.0 Mpixel/s  --:-- left");
  // From an hour up the hours get their own field: 3725 seconds are 1 hour, 2 minutes and 5
  // seconds.
  EXPECT_EQ(Progress::line(7, 2, 9, 0.5, 1e6, 3725), "frame 7 (2/9)   50%  1.0 Mpixel/s  1:02:05 left");
  // The last argument replaces the word "frame" for work counted in other units.
  EXPECT_EQ(Progress::line(2, 3, 3, 0.25, 1e6, 1, "band"), "band 2 (3/3)   25%  1.0 Mpixel/s  0:01 left");
}

TEST(ProgressTest, TheAtlasLineSaysCellsPercentRateAndTimeLeft) {
  // 1234 of 65536 is 1.88 percent and shows as 1, and 12345 cells a second show as 12.3 thousand.
  EXPECT_EQ(Progress::cellline(1234, 65536, 12345, 42), "cells 1234/65536    1%  12.3 kcell/s  0:42 left");
  EXPECT_EQ(Progress::cellline(3072, 3072, 5e5, 0), "cells 3072/3072  100%  500.0 kcell/s  0:00 left");
  EXPECT_EQ(Progress::cellline(0, 10, 0, -1), "cells 0/10    0%  0.0 kcell/s  --:-- left");
  // The percent of whole counts: 29 of 100 is 29, where 0.29 * 100 falls below.
  EXPECT_EQ(Progress::cellline(29, 100, 1e3, 3725), "cells 29/100   29%  1.0 kcell/s  1:02:05 left");
}

}  // namespace
