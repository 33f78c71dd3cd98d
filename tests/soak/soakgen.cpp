// SPDX-License-Identifier: MIT
#include "soakgen.h"

#include <cmath>
#include <cstdlib>
#include <random>

namespace soak {
namespace {

using Pool = std::vector<std::string>;

// Keys every menu and prompt refuses with two bells: none of them is a to e
// (or A to E), neither as a character nor as the scan code an extended key
// sends after its zero (F7-F10 send A-D, Ctrl+F4-F8 send a-e, so they are
// left out), and no Esc.
const Pool kMenuNoise = {
    "0", "5", "9", ".", "-", "+", "<Enter>", "<Tab>", "<Bksp>", "f", "x", "z", "<Space>",
    "<F1>", "<F2>", "<F3>", "<F4>", "<F5>", "<F6>", "<S-F1>", "<S-F4>", "<S-F7>", "<S-F10>",
    "<C-F1>", "<C-F2>", "<C-F3>", "<C-F9>", "<C-F10>", "<A-F1>", "<A-F5>", "<A-F8>", "<A-F10>",
    "<Up>", "<Down>", "<Left>", "<Right>"};

// Keys a float field ignores: no digit, sign, point, Enter, Esc or
// Backspace, and no extended key whose scan code is one of them.
const Pool kFieldNoise = {"f", "x", "z", "a", "b", "e", "A", "q", "<Tab>", "<Space>",
                          "<F1>", "<F2>", "<F3>", "<F6>", "<F7>", "<F10>", "<S-F3>", "<C-F5>",
                          "<A-F7>", "<Up>", "<Down>", "<Left>", "<Right>"};

// Key words the selection screen's loop ignores.
const Pool kSelectionNoise = {"a", "z", "7", ".", "<Tab>", "<Enter>", "<Bksp>", "<F3>", "<F6>",
                              "<S-F1>", "<C-F1>", "<A-F2>", "<F8>", "<F9>", "<F10>", "<Up>",
                              "<Left>"};

// Key words an input box ignores while it waits for F6 or Esc.
const Pool kBoxWaitNoise = {"a", "z", "7", "<Enter>", "<Tab>", "<F1>", "<F2>", "<F4>", "<F5>",
                            "<F7>", "<F8>", "<S-F6>", "<C-F6>", "<Down>", "<Right>"};

// Single-byte keys: any of them is one key to a screen that waits for any key.
const Pool kAnyKey = {"x", "q", "7", "<Esc>", "<Enter>", "<Tab>", "<Bksp>", "<Space>", "-"};

const int kModeWidth[5] = {320, 640, 800, 1024, 1280};

class Gen {
 public:
  explicit Gen(uint64_t seed) : rng_(seed) {}

  bool chance(int percent) { return int(rng_() % 100) < percent; }
  int range(int lo, int hi) { return lo + int(rng_() % uint64_t(hi - lo + 1)); }
  const std::string& pick(const Pool& p) { return p[rng_() % p.size()]; }

  void key(const std::string& k) {
    plan.script += k;
    plan.script += ' ';
    ++plan.keys;
  }
  void directive(const std::string& d) {
    plan.script += d;
    plan.script += ' ';
  }
  void type(const std::string& text) {
    for (char c : text) key(std::string(1, c));
  }
  void noise(const Pool& pool, int most) {
    if (chance(50)) return;
    for (int n = range(1, most); n > 0; --n) key(pick(pool));
  }
  void snap(const std::string& name) { directive("<snap " + name + ">"); }
  void poll(int n) { directive("<poll " + std::to_string(n) + ">"); }

  Plan plan;

