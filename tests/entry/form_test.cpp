// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "params/params.h"
#include "entry/form.h"
#include "entrytest.h"

namespace {

using entrytest::EntryTest;
using zxtest::textAt;

// Feeds scripted keys to the entry form on a virtual PC, then checks the values it leaves and the
// characters and attributes on the screen. A complete script is seven field texts joined by
// fields(), one key for the colouring prompt and one for the accept prompt. When it ends in
// acceptance, inputscreen returns; when the keys stop early, it throws, and runUntilKeysEnd
// catches that so a half-finished form can be examined. Results land in zx globals, which keep
// their values from one call to the next.
const char kLight = '\xB0', kMedium = '\xB1', kDark = '\xB2';
std::string n(int count, char c) { return std::string(size_t(count), c); }

class FormTest : public EntryTest {
 protected:
  // Runs the form until the keys run out, to look at it mid-way.
  void runUntilKeysEnd() {
    // Status 3 marks a script that ran dry. Quitting the form also throws pc::Exit, but with
    // status 0, so checking the status keeps a stray quit from passing as a stop in mid-form.
    try {
      zx::inputscreen();
      ADD_FAILURE() << "the form returned";
    } catch (const pc::Exit& e) {
      EXPECT_EQ(e.status, 3) << "ended other than by running out of keys";
    }
  }
  // Seven fields, each given as its keys ("" = Enter at once).
  static std::string fields(std::vector<std::string> typed) {
    // Missing trailing fields become empty strings, so a test lists only as many as it needs.
    typed.resize(7);
    std::string s;
    // Esc ends a field by itself, so text ending in Esc or Enter gets no extra Enter; a second one
    // would be taken by the next field and shift the rest of the script. Thus "-10" becomes
    // "-10\r", while "\x1b" stays as it is.
    for (auto& t : typed) s += t.empty() || (t.back() != '\r' && t.back() != '\x1b') ? t + "\r" : t;
    return s;
  }
};

TEST_F(FormTest, EnterEverywhereGivesTheExamplePicture) {
  // Starts from a value the form never yields here, so the 1 checked below must come from the
  // first "a"; the second "a" accepts the entries.
  zx::coloring = 0;
  keys(fields({}) + "aa");
  zx::inputscreen();
  EXPECT_EQ(zx::xcorner, 0.0);
  EXPECT_EQ(zx::xside, 6.0);
  EXPECT_EQ(zx::ycorner, 0.0);
  EXPECT_EQ(zx::yside, 4.5);
  EXPECT_EQ(zx::h, 0.739);
  EXPECT_EQ(zx::p, 0.739);
  EXPECT_EQ(zx::iter, 256.0);
  EXPECT_EQ(zx::iterations, 256);
  EXPECT_EQ(zx::coloring, 1);
  EXPECT_EQ(host.beeps(), 0);
}

struct Correction {
  int field;  // 0 xcorner ... 6 iter
  const char* typed;
  double expected;
  int iterations = 0;  // for the iteration field
};

double member(int field) {
  // The order must match the field numbers in Correction and the order in which the form asks; the
  // index is not checked, so it has to be 0 to 6.
  const double* members[] = {&zx::xcorner, &zx::xside, &zx::ycorner, &zx::yside, &zx::h, &zx::p, &zx::iter};
  return *members[field];
}

TEST_F(FormTest, FieldsAreCorrectedIntoRange) {
  const Correction cases[] = {
      {0, "-10", -8},  {0, "9", 8},     {0, "-7.5", -7.5}, {0, "\x1b", 0},
      {1, "20", 16},   {1, "-1", 1},    {1, "0", 1},       {1, "15.5", 15.5}, {1, "\x1b", 1},
      {2, "-7", -6},   {2, "6.5", 6},   {3, "0", 1},       {3, "13", 12},     {3, "-3", 1},
      {4, "1.5", 1},   {4, "-0.2", 0},  {5, "-0.1", 0},    {5, "0.5", 0.5},
      // The iteration limit as typed stays in iter; only iterations is limited.
      {6, "5000", 5000, 2048},
      {6, "99999999999999", 99999999999999.0, 2048},
      {6, "2048.7", 2048.7, 2048},
      {6, "99.9", 99.9, 99},
      {6, "0.5", 0.5, 1},
      {6, "-3", -3, 1},
      {6, "0", 0, 1},
      {6, "\x1b", 0, 1},
  };
  for (const Correction& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + ::testing::PrintToString(std::string(c.typed)));
    // Drops keys a failed case may have left, which would otherwise be typed into this one.
    host.setKeys({});
    std::vector<std::string> typed(7);
    // One field is typed per case and the other six take Enter. Typing "20" for field 1, for
    // example, must leave xside at 16, and Esc there gives 0, which is then raised to 1.
    typed[size_t(c.field)] = c.typed;
    keys(fields(typed) + "aa");
    zx::inputscreen();
    EXPECT_EQ(member(c.field), c.expected);
    // The other cases leave iterations at its 0 initialiser, which is no expected result.
    if (c.field == 6) {
      EXPECT_EQ(zx::iterations, c.iterations);
    }
  }
}

