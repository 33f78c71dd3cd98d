// SPDX-License-Identifier: MIT
// zorpinex: the program on a virtual PC, in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cli/atlas.h"
#include "cli/orbits.h"
#include "cli/join.h"
#include "cli/render.h"
#include "cli/serve/servecommand.h"
#include "cli/tiles/tilescommand.h"
#include "host/headless/headless_host.h"
#include "host/headless/script.h"
#include "host/options.h"
#include "host/process.h"
#include "host/signals.h"
#include "host/window.h"
#include "main/run.h"
#include "pc/adapter.h"
#include "pc/font.h"
#include "pc/machine.h"
#include "zorpinex/engine.h"

namespace {

int hostError(const std::string& what) {
  host::reportError(what);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  host::prepareProcess();
  // Pictures from the command line need neither the virtual PC nor a back end.
  if (argc >= 2 && std::string(argv[1]) == "render") return zx::cli::rendermain(argc - 1, argv + 1);
  if (argc >= 2 && std::string(argv[1]) == "atlas") return zx::cli::atlasmain(argc - 1, argv + 1);
  if (argc >= 2 && std::string(argv[1]) == "orbits") return zx::cli::orbitsmain(argc - 1, argv + 1);
  if (argc >= 2 && std::string(argv[1]) == "join") return zx::cli::joinmain(argc - 1, argv + 1);
  if (argc >= 2 && std::string(argv[1]) == "tiles") return zx::tiles::tilesmain(argc - 1, argv + 1);
  if (argc >= 2 && std::string(argv[1]) == "serve") return zx::serve::servemain(argc - 1, argv + 1, false);
  if (argc >= 2 && std::string(argv[1]) == "explore") return zx::serve::servemain(argc - 1, argv + 1, true);
  host::ParseResult parsed = host::parseHostOptions(argc, argv);
  if (!parsed.error.empty()) return hostError(parsed.error);
  const host::HostOptions& opt = parsed.options;
  if (opt.help) {
    std::fputs(host::usageText().c_str(), stdout);
    return 0;
  }
  if (opt.version) {
    std::puts("zorpinex 0.1.0");
    return 0;
  }
  if (opt.listAdapters) {
    for (const auto& p : pc::adapterProfiles())
      std::printf("%-20s %s\n", p.name.c_str(), p.description.c_str());
    return 0;
  }

  // From here on a stop signal is a request, even one that arrives while the
  // fonts load or the window opens: it is let in when the run begins.
  host::catchStopSignals();

  // Everything the host needs is checked before the program starts, so a
  // bad setting never leaves anything half done.
  host::KeyScript script;
  if (opt.headless && !opt.keysFile.empty()) {
    host::ScriptResult sr = host::readKeyScript(opt.keysFile);
    if (!sr.error.empty()) return hostError(sr.error);
    if (std::string err = host::HeadlessHost::checkSnapNames(sr.script); !err.empty())
      return hostError(opt.keysFile + ": " + err);
    script = std::move(sr.script);
  }
  if (!opt.headless) {
    std::string err;
    const host::WindowModule* window = host::loadWindowModule(err);
    if (!window) return hostError(err);
    if (!window->displayAvailable(err)) return hostError(err);
  }

  auto fonts = std::make_unique<pc::RomFonts>();
  const std::string f16 = opt.font16.empty() ? pc::defaultFont16Path() : opt.font16;
  const std::string f8 = opt.font8.empty() ? pc::defaultFont8Path() : opt.font8;
  // Only the default 8 x 8 font may be missing (its glyphs are then made
  // from the 8 x 16 set); a font the user named must load.
  if (!opt.font8.empty()) {
    if (std::string err = pc::loadPsf(opt.font8, 8, fonts->font8.data()); !err.empty())
      return hostError(err + " (name a readable PSF font with --font8)");
  }
  if (std::string err = pc::loadRomFonts(f16, f8, *fonts); !err.empty())
    return hostError(err + " (install console-data, or name a PSF font with --font)");

  FILE* log = nullptr;
  if (!opt.logFile.empty()) {
    log = std::fopen(opt.logFile.c_str(), "w");
    if (!log) return hostError("cannot write log " + opt.logFile);
  }

  pc::MachineSettings settings;
  settings.fpu = !opt.noFpu;
  settings.consoleColor = uint8_t(opt.consoleColor);
  auto machine = std::make_unique<pc::Machine>(*pc::findAdapter(opt.adapter), *fonts, settings);

  zx::ProgramSettings program;
  program.renderthreads = opt.threads;
  // The vector code may be named, to compare paths or to slow a picture
  // down for a test; every path gives the same pixels.
  if (const char* name = std::getenv("ZORPINEX_RENDER_PATH"); name && *name) {
    bool found = false;
    for (auto p : {zx::render::Path::scalar, zx::render::Path::sse2, zx::render::Path::avx2,
                   zx::render::Path::avx512, zx::render::Path::simd128})
      if (std::string(name) == zx::render::pathname(p)) {
        if (!zx::render::pathavailable(p)) return hostError(std::string("ZORPINEX_RENDER_PATH: this processor has no ") + name);
        program.renderpath = p;
        found = true;
      }
    if (!found)
      return hostError("ZORPINEX_RENDER_PATH: '" + std::string(name) + "' is not scalar, sse2, avx2, avx512 or simd128");
  }
  int status;
  if (opt.headless) {
    host::HeadlessHost backend(std::move(script), log);
    host::releaseStopSignals();
    status = host::runProgram(*machine, backend, opt.programArgs, program);
  } else {
    std::string err;
    auto window = host::openWindow(opt, *machine, err);
    if (!window) return hostError(err);
    host::releaseStopSignals();
    status = host::runProgram(*machine, window->host(), opt.programArgs, program);
  }
  if (log && std::fclose(log) != 0) return hostError("cannot write log " + opt.logFile);
  return status;
}