 private:
  std::mt19937_64 rng_;
};

// The keys that pick letter (0 = a ... 4 = e) on a menu or prompt.
std::string choiceKey(Gen& g, int letter) {
  Pool v = {std::string(1, char('a' + letter)), std::string(1, char('A' + letter))};
  if (letter <= 3) v.push_back("<F" + std::to_string(7 + letter) + ">");
  v.push_back("<C-F" + std::to_string(4 + letter) + ">");
  return g.chance(70) ? v[0] : g.pick(v);
}

// One float field, typed as a user might: noise, a rejected entry, an edit
// with Backspace, Esc. Returns the text the field ends with ("" for the
// default, "\x1b" for Esc).
std::string field(Gen& g, int length, const Pool& values, bool mayDefault = true) {
  static const Pool kInvalid = {"1.2.3", "-", "+", ".", "--1", "1-", "+-2", "5..", "3+"};
  if (g.chance(8)) {
    g.noise(kFieldNoise, 3);
    g.key("<Esc>");
    return "\x1b";
  }
  auto typeWithNoise = [&](const std::string& text) {
    for (char c : text) {
      if (g.chance(12)) g.key(g.pick(kFieldNoise));
      g.key(std::string(1, c));
    }
  };
  g.noise(kFieldNoise, 2);
  if (g.chance(15)) {
    std::string bad = g.pick(kInvalid);
    if (int(bad.size()) > length - 1) bad.resize(size_t(length - 1));
    typeWithNoise(bad);
    g.key("<Enter>");  // refused: two bells, a second, the default again
  }
  if (g.chance(12)) {
    g.key("<Bksp>");  // on an empty field: nothing
    g.type("9");
    g.key("<Bksp>");  // erased: the default comes back
  }
  if (mayDefault && g.chance(35)) {
    g.key("<Enter>");
    return "";
  }
  std::string text = g.pick(values);
  typeWithNoise(text);
  if (int(text.size()) > length - 1) text.resize(size_t(length - 1));
  g.key("<Enter>");
  return text;
}

int iterationsOf(const std::string& text) {
  if (text == "\x1b") return 1;
  if (text.empty()) return 256;
  double v = std::strtod(text.c_str(), nullptr);
  double t = std::trunc(v);
  if (t < 1) return 1;
  if (t > 2048) return 2048;
  return int(t);
}

class Guided {
 public:
  Guided(uint64_t seed, const AdapterFacts& facts) : g_(seed), facts_(facts) {}

  Plan make(int passes) {
    g_.plan.switchG = g_.chance(25);
    g_.key(g_.pick(kAnyKey));  // the title
    g_.key(g_.pick(kAnyKey));  // the short help
    for (int pass = 0; pass < passes; ++pass) onePass();
    finish();
    return g_.plan;
  }

 private:
  void menus() {
    if (facts_.modeMenu) {
      g_.noise(kMenuNoise, 4);
      for (int letter = 0; letter < 5; ++letter)
        if (facts_.accepted.find(char('a' + letter)) == std::string::npos && g_.chance(8)) {
          g_.key(choiceKey(g_, letter));  // refused: a message, then the menu again
          g_.noise(kMenuNoise, 2);
          break;
        }
      // Small pictures mostly: the soak is about the program, not the engine.
      static const int weights[5] = {50, 35, 10, 4, 1};
      int total = 0;
      for (int l = 0; l < 5; ++l)
        if (facts_.accepted.find(char('a' + l)) != std::string::npos) total += weights[l];
      int r = g_.range(0, total - 1);
      mode_ = 0;
      for (int l = 0; l < 5; ++l) {
        if (facts_.accepted.find(char('a' + l)) == std::string::npos) continue;
        if (r < weights[l]) {
          mode_ = l;
          break;
        }
        r -= weights[l];
      }
      g_.key(choiceKey(g_, mode_));
    } else {
      mode_ = 0;
    }
    g_.noise(kMenuNoise, 3);
    g_.key(choiceKey(g_, g_.range(0, 4)));
  }

  // The form; returns the colouring letter chosen (0 = a, 1 = b).
  int form() {
    static const Pool kValues = {"0", "1", "2.5", "-3", "+4", ".5", "5.", "0.739", "0.5", "-0.1",
                                 "20", "3", "1.25", "-10", "0.0001", "12345678901234567890"};
    static const Pool kIterations = {"16", "24", "32", "40", "48", "64", "0.5", "-3", "20.9"};
    for (;;) {
      for (int row = 0; row < 6; ++row) field(g_, 15, kValues);
      // The default limit (256) only in the smaller modes.
      iterations_ = iterationsOf(field(g_, 15, kIterations, mode_ <= 1));
      g_.noise(kMenuNoise, 3);
      const int coloring = g_.chance(75) ? 0 : 1;
      g_.key(choiceKey(g_, coloring));
      g_.noise(kMenuNoise, 2);
      if (g_.chance(20))
        for (int n = g_.range(3, 12); n > 0; --n) g_.key("<Esc>");  // only bells here
      if (g_.chance(10)) {
        g_.key(choiceKey(g_, 1));  // start over
        continue;
      }
      g_.key(choiceKey(g_, 0));
      return coloring;
    }
  }