TEST_F(FormTest, CorrectionComesRightAfterItsFieldAndIsNotShown) {
  // xcorner is already -8 while the form waits in the second field, so the limit is applied per
  // field and not at the end; the row still reads -10.
  keys("-10\r");  // and no more keys: the form stops in the second field
  runUntilKeysEnd();
  EXPECT_EQ(zx::xcorner, -8.0);
  EXPECT_EQ(textAt(pc(), 17, 6, 16), "xcorner ==> -10 ");
  EXPECT_EQ(textAt(pc(), 17, 7, 31), "xside ====> 6.000000 [default] ");
}

TEST_F(FormTest, ScreenWithItsBackdropBoxHintsAndChoice) {
  keys(fields({}) + "B");
  runUntilKeysEnd();  // at the accept prompt
  EXPECT_EQ(zx::coloring, 2);

  auto attr = [&](int col, int row) { return int(pc().textAttr(col - 1, row - 1)); };
  // The runs add up to 78 cells, framed by a blank at columns 1 and 80. Column c of the backdrop
  // is therefore gradient[c - 2], which is where the substr offsets below come from.
  const std::string gradient = n(15, kLight) + n(16, kMedium) + n(16, kDark) + n(16, kMedium) + n(15, kLight);
  for (int row : {1, 4, 23, 25}) {
    EXPECT_EQ(textAt(pc(), 1, row, 80), " " + gradient + " ") << row;
    EXPECT_EQ(attr(1, row), 0x00);
    EXPECT_EQ(attr(2, row), 0x09);
    EXPECT_EQ(attr(79, row), 0x09);
    EXPECT_EQ(attr(80, row), 0x00);
  }
  // The backdrop beside the box, and the shadow in blue.
  EXPECT_EQ(textAt(pc(), 1, 10, 12), " " + gradient.substr(0, 11));
  // Columns 69 and 70 are the shadow; the backdrop resumes at column 71, index 69, and runs for 9
  // cells to column 79.
  EXPECT_EQ(textAt(pc(), 69, 10, 12), n(2, kLight) + gradient.substr(69, 9) + " ");
  EXPECT_EQ(attr(69, 10), 0x01);
  EXPECT_EQ(attr(71, 10), 0x09);
  EXPECT_EQ(textAt(pc(), 69, 5, 2), gradient.substr(67, 2));  // above the shadow
  EXPECT_EQ(attr(69, 5), 0x09);
  // The bottom shadow spans columns 15 to 70, 2 + 16 + 16 + 16 + 6 = 56 cells, as wide as the box
  // with its margins but moved two to the right. Its characters are those of the backdrop, so only
  // the attribute tells them apart.
  EXPECT_EQ(textAt(pc(), 13, 22, 58),
            gradient.substr(11, 2) + n(2, kLight) + n(16, kMedium) + n(16, kDark) + n(16, kMedium) + n(6, kLight));
  EXPECT_EQ(attr(14, 22), 0x09);
  EXPECT_EQ(attr(15, 22), 0x01);
  EXPECT_EQ(attr(70, 22), 0x01);
  EXPECT_EQ(attr(71, 22), 0x09);

  // The box, red on cyan with a blank margin, its separator over the sides.
  EXPECT_EQ(textAt(pc(), 13, 5, 56), " \xC9" + n(52, '\xCD') + "\xBB ");
  for (int row : {6, 15, 17, 20}) {
    EXPECT_EQ(textAt(pc(), 13, row, 2), " \xBA") << row;
    EXPECT_EQ(textAt(pc(), 67, row, 2), "\xBA ") << row;
  }
  EXPECT_EQ(textAt(pc(), 13, 16, 56), " \xC7" + n(52, '\xC4') + "\xB6 ");
  EXPECT_EQ(textAt(pc(), 13, 21, 56), " \xC8" + n(52, '\xCD') + "\xBC ");
  for (int row = 5; row <= 21; ++row) {
    EXPECT_EQ(attr(13, row), 0x34) << row;
    EXPECT_EQ(attr(68, row), 0x34) << row;
  }
  EXPECT_EQ(textAt(pc(), 17, 17, 49), "p = h: Heun's method       p = 0: Euler's method.");
  EXPECT_EQ(textAt(pc(), 17, 18, 49), "Press ENTER when image is done for color cycling.");
  EXPECT_EQ(textAt(pc(), 17, 19, 49), "Press TAB with or without cycling for  GIF  save.");
  EXPECT_EQ(textAt(pc(), 17, 20, 37), "Press any other key to clear screen. ");
  EXPECT_EQ(attr(17, 18), 0x34);

  // The fields in blue, each showing what was typed or its default.
  const char* rows[] = {"xcorner ==> 0.000000 [default] ", "xside ====> 6.000000 [default] ",
                        "ycorner ==> 0.000000 [default] ", "yside ====> 4.500000 [default] ",
                        "h ========> 0.739000 [default] ", "p ========> 0.739000 [default] ",
                        "iter. ====> 256.000000 [default] "};
  // Field k sits on row 6 + k. The labels are 12 characters long from column 17, which puts the
  // entry at column 29.
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(textAt(pc(), 17, 6 + k, int(std::string(rows[k]).size())), rows[k]);
    EXPECT_EQ(attr(17, 6 + k), 0x31);
    EXPECT_EQ(attr(29, 6 + k), 0x31);
  }
  EXPECT_EQ(textAt(pc(), 17, 13, 32), "Coloring:   a: Z-mag (automatic)");
  EXPECT_EQ(textAt(pc(), 17, 14, 49), "            b: Invariant Circle (choose your own)");
  EXPECT_EQ(textAt(pc(), 17, 15, 49), "a: Accept entries  b: Start over  c: Quit program");
  EXPECT_EQ(attr(17, 15), 0x31);
  // The chosen letter blinks yellow in its place, in lower case.
  EXPECT_EQ(attr(29, 14), 0xBE);
  EXPECT_EQ(attr(29, 13), 0x31);
  EXPECT_EQ(pc().cursorShape(), 0x2000);
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "entry/form"));
}

