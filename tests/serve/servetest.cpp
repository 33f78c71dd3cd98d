// SPDX-License-Identifier: MIT
#include "servetest.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "params/decimal.h"

namespace servetest {

// Helpers that run the binary in a scratch folder and compare its pictures, reporting by string so
// a test can print the reason. An empty string means a match. renderrect goes through run and
// returns a path, or the error text if the render fails, which samepicture would then quote as not
// decoding.
std::string pagefolder() {
  const std::string dir = zxtest::makeScratchDir();
  std::ofstream(dir + "/index.html") << "<p>page</p>";
  return dir;
}

zxtest::RunResult run(const std::string& dir, const std::vector<std::string>& args) {
  return zxtest::runArgs(args, dir);
}

std::string samepicture(const std::string& a, const std::string& b) {
  const zxtest::IndexedPng pa = zxtest::readIndexedPng(a), pb = zxtest::readIndexedPng(b);
  if (!pa.ok) return a + " does not decode";
  if (!pb.ok) return b + " does not decode";
  if (pa.width != pb.width || pa.height != pb.height)
    return "sizes " + std::to_string(pa.width) + "x" + std::to_string(pa.height) + " and " +
           std::to_string(pb.width) + "x" + std::to_string(pb.height);
  // Indices mean nothing without their colours, so the palettes must match entry by entry before
  // pixels are compared.
  if (pa.palette != pb.palette) return "the colours differ";
  // Sizes are equal by now, so one index serves both pictures. At width 256, i = 515 is reported
  // as pixel 3, 2.
  for (size_t i = 0; i < pa.pixels.size(); ++i)
    if (pa.pixels[i] != pb.pixels[i])
      return "pixel " + std::to_string(i % size_t(pa.width)) + ", " + std::to_string(i / size_t(pa.width)) +
             " differs";
  return "";
}

std::string samepicturebytes(const std::string& a, const std::string& bbytes, const std::string& scratch) {
  const std::string path = scratch + "/compared.png";
  // The temporary stream closes at the end of this statement, so the bytes are on file before
  // samepicture reads them.
  std::ofstream(path, std::ios::binary) << bbytes;
  return samepicture(a, path);
}

std::string renderrect(const std::string& dir, const std::string& name, double left, double width, double bottom,
                       double height, const std::vector<std::string>& items) {
  std::vector<std::string> args = {"render",   "--xcorner", zx::shortest(left),   "--xside", zx::shortest(width),
                                   "--ycorner", zx::shortest(bottom), "--yside", zx::shortest(height),
                                   "--size",    "256x256",            "--quiet", "--force",  "-o", name};
  // The rectangle after the items, so that it counts over theirs.
  args.insert(args.begin() + 1, items.begin(), items.end());
  const auto r = run(dir, args);
  return r.status == 0 ? dir + "/" + name : "render failed: " + r.err;
}

namespace {

// Folders are entered but not listed, so an empty one leaves no trace, and one that can't be
// opened adds nothing. An entry whose stat fails is listed as a file.
void walk(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
  DIR* d = opendir((root + "/" + rel).c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    const std::string path = rel.empty() ? n : rel + "/" + n;
    struct stat st;
    if (stat((root + "/" + path).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) walk(root, path, out);
    else out.push_back(path);
  }
  closedir(d);
}

}  // namespace

std::vector<std::string> filesunder(const std::string& dir) {
  std::vector<std::string> out;
  walk(dir, "", out);
  // readdir promises no order; sorting lets two listings be compared with ==.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace servetest