  void boxFields(int count) {
    static const Pool kPoint = {"1", "2.5", "0.2", "3", "0.05", "-1", "1.470269"};
    for (int i = 0; i < count; ++i) field(g_, 9, kPoint);
  }

  // The selection screen; false when the picture is abandoned.
  bool selection() {
    for (int n = g_.range(0, 3); n > 0; --n) {
      g_.noise(kSelectionNoise, 3);
      switch (g_.range(0, 2)) {
        case 0:
        case 1:
          g_.key(g_.chance(50) ? "<F4>" : "<F5>");
          boxFields(3);
          g_.noise(kBoxWaitNoise, 3);
          g_.key(g_.chance(70) ? "<F6>" : "<Esc>");
          break;
        case 2:
          // The fixed point (1, 1) never escapes: every F3 is one step,
          // and only Esc or the limit ends the run.
          g_.key("<F2>");
          if (g_.chance(30)) {
            boxFields(2);
            g_.noise(kBoxWaitNoise, 2);
            g_.key("<Esc>");
            break;
          }
          g_.type("1");
          g_.key("<Enter>");
          g_.type("1");
          g_.key("<Enter>");
          g_.key("<F6>");
          for (int k = std::min(iterations_ - 1, g_.range(0, 6)); k > 0; --k) {
            g_.key("<F3>");
            if (g_.chance(20)) g_.key(g_.pick({"a", "<Enter>", "<F6>", "<Tab>"}));
          }
          g_.key("<Esc>");
          break;
      }
    }
    g_.noise(kSelectionNoise, 3);
    if (g_.chance(10)) {
      g_.key("<Esc>");
      return false;
    }
    g_.key("<F7>");
    return true;
  }

  void save() {
    const std::string name = "s" + std::to_string(++snapCount_) + ".png";
    g_.snap(name);
    g_.key("<Tab>");
    if (fileSaves_ < 9) {
      ++fileSaves_;
      g_.plan.snaps.push_back(name);
      g_.key(g_.pick(kAnyKey));  // after the chime
    } else {
      ++g_.plan.fullSaves;
    }
  }

  void afterPicture(bool invariantCircle) {
    ++g_.plan.pictures;
    const int width = kModeWidth[mode_];
    const int r = g_.range(0, 99);
    if (r < 30) {
      save();
    } else if (r < 45) {
      g_.key("<Enter>");
      g_.poll(g_.range(1, 30));
      g_.key(g_.pick({"y", "x", "<Esc>", "<Enter>", "5"}));
      save();
    } else if (r < 55) {
      g_.poll(g_.range(1, width - 1));
      save();
    } else if (r < 65) {
      g_.poll(g_.range(1, width - 1));
      g_.key("<Enter>");
      g_.poll(g_.range(1, 30));
      g_.key(g_.pick({"y", "<Tab>", "<Esc>"}));
      if (g_.chance(50)) {
        save();
      } else {
        g_.key("z");
      }
    } else {
      if (g_.chance(40)) g_.poll(g_.range(1, width - 1));
      g_.key(g_.pick({"z", "<Esc>", "7", "<Bksp>", "a", "<Space>"}));
    }
    g_.key(g_.pick(kAnyKey));  // the listing: one page, two for the invariant circle
    if (invariantCircle) g_.key(g_.pick(kAnyKey));
  }

  void onePass() {
    menus();
    const int coloring = form();
    if (coloring == 1 && !selection()) return;
    afterPicture(coloring == 1);
  }

