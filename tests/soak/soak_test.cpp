// SPDX-License-Identifier: MIT
// Long runs of the whole program on random keys, in every adapter profile:
// it never crashes, hangs or leaks (the sanitizer build's binary runs here
// under ASan, UBSan and LeakSanitizer), and every file it saves decodes and
// is the picture that was on the screen.
//
// CI runs a few fixed seeds per profile. For a long run:
//   ZX_SOAK_SECONDS=3600 ZX_SOAK_SEED=7 test_soak --gtest_filter='SoakLong.*'
// (scripts/soak.sh does this on the sanitizer build).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <set>

#include "pc/adapter.h"
#include "soakgen.h"
#include "runbinary.h"
#include "soakkit.h"

namespace soak {
namespace {

using zxtest::kFarewell;
using zxtest::kFarewellG;

// Generous: a real hang runs into it, a slow machine does not.
constexpr int kRunTimeout = 900;

std::vector<std::string> profiles() {
  std::vector<std::string> names;
  for (const auto& p : pc::adapterProfiles()) names.push_back(p.name);
  return names;
}

ChildResult runScript(const std::string& dir, const std::string& script, const std::string& adapter,
                      bool switchG) {
  spit(dir + "/keys.txt", script);
  Child c;
  c.cwd = dir;
  c.args = {"--headless", "--keys", "keys.txt", "--adapter", adapter};
  if (switchG) c.args.push_back("g");
  c.timeoutSeconds = kRunTimeout;
  return run(c);
}

// What the profile does with the mode menu, as the program shows it: the
// menu's title line tells the mode menu from the palette menu.
AdapterFacts probe(const std::string& adapter) {
  static std::mutex mu;
  static std::map<std::string, AdapterFacts> cache;
  std::lock_guard<std::mutex> lock(mu);
  if (auto it = cache.find(adapter); it != cache.end()) return it->second;
  AdapterFacts f;
  auto menuTitle = [&](const std::string& keys) {
    const std::string dir = scratch();
    runScript(dir, "x x " + keys + " <snap m.png> <Esc> <Esc>", adapter, false);
    const std::string title = readCells(readPng(dir + "/m.png"), 14, 11, 55, 16);
    removeTree(dir);
    return title;
  };
  f.modeMenu = menuTitle("").find("GRAPHICS MODE") != std::string::npos;
  if (f.modeMenu)
    for (char l = 'a'; l <= 'e'; ++l)
      if (menuTitle(std::string(1, l)).find("PALETTE") != std::string::npos) f.accepted += l;
  cache[adapter] = f;
  return f;
}

// Without a second window the screen cannot be read back through video
// memory: that adapter is what the program's g switch is for, and a user of
// it saves with the switch.
bool needsSwitch(const std::string& adapter) { return adapter == "svga-single-window"; }

struct Stats {
  long runs = 0, keys = 0, pictures = 0, gifs = 0, snapsCompared = 0, fullSaves = 0;
};

bool isSnapName(const std::string& n) {
  return std::regex_match(n, std::regex("(s[0-9]+|c[0-9]+_[tm][0-9]+)\\.png"));
}

// The sanitizers and the host speak on standard error; a clean run says
// nothing there, or only that the script ran out.
void expectCleanEnd(const ChildResult& r, bool mayRunOut, const std::string& where) {
  EXPECT_FALSE(r.timedOut) << where << ": no end within " << kRunTimeout << " s";
  if (mayRunOut && r.status == 3) {
    EXPECT_EQ(r.err, "zorpinex: key script ended\n") << where;
  } else {
    EXPECT_EQ(r.status, 0) << where << "\n" << r.err.substr(0, 4000);
    EXPECT_EQ(r.err, "") << where;
  }
}

void guidedRun(const std::string& adapter, uint64_t seed, int passes, Stats& st) {
  const AdapterFacts facts = probe(adapter);
  ASSERT_FALSE(facts.modeMenu && facts.accepted.find('a') == std::string::npos) << adapter;
  const Plan plan = guidedPlan(seed, facts, passes);
  const std::string dir = scratch();
  const std::string where = adapter + " guided seed " + std::to_string(seed) + " in " + dir;
  const bool g = plan.switchG || needsSwitch(adapter);
  const ChildResult r = runScript(dir, plan.script, adapter, g);
  ++st.runs;
  st.keys += plan.keys;
  st.pictures += plan.pictures;
  st.fullSaves += plan.fullSaves;
  expectCleanEnd(r, false, where);
  EXPECT_EQ(r.out, g ? kFarewellG : kFarewell) << where;

  // Exactly the files it was asked for: zorpin01.gif on in save order, each
  // the picture of the screen it was saved from.
  std::set<std::string> expected = {"keys.txt"};
  for (size_t k = 0; k < plan.snaps.size(); ++k) {
    const std::string name = "zorpin0" + std::to_string(k + 1) + ".gif";
    expected.insert(name);
    std::string why;
    EXPECT_TRUE(gifShowsSnap(readGif(dir + "/" + name), readPng(dir + "/" + plan.snaps[k]), &why))
        << where << ": " << name << " vs " << plan.snaps[k] << ": " << why;
    ++st.gifs;
    ++st.snapsCompared;
  }
  for (const std::string& n : listDir(dir)) {
    if (!isSnapName(n)) {
      EXPECT_TRUE(expected.count(n)) << where << ": unexpected file " << n;
    }
  }
  for (const std::string& n : expected) EXPECT_TRUE(std::ifstream(dir + "/" + n).good()) << where << ": " << n << " missing";
  if (!::testing::Test::HasFailure()) removeTree(dir);
}

// Chaos scripts quit soon and often (Esc on a menu, c on the form): the
// run goes on with a new process and a new script in the same directory,
// which fills up with saved files as a user's would, until the keys are fed.
void chaosRun(const std::string& adapter, uint64_t seed, long length, Stats& st) {
  const std::string dir = scratch();
  const std::string where = adapter + " chaos seed " + std::to_string(seed) + " in " + dir;
  std::vector<std::string> tabSnaps;
  long fed = 0;
  for (int proc = 1; fed < length && proc <= 30 && !::testing::Test::HasFailure(); ++proc) {
    const Plan plan = chaosPlan(seed * 100 + uint64_t(proc), int(length - fed), "c" + std::to_string(proc) + "_");
    const ChildResult r = runScript(dir, plan.script, adapter, plan.switchG || needsSwitch(adapter));
    ++st.runs;
    expectCleanEnd(r, true, where + " process " + std::to_string(proc));
    long reached = 0;
    for (const auto& [name, keys] : plan.markers)
      if (std::ifstream(dir + "/" + name).good()) reached = keys;
    fed += std::max(reached, 1L);
    tabSnaps.insert(tabSnaps.end(), plan.snaps.begin(), plan.snaps.end());
  }
  st.keys += fed;

  // Saves number the files without gaps; each file is the screen of one of
  // the Tabs, later files of later Tabs.
  std::vector<std::string> gifs;
  for (const std::string& n : listDir(dir)) {
    if (n == "keys.txt" || isSnapName(n)) continue;
    if (std::regex_match(n, std::regex("zorpin0[1-9]\\.gif"))) {
      gifs.push_back(n);
    } else {
      ADD_FAILURE() << where << ": unexpected file " << n;
    }
  }
  for (size_t k = 0; k < gifs.size(); ++k)
    EXPECT_EQ(gifs[k], "zorpin0" + std::to_string(k + 1) + ".gif") << where;
  size_t next = 0;
  for (const std::string& name : gifs) {
    const Gif g = readGif(dir + "/" + name);
    ++st.gifs;
    if (!g.ok) {
      ADD_FAILURE() << where << ": " << name << ": " << g.error;
      continue;
    }
    bool matched = false;
    for (; next < tabSnaps.size() && !matched; ++next) {
      const Png s = readPng(dir + "/" + tabSnaps[next]);
      if (!s.ok) continue;  // that Tab's snap was never taken: the run ended first
      ++st.snapsCompared;
      matched = gifShowsSnap(g, s);
    }
    EXPECT_TRUE(matched) << where << ": " << name << " is none of the screens a Tab saw";
  }
  if (!::testing::Test::HasFailure()) removeTree(dir);
}

class Soak : public ::testing::TestWithParam<std::string> {};

TEST_P(Soak, GuidedPassesSaveWhatTheyShow) {
  Stats st;
  guidedRun(GetParam(), 1000 + std::hash<std::string>{}(GetParam()) % 1000, 6, st);
}

TEST_P(Soak, AnyKeyAnywhere) {
  Stats st;
  chaosRun(GetParam(), 11000 + std::hash<std::string>{}(GetParam()) % 1000, 400, st);
  std::printf("%ld processes, %ld keys fed, %ld files decoded, %ld screens compared\n", st.runs, st.keys,
              st.gifs, st.snapsCompared);
}

INSTANTIATE_TEST_SUITE_P(Profiles, Soak, ::testing::ValuesIn(profiles()), [](const auto& param) {
  std::string n = param.param;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

// The long run: profile after profile, guided and chaos in turn, until the
// time is up; prints what it did.
TEST(SoakLong, UntilTimeIsUp) {
  const char* secs = std::getenv("ZX_SOAK_SECONDS");
  if (!secs) GTEST_SKIP() << "set ZX_SOAK_SECONDS (and ZX_SOAK_SEED) for a long run";
  const double limit = std::atof(secs);
  const uint64_t seed0 = std::getenv("ZX_SOAK_SEED") ? std::strtoull(std::getenv("ZX_SOAK_SEED"), nullptr, 10) : 1;
  const std::vector<std::string> names = profiles();
  Stats st;
  const auto start = std::chrono::steady_clock::now();
  uint64_t seed = seed0 * 1000003;
  for (long i = 0;; ++i) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed >= limit || ::testing::Test::HasFailure()) break;
    const std::string& adapter = names[size_t(i) % names.size()];
    if (i % 2 == 0) {
      guidedRun(adapter, seed++, 12, st);
    } else {
      chaosRun(adapter, seed++, 2000, st);
    }
  }
  std::printf(
      "soak: seed %llu: %ld runs, %ld keys fed, %ld guided pictures drawn, %ld files decoded, "
      "%ld screens compared, %ld saves refused with nine files\n",
      static_cast<unsigned long long>(seed0), st.runs, st.keys, st.pictures, st.gifs, st.snapsCompared,
      st.fullSaves);
}

}  // namespace
}  // namespace soak
