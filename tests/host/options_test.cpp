// SPDX-License-Identifier: MIT
// Host options are taken out of the command line; the rest is the program's.
#include "host/options.h"

#include <gtest/gtest.h>

namespace {

// Builds an argv like the one main gets, with the program's name first and a null after the last
// argument. The pointers lead into the strings of args, so the name has to be inserted before they
// are collected: a later insert would move the strings.
host::ParseResult parse(std::vector<std::string> args) {
  args.insert(args.begin(), "zorpinex");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return host::parseHostOptions(int(args.size()), argv.data());
}

TEST(OptionsTest, HostOptionsAndTheProgramsArgument) {
  auto r = parse({"--headless", "--keys", "k.txt", "-g", "--adapter=vga", "--console-color", "0x1E",
                  "--no-fpu", "--log", "t.log", "--", "--x"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.keysFile, "k.txt");
  EXPECT_EQ(r.options.logFile, "t.log");
  EXPECT_EQ(r.options.adapter, "vga");
  EXPECT_EQ(r.options.consoleColor, 0x1E);
  EXPECT_TRUE(r.options.noFpu);
  // The program keeps its own name, the single-dash -g and what follows "--". The "--" itself is
  // dropped, and --x gets through only because it stands behind it.
  EXPECT_EQ(r.options.programArgs, (std::vector<std::string>{"zorpinex", "-g", "--x"}));
}

TEST(OptionsTest, WindowAndSound) {
  auto r = parse({"--scale", "integer", "--volume=35", "--mute", "--fullscreen"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.scale, host::ScaleMode::Integer);
  EXPECT_EQ(r.options.volume, 35);
  EXPECT_TRUE(r.options.mute);
  EXPECT_TRUE(r.options.fullscreen);
  // With nothing but the program's name, the defaults show.
  r = parse({});
  EXPECT_EQ(r.options.scale, host::ScaleMode::Sharp);
  EXPECT_EQ(r.options.volume, 100);
  EXPECT_FALSE(r.options.mute);
  EXPECT_EQ(parse({"--scale=smooth"}).options.scale, host::ScaleMode::Smooth);
}

TEST(OptionsTest, BadOptionsAreOneLineErrors) {
  // Some entries are wrong only in their setting: --keys k.txt is accepted in the first test,
  // where --headless is given too. Others sit just past a limit, such as volume 101 and colour
  // 256, or are number forms that a lenient parser would take, such as " 5" and "+5".
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"}, {"--adapter", "cga"}, {"--console-color", "256"}, {"--console-color", "x"},
      {"--keys"},       {"--keys", "k.txt"},  {"--threads", "-1"},
      {"--scale", "blurry"}, {"--scale"}, {"--volume", "101"}, {"--volume", "-1"},
      {"--volume", "loud"},
      {"--threads", " 5"}, {"--threads", "5 "}, {"--threads", "+5"}, {"--threads", "0x10"},
      {"--headless", "--screenshot-aspect"}, {"--screenshot-dir", "/nonexistent"},
  };
  for (const auto& args : bad) {
    auto r = parse(args);
    EXPECT_FALSE(r.error.empty()) << args[0];
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

// Counts are decimal: a leading zero is not octal. Colours may be hex.
TEST(OptionsTest, NumbersAreDecimalUnlessWrittenAsHex) {
  // Read as octal, 010 would be 8, so the 10 tells the two readings apart.
  EXPECT_EQ(parse({"--threads", "010"}).options.threads, 10);
  EXPECT_EQ(parse({"--console-color", "010"}).options.consoleColor, 10);
  EXPECT_EQ(parse({"--console-color", "0x1f"}).options.consoleColor, 0x1F);
}

}  // namespace
