// SPDX-License-Identifier: MIT
// The window's screenshot key: numbered PNG files that follow one another in
// time, each telling viewers the 4:3 shape it is shown in.
#pragma once
#include <string>
#include <vector>

#include "host/png.h"
#include "pc/screen.h"

namespace host {

struct ScreenshotSettings {
  std::string dir = ".";
  bool aspectCorrected = false;  // write the picture resampled to 4:3 instead
};

// One more than the highest number of a zorpinex-NNN.png among the names;
// 1 when there is none. A number deleted below the highest is not used again.
long nextScreenshotNumber(const std::vector<std::string>& names);
std::string screenshotName(long number);

// The pixel shape of a picture of this size shown at 4:3.
PixelAspect displayAspect(int width, int height);
// The picture at 4:3 with square pixels, no smaller than it in either
// direction; each pixel is the exact area average of the pixels it covers,
// so every edge of the picture stays within one pixel.
pc::RgbImage aspectCorrected(const pc::RgbImage& image);

struct ScreenshotResult {
  std::string path;   // the file written
  std::string error;  // or one line saying why none was
};

// Writes the next numbered file in settings.dir. Only a name that exists
// moves on to the next number; any other failure leaves no file behind.
ScreenshotResult writeScreenshot(const ScreenshotSettings& settings, const pc::RgbImage& image);
// writeScreenshot, then one line on standard error: the path, or the reason.
void takeScreenshot(const ScreenshotSettings& settings, const pc::RgbImage& image);

}  // namespace host
