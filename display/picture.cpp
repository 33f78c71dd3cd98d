// SPDX-License-Identifier: MIT
#include "display/picture.h"

#include <thread>
#include <utility>

#include "display/pixels.h"
#include "zorpinex/engine.h"
#include "params/params.h"
#include "platform/conio.h"

namespace zx {

namespace {
int g_threads = 0;
render::Path g_path = render::fastestpath();
std::function<void(const Parameters&)> g_watch;
}  // namespace

void setpicturewatch(std::function<void(const Parameters&)> watch) { g_watch = std::move(watch); }

void setrenderthreads(int n) { g_threads = n < 0 ? 0 : n; }

int renderthreads() {
  if (g_threads > 0) return g_threads;
  const unsigned n = std::thread::hardware_concurrency();
  return n ? int(n) : 1;
}

void setrenderpath(render::Path path) { g_path = path; }

render::Path renderpath() { return g_path; }

render::PictureDescription currentspec() { return descriptionof(stateparameters()); }

// The screen is only ever touched from here, on the program's own thread:
// the workers hand back colour indices and never see the display.
void vl() {
  cls(120);
  if (g_watch) g_watch(stateparameters());
  const render::PictureDescription desc = currentspec();
  render::RenderSettings settings;
  settings.threads = renderthreads();
  settings.path = renderpath();
  const int bottom = desc.height - 1;
  render::renderpicture(desc, settings, [&](int col, const uint8_t* colours) {
    plotcolumn(col, bottom, colours, desc.height);
    // A key ends the picture after a whole column and stays waiting.
    return !kbhit();
  });
  chord();
}

void chord() {
  sound(220);
  delay(100);
  sound(277);
  delay(100);
  sound(329);
  delay(100);
  sound(440);
  delay(100);
  nosound();
}

}  // namespace zx
