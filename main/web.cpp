// SPDX-License-Identifier: MIT
// zorpinex in a web page: the entry point the page's script calls. It alone
// knows both the program and the web back end: it runs the program on a
// virtual PC with the page as its host, turns the pictures the program
// draws into links, and computes linked pictures with the engine.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/picture.h"
#include "host/common/layout.h"
#include "host/web/keys.h"
#include "host/web/web_host.h"
#include "main/run.h"
#include "main/webview.h"
#include "params/params.h"
#include "pc/adapter.h"
#include "pc/font.h"
#include "pc/machine.h"
#include "program/reset.h"

namespace {

std::unique_ptr<host::web::WebHost> g_host;
std::string g_link;  // the query of the program's latest picture
std::string g_text;   // the last string handed to the page
std::string g_notes;  // corrections of the latest linked picture
pc::RgbImage g_image;
std::vector<uint8_t> g_rgba;

// The parameter set of the picture that is starting, as the program hands it out.
void notePicture(const zx::Parameters& picture) {
  g_link = host::web::viewQuery(picture);
  EM_ASM({ Module.zxPicture(UTF8ToString($0)); }, g_link.c_str());
}

const char* hand(std::string s) {
  g_text = std::move(s);
  return g_text.c_str();
}

void toRgba(const pc::RgbImage& img) {
  g_rgba.resize(img.pixels.size() * 4);
  uint8_t* o = g_rgba.data();
  for (uint32_t px : img.pixels) {
    *o++ = uint8_t(px >> 16);
    *o++ = uint8_t(px >> 8);
    *o++ = uint8_t(px);
    *o++ = 255;
  }
}

}  // namespace

extern "C" {

// Runs the program once, to its farewell; the status as the process's.
// The page waits for it (the program yields to the page while it waits).
EMSCRIPTEN_KEEPALIVE int zx_run() {
  static pc::RomFonts fonts;
  if (std::string err = pc::loadRomFonts(pc::defaultFont16Path(), pc::defaultFont8Path(), fonts);
      !err.empty()) {
    std::fprintf(stderr, "zorpinex: %s\n", err.c_str());
    return 2;
  }
  // Every run starts as a fresh process would.
  zx::resetprogramstate();
  auto machine = std::make_unique<pc::Machine>(*pc::findAdapter("svga"), fonts);
  g_host = std::make_unique<host::web::WebHost>();
  g_host->presentNow(*machine);
  zx::ProgramSettings settings;
  settings.onpicture = notePicture;
  const int status = host::runProgram(*machine, *g_host, {"zorpinex"}, settings);
  // The farewell stays on the canvas.
  g_host->presentNow(*machine);
  // Said explicitly: the page does not rely on the call's own promise.
  EM_ASM({ Module.zxEnded($0); }, status);
  return status;
}

// A key press: the page action (see host::web::PageAction).
EMSCRIPTEN_KEEPALIVE int zx_key(const char* code, const char* key, int mods) {
  const host::web::PageKey k = host::web::pageKey(code, key, unsigned(mods));
  if (k.action == host::web::PageAction::Program && g_host) g_host->pushKey(k.word);
  return int(k.action);
}

// The link query of the program's latest picture, or "".
EMSCRIPTEN_KEEPALIVE const char* zx_link() { return g_link.c_str(); }

// Computes the picture of a link query into the image below; returns "" or
// why not. Corrections, one per line, follow from zx_notes().
EMSCRIPTEN_KEEPALIVE const char* zx_view(const char* query) {
  zx::Parameters pp;
  std::vector<std::string> notes;
  std::string err = host::web::parseView(query, pp, notes);
  g_notes.clear();
  for (auto& n : notes) g_notes += n + "\n";
  if (!err.empty()) return hand(err);
  host::web::renderView(pp, zx::renderthreads(), g_image);
  toRgba(g_image);
  g_link = host::web::viewQuery(pp);
  return hand("");
}
EMSCRIPTEN_KEEPALIVE const char* zx_notes() { return g_notes.c_str(); }
EMSCRIPTEN_KEEPALIVE const uint8_t* zx_image() { return g_rgba.data(); }
EMSCRIPTEN_KEEPALIVE int zx_image_width() { return g_image.width; }
EMSCRIPTEN_KEEPALIVE int zx_image_height() { return g_image.height; }

// The speaker's samples for the page's audio.
EMSCRIPTEN_KEEPALIVE void zx_audio_rate(int rate) {
  if (g_host) g_host->setSampleRate(rate);
}
EMSCRIPTEN_KEEPALIVE const float* zx_audio(int n) { return g_host ? g_host->audio(n) : nullptr; }

// How the screen reaches the page's canvas, by the window's sharp rule:
// dest x, y, w, h; stage w, h; smooth (0 or 1).
EMSCRIPTEN_KEEPALIVE const int* zx_scale_plan(int sw, int sh, int ow, int oh) {
  static int plan[7];
  const host::ScalePlan p = host::scalePlan(host::ScaleMode::Sharp, {sw, sh}, {ow, oh});
  const int v[7] = {p.dest.x, p.dest.y, p.dest.w, p.dest.h, p.stage.w, p.stage.h, p.smooth ? 1 : 0};
  std::copy(v, v + 7, plan);
  return plan;
}

// How many threads pictures are computed on in this page.
EMSCRIPTEN_KEEPALIVE int zx_threads() { return zx::renderthreads(); }

// The benchmark's case c (1280 x 1024, 2048 iterations, invariant circle
// and target set) on this many threads; returns the seconds it took.
EMSCRIPTEN_KEEPALIVE double zx_bench_case_c(int threads) {
  zx::Parameters pp = zx::defaultparameters();
  pp.width = 1280;
  pp.height = 1024;
  pp.iterations = 2048;
  pp.coloring = zx::render::Coloring::circle;
  const double t0 = emscripten_get_now();
  host::web::renderView(pp, threads, g_image);
  return (emscripten_get_now() - t0) / 1000;
}

}  // extern "C"

int main() { return 0; }
