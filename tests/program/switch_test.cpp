// SPDX-License-Identifier: MIT
// Start-up: the command-line switch, the coprocessor check and the font.
#include "program/driver.h"

#include "params/params.h"
#include "platform/bios.h"
#include "tests/support/pcfixture.h"

namespace {

// Puts a program name in front, so the first entry of args arrives as argv[1]. The pointers are
// gathered only after the insertion, which may move the strings, and a null ends the list.
int selects(std::vector<std::string> args) {
  args.insert(args.begin(), "zorpinex");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return zx::switchselectsbios(int(args.size()), argv.data());
}

// A g of either case counts in the first two places only: "ag" selects, "xyg" does not, and a g in
// the second argument is ignored. A missing or empty argument gives 0.
TEST(SwitchTest, FirstOrSecondCharacterOfTheFirstArgument) {
  const struct {
    std::vector<std::string> args;
    int want;
  } cases[] = {
      {{}, 0},         {{"x"}, 0},      {{"ab"}, 0},     {{""}, 0},       {{"g"}, 1},
      {{"G"}, 1},      {{"-g"}, 1},     {{"/G"}, 1},     {{"gif"}, 1},    {{"ag"}, 1},
      {{"xyg"}, 0},    {{"x", "g"}, 0}, {{"-"}, 0},      {{"Gx", "y"}, 1},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto& a : c.args) shown += "'" + a + "' ";
    EXPECT_EQ(selects(c.args), c.want) << shown;
  }
}

class StartupTest : public zxtest::PcTest {};

// With a coprocessor the check returns 1 and leaves the top left of the screen blank; booted
// without one, it returns 0 and prints the message.
TEST_F(StartupTest, CoprocessorCheck) {
  EXPECT_EQ(zx::coprocessor(), 1);
  EXPECT_EQ(zxtest::textAt(pc(), 1, 1, 5), "     ");
  boot("svga", pc::MachineSettings{false, 7});
  EXPECT_EQ(zx::coprocessor(), 0);
  EXPECT_EQ(pc().textScreenUtf8(), "Sorry; program won't run without floating point coprocessor :-(\n");
  EXPECT_EQ(pc().cursorRow(), 0);  // no line break follows
}

}  // namespace