  void finish() {
    switch (g_.range(0, 2)) {
      case 0:
        break;  // Esc on the first menu
      case 1:
        if (facts_.modeMenu) g_.key(choiceKey(g_, 0));
        g_.noise(kMenuNoise, 2);
        g_.key("<Esc>");  // Esc on the palette menu
        break;
      case 2:
        if (facts_.modeMenu) g_.key(choiceKey(g_, 0));
        g_.key(choiceKey(g_, 0));
        for (int row = 0; row < 7; ++row) g_.key("<Enter>");
        if (g_.chance(50)) {
          g_.key("<Esc>");  // Esc at the colouring question quits
          break;
        }
        g_.key(choiceKey(g_, 0));
        g_.noise(kMenuNoise, 2);
        g_.key(choiceKey(g_, 2));  // "c: Quit program"
        return;
    }
    for (int n = g_.range(1, 8); n > 0; --n) g_.key("<Esc>");
  }

  Gen g_;
  AdapterFacts facts_;
  int mode_ = 0;
  int iterations_ = 256;
  int fileSaves_ = 0;
  int snapCount_ = 0;
};

}  // namespace

Plan guidedPlan(uint64_t seed, const AdapterFacts& facts, int passes) {
  return Guided(seed, facts).make(passes);
}

Plan chaosPlan(uint64_t seed, int length, const std::string& prefix) {
  Gen g(seed);
  g.plan.switchG = g.chance(25);
  struct Weighted {
    Pool keys;
    int weight;
  };
  static const std::vector<Weighted> kKinds = {
      {{"a", "b", "c", "d", "e"}, 24},
      {{"A", "B", "C", "D", "E", "x", "f"}, 6},
      {{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 7},
      {{".", "-", "+"}, 4},
      {{"<Enter>"}, 14},
      {{"<Tab>"}, 6},
      {{"<Esc>"}, 4},
      {{"<Bksp>"}, 4},
      {{"<F1>", "<F2>", "<F3>", "<F4>", "<F5>", "<F6>", "<F7>", "<F8>", "<F9>", "<F10>"}, 12},
      {{"<S-F1>", "<S-F5>", "<S-F7>", "<C-F2>", "<C-F4>", "<C-F7>", "<A-F3>", "<A-F6>", "<A-F10>"}, 4},
      {{"<Up>", "<Down>", "<Left>", "<Right>"}, 3},
  };
  int total = 0;
  for (const auto& k : kKinds) total += k.weight;
  int snaps = 0;
  auto emit = [&](const std::string& k) {
    if (g.plan.keys % 10 == 0) {
      const std::string name = prefix + "m" + std::to_string(g.plan.keys) + ".png";
      g.snap(name);
      g.plan.markers.push_back({name, g.plan.keys});
    }
    if (k == "<Tab>") {
      const std::string name = prefix + "t" + std::to_string(++snaps) + ".png";
      g.snap(name);
      g.plan.snaps.push_back(name);
    }
    g.key(k);
  };
  while (g.plan.keys < length) {
    const int r = g.range(0, 99);
    if (r < 2) {
      for (int n = g.range(5, 30); n > 0; --n) emit("<Esc>");
      continue;
    }
    if (r < 7) {
      // Through a form, if one is up, to a quick picture.
      for (int n = 0; n < 6; ++n) emit("<Enter>");
      g.type(g.chance(50) ? "16" : "40");
      emit("<Enter>");
      emit("a");
      emit("a");
      continue;
    }
    if (r < 11) {
      // Tab and Enter after a picture, at random points of it and of the cycling.
      for (int n = g.range(2, 6); n > 0; --n) {
        if (g.chance(50)) g.poll(g.range(1, 400));
        emit(g.chance(50) ? "<Tab>" : "<Enter>");
      }
      continue;
    }
    if (r < 19) g.poll(g.chance(70) ? g.range(1, 40) : g.range(41, 1500));
    int w = g.range(0, total - 1);
    for (const auto& k : kKinds) {
      if (w < k.weight) {
        emit(k.keys[size_t(g.range(0, int(k.keys.size()) - 1))]);
        break;
      }
      w -= k.weight;
    }
  }
  // A way out from any screen: Esc backs out of boxes and selection, skips
  // fields, quits the menus and the colouring question; c quits the form.
  for (int n = 0; n < 30; ++n) {
    emit("<Esc>");
    emit("<Esc>");
    emit("c");
    emit("x");
  }
  return g.plan;
}

}  // namespace soak
