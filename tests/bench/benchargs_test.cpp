// SPDX-License-Identifier: MIT
// The benchmarks' options: what they can use is taken, anything else ends
// the benchmark with one line and status 2 before anything is timed.
#include "bench/benchargs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The starting values differ from those TakesWhatItCanUse passes, so an option that fails to store
// its value is noticed.
struct Parsed {
  int reps = 5;
  double mib = 4;
  std::string out = "x";
  double rect[2] = {0, 0};
};

// Takes the words by value because argv needs writable char pointers into strings that live until
// the parse is over.
void parse(std::vector<std::string> words, Parsed& got) {
  zxbench::Args args("bench_x", "Times x.");
  args.whole("--reps", got.reps, 1, 1000, "repetitions");
  args.number("--band-mib", "N", got.mib, 0.001, "bands");
  args.text("--out", "FILE", got.out, "the file");
  args.add("--rect", "A B", 2, "two numbers", [&](char** v) {
    for (int k = 0; k < 2; ++k)
      if (!zxbench::Args::numberof(v[k], got.rect[k])) return "'" + std::string(v[k]) + "' is not a number";
    return std::string();
  });
  // The program name goes in before the pointers are gathered, as a later insert could move the
  // strings and leave argv dangling.
  words.insert(words.begin(), "bench_x");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // argv ends in a null pointer as main's does, and the count passed on leaves it out.
  argv.push_back(nullptr);
  args.parse(int(words.size()), argv.data());
}

TEST(BenchArgs, TakesWhatItCanUse) {
  Parsed got;
  // "-o" and "-1.5" begin with a dash but stand where a value is due, so they must be taken as
  // values.
  parse({"--reps", "7", "--band-mib", "0.5", "--out", "-o", "--rect", "-1.5", "2e3"}, got);
  EXPECT_EQ(got.reps, 7);
  EXPECT_EQ(got.mib, 0.5);
  EXPECT_EQ(got.out, "-o");
  EXPECT_EQ(got.rect[0], -1.5);
  EXPECT_EQ(got.rect[1], 2000);
}

TEST(BenchArgs, AnythingElseIsOneLineAndStatus2) {
  const struct {
    std::vector<std::string> words;
    const char* says;
  } cases[] = {
      {{"--bogus"}, "bench_x: unknown option --bogus \\(see --help\\)\n"},
      {{"--reps"}, "bench_x: --reps takes N\n"},
      {{"--reps", "0"}, "bench_x: --reps: '0' is not a whole number from 1 to 1000\n"},
      {{"--reps", "3x"}, "bench_x: --reps: '3x' is not a whole number from 1 to 1000\n"},
      {{"--reps", "99999999999"}, "bench_x: --reps: '99999999999' is not a whole number from 1 to 1000\n"},
      {{"--band-mib", "nan"}, "bench_x: --band-mib: 'nan' is not a number from 0.001\n"},
      {{"--band-mib", ""}, "bench_x: --band-mib: '' is not a number from 0.001\n"},
      {{"--rect", "1"}, "bench_x: --rect takes A B\n"},
      {{"--rect", "1", "y"}, "bench_x: --rect: 'y' is not a number\n"},
  };
  for (const auto& c : cases) {
    Parsed got;
    // Each parse runs in a child process, since it ends in an exit. The pattern is anchored at
    // both ends, so any further output on stderr fails the case; that is also why the brackets in
    // the first message are escaped.
    EXPECT_EXIT(parse(c.words, got), ::testing::ExitedWithCode(2), std::string("^") + c.says + "$")
        << c.words[0];
  }
  Parsed got;
  EXPECT_EXIT(parse({"--help"}, got), ::testing::ExitedWithCode(0), "");
}

}  // namespace
