#include "clitest.h"

#include <dirent.h>

#include <algorithm>
#include <thread>

#include "engine/engine.h"

namespace clitest {

zxtest::RunResult render(const std::string& dir, std::vector<std::string> args, long fileLimitBytes) {
  args.insert(args.begin(), "render");
  return zxtest::runArgs(args, dir, fileLimitBytes);
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != ".." && n != ".stdout" && n != ".stderr") out.push_back(n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

std::vector<uint8_t> atonce(const zx::cli::Parameters& p, bool fast) {
  const auto s = zx::cli::specof(p);
  std::vector<uint8_t> img(size_t(s.width) * size_t(s.height));
  zx::render::RenderSettings rs;
  rs.threads = fast ? int(std::max(1u, std::thread::hardware_concurrency())) : 1;
  rs.path = fast ? zx::render::fastestpath() : zx::render::Path::scalar;
  zx::render::renderpicture(s, rs, [&](int col, const uint8_t* c) {
    for (int r = 0; r < s.height; ++r) img[size_t(s.height - 1 - r) * size_t(s.width) + size_t(col)] = c[r];
    return true;
  });
  return img;
}

zx::cli::Parameters pngparameters(const zxtest::IndexedPng& png) {
  std::string text;
  for (const auto& [k, v] : png.text)
    if (zx::cli::isparametername(k)) text += k + " = " + v + "\n";
  zx::cli::Parameters p = zx::cli::defaultparameters();
  zx::cli::readparametertext(p, text);
  return p;
}

}  // namespace clitest
