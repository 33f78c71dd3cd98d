// SPDX-License-Identifier: MIT
#include "host/screenshot.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "host/process.h"

namespace host {

namespace {

constexpr char kPrefix[] = "zorpinex-";
constexpr char kSuffix[] = ".png";
constexpr long kLastNumber = 999999999;
// Names planted by someone else while we write: this many are stepped over.
constexpr int kTakenTries = 1000;

// The number in zorpinex-NNN.png, or -1.
long numberOf(const std::string& name) {
  const size_t p = sizeof kPrefix - 1, s = sizeof kSuffix - 1;
  if (name.size() <= p + s || name.compare(0, p, kPrefix) != 0 ||
      name.compare(name.size() - s, s, kSuffix) != 0)
    return -1;
  const std::string digits = name.substr(p, name.size() - p - s);
  if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::stol(digits);
}

// One axis of an area resample: from n source pixels to m, each output pixel
// the average of what it covers, weighted by the length covered.
std::vector<uint32_t> resampleLine(const uint32_t* src, size_t stride, int n, int m) {
  std::vector<uint32_t> out(static_cast<size_t>(m));
  for (int i = 0; i < m; ++i) {
    // In units of 1 / (n * m): output i covers [i * n, (i + 1) * n), source k
    // covers [k * m, (k + 1) * m).
    const long lo = long(i) * n, hi = long(i + 1) * n;
    uint64_t sum[3] = {0, 0, 0};
    for (long k = lo / m; k < n && k * m < hi; ++k) {
      const long w = std::min(hi, (k + 1) * m) - std::max(lo, k * m);
      const uint32_t p = src[size_t(k) * stride];
      sum[0] += uint64_t(w) * (p >> 16 & 0xFF);
      sum[1] += uint64_t(w) * (p >> 8 & 0xFF);
      sum[2] += uint64_t(w) * (p & 0xFF);
    }
    const uint64_t total = uint64_t(n), half = total / 2;
    out[size_t(i)] = uint32_t((sum[0] + half) / total) << 16 | uint32_t((sum[1] + half) / total) << 8 |
                     uint32_t((sum[2] + half) / total);
  }
  return out;
}

}  // namespace

long nextScreenshotNumber(const std::vector<std::string>& names) {
  long highest = 0;
  for (const std::string& n : names) highest = std::max(highest, numberOf(n));
  return highest + 1;
}

std::string screenshotName(long number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%03ld%s", kPrefix, number, kSuffix);
  return name;
}

PixelAspect displayAspect(int width, int height) {
  // Shown 4:3, a pixel is 4 / width wide and 3 / height tall: width / 4
  // pixels a unit across against height / 3 down.
  const uint64_t x = 3 * uint64_t(std::max(width, 1)), y = 4 * uint64_t(std::max(height, 1));
  const uint64_t g = std::gcd(x, y);
  return {uint32_t(x / g), uint32_t(y / g)};
}

pc::RgbImage aspectCorrected(const pc::RgbImage& image) {
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0) return image;
  const int outW = std::max(w, int(std::lround(h * 4.0 / 3.0)));
  const int outH = std::max(h, int(std::lround(outW * 3.0 / 4.0)));
  // Down the columns first, then along the rows.
  pc::RgbImage tall;
  tall.width = w;
  tall.height = outH;
  tall.pixels.resize(size_t(w) * size_t(outH));
  for (int x = 0; x < w; ++x) {
    const std::vector<uint32_t> col = resampleLine(image.pixels.data() + x, size_t(w), h, outH);
    for (int y = 0; y < outH; ++y) tall.pixels[size_t(y) * size_t(w) + size_t(x)] = col[size_t(y)];
  }
  pc::RgbImage out;
  out.width = outW;
  out.height = outH;
  out.pixels.resize(size_t(outW) * size_t(outH));
  for (int y = 0; y < outH; ++y) {
    const std::vector<uint32_t> row = resampleLine(tall.pixels.data() + size_t(y) * size_t(w), 1, w, outW);
    std::copy(row.begin(), row.end(), out.pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(outW)));
  }
  return out;
}

ScreenshotResult writeScreenshot(const ScreenshotSettings& settings, const pc::RgbImage& image) {
  ScreenshotResult r;
  const std::string dir = settings.dir.empty() ? "." : settings.dir;
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) {
    r.error = "cannot write a screenshot in " + dir + ": " + std::strerror(errno);
    return r;
  }
  while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);

  const pc::RgbImage corrected = settings.aspectCorrected ? aspectCorrected(image) : pc::RgbImage{};
  const pc::RgbImage& shot = settings.aspectCorrected ? corrected : image;
  const PixelAspect aspect = settings.aspectCorrected ? PixelAspect{} : displayAspect(image.width, image.height);
  long number = nextScreenshotNumber(names);
  for (int tries = 0; tries < kTakenTries && number <= kLastNumber; ++tries, ++number) {
    const std::string name = screenshotName(number);
    const std::string path = dir == "." ? name : dir + (dir.back() == '/' ? "" : "/") + name;
    const PngResult w = writePngFile(path, shot, aspect);
    if (w.nameTaken) continue;  // taken since we looked: the next one
    if (!w.error.empty()) {
      r.error = w.error;
      return r;
    }
    r.path = path;
    return r;
  }
  r.error = "no free screenshot name in " + dir;
  return r;
}

void takeScreenshot(const ScreenshotSettings& settings, const pc::RgbImage& image) {
  const ScreenshotResult r = writeScreenshot(settings, image);
  reportError(r.error.empty() ? "screenshot " + r.path : r.error);
}

}  // namespace host