TEST_F(FormTest, ChoicesTakeUpperCaseAndBeepAtAnythingElse) {
  // x, Enter and 1 are refused at the colouring prompt before A is taken; Esc and z are refused at
  // the accept prompt before a. That makes five refusals of two beeps each.
  keys(fields({}) + "x\r1A" + "\x1bz" + "a");
  zx::inputscreen();
  EXPECT_EQ(zx::coloring, 1);
  EXPECT_EQ(pc().textAttr(28, 12), 0xBE);  // the a of row 13
  EXPECT_EQ(host.beeps(), 2 * 5);  // Esc at the accept prompt only beeps
}

TEST_F(FormTest, StartOverClearsTheEntryAndDrawsInTextModeAgain) {
  // The first b chooses the colouring and the second, at the accept prompt, starts over.
  keys(fields({"-10", "20"}) + "bb");
  runUntilKeysEnd();  // in the first field of the second round
  EXPECT_EQ(zx::coloring, 1);
  EXPECT_EQ(textAt(pc(), 17, 6, 31), "xcorner ==> 0.000000 [default] ");
  for (int row = 7; row <= 15; ++row) {
    // Rows 7 to 15 must be blank across the 52 inner columns, 15 to 66, with the right side of the
    // box still standing; row 6 already holds the new first field.
    EXPECT_EQ(textAt(pc(), 15, row, 54), n(52, ' ') + "\xBA ") << row;
    EXPECT_EQ(pc().textAttr(16, row - 1), 0x31) << row;
    EXPECT_EQ(pc().textAttr(65, row - 1), 0x31) << row;
  }
  EXPECT_EQ(textAt(pc(), 17, 16, 4), n(4, '\xC4'));
  EXPECT_EQ(textAt(pc(), 17, 17, 20), "p = h: Heun's method");

  host.setKeys({});
  // The first round would leave xcorner at -8 and xside at 16, so 0 and 6 below show that plain
  // Enter gives the defaults again and not the earlier entries.
  keys(fields({"-10", "20"}) + "bb" + fields({"", "", "3"}) + "Aa");
  zx::inputscreen();
  EXPECT_EQ(zx::xcorner, 0.0);  // the second round's entries count
  EXPECT_EQ(zx::xside, 6.0);
  EXPECT_EQ(zx::ycorner, 3.0);
  EXPECT_EQ(zx::coloring, 1);
}

TEST_F(FormTest, QuitFromTheColouringPromptOrTheAcceptPrompt) {
  // Esc quits at the colouring prompt, though at the accept prompt it only beeps; there C is the
  // way out, tried below on a freshly booted machine.
  keys(fields({}) + "\x1b");
  EXPECT_EQ(exitStatus([] { zx::inputscreen(); }), 0);
  expectFarewellScreen();

  boot("svga");
  keys(fields({}) + "bC");
  EXPECT_EQ(exitStatus([] { zx::inputscreen(); }), 0);
  expectFarewellScreen();
}

}  // namespace
