// SPDX-License-Identifier: MIT
#include "golden.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cells.h"
#include "host/headless/headless_host.h"
#include "host/png.h"
#include "images.h"
#include "pc/vga.h"
#include "runbinary.h"

namespace zxtest {

namespace {

namespace fs = std::filesystem;

// How to rewrite the goldens of the test that is running.
std::string regenerate() {
  // current_test_info is null outside a running test; the broad filter then stands in for the
  // exact suite and test name.
  std::string filter = "Golden";
  if (const auto* t = ::testing::UnitTest::GetInstance()->current_test_info())
    filter = std::string(t->test_suite_name()) + "." + t->name();
  return "after an intended change: ZX_UPDATE_GOLDENS=1 ctest --test-dir build -R '" + filter + "'";
}

bool updating() {
  const char* v = std::getenv("ZX_UPDATE_GOLDENS");
  // Unset, empty and "0" leave updating off; any other value turns it on, even "no".
  return v && *v && std::string(v) != "0";
}

fs::path goldenPath(const std::string& name, const char* ext) {
  return fs::path(ZX_SOURCE_DIR) / "tests" / "data" / (name + ext);
}

fs::path diffPath(const std::string& name, const char* ext) {
  // The name may contain a subfolder, so the folder made is that of the finished path, not just
  // the diff root.
  const fs::path p = fs::path(ZX_GOLDEN_DIFF_DIR) / (name + ext);
  fs::create_directories(p.parent_path());
  return p;
}

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps line ends as they are, since the goldens are compared byte for byte.
  std::ofstream(path, std::ios::binary) << text;
}

std::string hexColor(uint32_t c) {
  // Room for the hash, six digits and the terminator; snprintf would cut off anything above
  // FFFFFF.
  char s[8];
  std::snprintf(s, sizeof s, "#%06X", unsigned(c));
  return s;
}

// The golden picture dimmed, and every pixel that differs in bright red.
pc::RgbImage diffImage(const PngImage& want, const pc::RgbImage& got) {
  // want is indexed by positions in got, so both must have the same number of pixels. checkPicture
  // gets here only after comparing the sizes.
  pc::RgbImage d = got;
  for (size_t i = 0; i < d.pixels.size(); ++i) {
    const uint32_t w = want.rgb[i];
    if (w != got.pixels[i]) {
      d.pixels[i] = 0xFF0000;
    } else {
      // Dividing the sum of three channels by 9 gives a third of their average: white is 765 / 9 =
      // 85. Equal pixels thus stay dark and grey beside the red ones.
      const uint32_t grey = (((w >> 16) & 255) + ((w >> 8) & 255) + (w & 255)) / 9;
      d.pixels[i] = grey << 16 | grey << 8 | grey;
    }
  }
  return d;
}

// Empty when the picture equals the golden (or the golden was rewritten),
// else what differs.
std::string checkPicture(const pc::RgbImage& got, const std::string& name) {
  const fs::path golden = goldenPath(name, ".png");
  const PngImage want = readPng(golden.string());
  // Decoded pixels are compared, not file bytes, so a golden compressed differently still matches.
  // This comes before the updating test, so goldens that already match are not rewritten.
  if (want.ok && want.width == got.width && want.height == got.height && want.rgb == got.pixels) return {};
  if (updating()) {
    fs::create_directories(golden.parent_path());
    if (std::string err = host::writePng(golden.string(), got); !err.empty()) return err;
    std::fprintf(stderr, "golden written: %s\n", golden.c_str());
    return {};
  }
  const fs::path shown = diffPath(name, ".png");
  host::writePng(shown.string(), got);
  std::ostringstream why;
  if (!want.ok) {
    why << golden.string() << " is missing or unreadable";
  } else if (want.width != got.width || want.height != got.height) {
    why << "the screen is " << got.width << " x " << got.height << ", " << golden.string() << " "
        << want.width << " x " << want.height;
  } else {
    // Counting down from the last pixel leaves first at the lowest differing index. The message
    // turns it into a position by remainder and quotient: on a screen 640 wide, index 645 is (5,
    // 1).
    size_t differing = 0, first = 0;
    for (size_t i = got.pixels.size(); i-- > 0;)
      if (want.rgb[i] != got.pixels[i]) ++differing, first = i;
    const fs::path diff = diffPath(name, ".diff.png");
    host::writePng(diff.string(), diffImage(want, got));
    why << differing << " pixels differ from " << golden.string() << ", the first at ("
        << first % size_t(got.width) << ", " << first / size_t(got.width) << "): want "
        << hexColor(want.rgb[first]) << ", got " << hexColor(got.pixels[first])
        << "\n  the differences in red: " << diff.string();
  }
  why << "\n  the screen: " << shown.string();
  return why.str();
}

std::string checkText(const std::string& text, const std::string& name) {
  const fs::path golden = goldenPath(name, ".txt");
  // Kept apart from want so that a missing golden is not taken for an empty one; empty text would
  // otherwise match a file that does not exist.
  const bool exists = fs::exists(golden);
  const std::string want = exists ? readFile(golden.string()) : std::string();
  if (exists && want == text) return {};
  if (updating()) {
    writeText(golden, text);
    std::fprintf(stderr, "golden written: %s\n", golden.c_str());
    return {};
  }
  const fs::path got = diffPath(name, ".txt");
  writeText(got, text);
  std::ostringstream why;
  if (!exists) {
    why << golden.string() << " is missing";
  } else {
    // Both texts are read in step up to the first line that differs or is absent on one side,
    // which is shown as (end). Texts that differ only in a final newline run out together and show
    // (end) twice.
    std::istringstream a(want), b(text);
    std::string la, lb;
    int line = 1;
    for (;; ++line) {
      const bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
      if (ea || eb || la != lb) {
        if (ea) la = "(end)";
        if (eb) lb = "(end)";
        break;
      }
    }
    why << "differs from " << golden.string() << " at line " << line << ":\n    want " << la
        << "\n    got  " << lb;
  }
  why << "\n  the text now: " << got.string();
  return why.str();
}

::testing::AssertionResult verdict(const std::string& why) {
  // An empty string means success throughout the checks; only a failure gets the command for
  // rewriting.
  if (why.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why << "\n" << regenerate();
}

}  // namespace

::testing::AssertionResult matchesGoldenText(const std::string& text, const std::string& name) {
  return verdict(checkText(text, name));
}

::testing::AssertionResult matchesGolden(pc::Machine& m, const std::string& name) {
  // The outcome is held back rather than returned, so one run also checks the text, and writes or
  // rewrites both files where both differ.
  std::string why = checkPicture(host::snapImage(m), name);
  const pc::VideoKind kind = m.vga().kind();
  // In the other video kinds the picture alone decides and no text golden is looked for.
  if (kind == pc::VideoKind::Text || kind == pc::VideoKind::Planar16) {
    const std::string text = checkText(screenDump(m), name);
    if (!why.empty() && !text.empty()) why += "\n";
    why += text;
  }
  return verdict(why);
}

}  // namespace zxtest
