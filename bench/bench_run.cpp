// SPDX-License-Identifier: MIT
// A whole run of the program against the renderer's own time, in the same
// process and the same minutes, quiet and under load.
//
// The real binary runs headless with examples/case-c.keys (title, menus,
// form, selection screen, the 1280 x 1024 picture at 2048 iterations with
// the invariant circle and the target set, save, listing) N times with the
// machine as it is, then N times while 8 busy processes load it (started
// here and stopped by their process ids). Between the runs the renderer
// computes the same picture in this process on as many threads as the
// program takes by default. Printed: the median run over the median
// renderer time, and the slowest run over the fastest, for both; the
// breakdown of a quiet run from shorter scripts (start-up to the title's
// first key wait, the screens before the picture, the run with a one-step
// picture); and start-up to the title's first frame in ms. Every run must
// end with status 0 and write the same GIF bytes.
//
// On a shared machine only the ratios mean anything: both sides of each
// ratio are measured in the same minutes under the same load.
//
//   bench_run [--runs N] [--load N] [--threads N]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/benchargs.h"
#include "bench/benchkit.h"
#include "zorpinex/engine.h"
#include "tests/support/runbinary.h"

namespace {

using zxbench::median;
using zxbench::seconds;

double spread(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end()) / *std::min_element(v.begin(), v.end());
}

// text with its one occurrence of from replaced by to.
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("the key script has no \"" + from + "\"");
  return text.substr(0, at) + to + text.substr(at + from.size());
}

// One headless run in dir with the key script keys; the picture it saves
// is left there. Returns seconds, or throws unless the run ends with status.
double timedrun(const std::string& dir, const std::string& keys, const std::vector<std::string>& extra,
                int status) {
  std::fflush(stdout);  // or the child's own stdout writes it out again
  const double t0 = seconds();
  const zxtest::RunResult r = zxtest::runZorpinex(keys, extra, dir);
  const double t = seconds() - t0;
  if (r.status != status) throw std::runtime_error("run ended with status " + std::to_string(r.status) + ": " + r.err);
  return t;
}

// Busy processes, each spinning on one core until stopped.
class Load {
 public:
  explicit Load(int n) {
    std::fflush(stdout);
    for (int i = 0; i < n; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~Load() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  size_t size() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

// The renderer alone on the case's picture: the time to take every column.
double rendertime(const zx::render::PictureDescription& desc, int threads) {
  zx::render::RenderSettings settings;
  settings.threads = threads;
  std::vector<uint8_t> img(size_t(desc.width) * size_t(desc.height));
  const double t0 = seconds();
  zx::render::renderpicture(desc, settings, [&](int col, const uint8_t* colours) {
    std::memcpy(img.data() + size_t(col) * size_t(desc.height), colours, size_t(desc.height));
    return true;
  });
  return seconds() - t0;
}

struct Series {
  std::vector<double> runs, renders;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 7, load = 8;
  int threads = int(std::max(1u, std::thread::hardware_concurrency()));
  bool passthreads = false;
  zxbench::Args args("bench_run", "Times whole runs of the program against the renderer's own time, quiet and loaded.");
  args.whole("--runs", runs, 1, 1000, "runs each way (7)");
  args.whole("--load", load, 0, 1024, "busy processes for the loaded runs (8)");
  args.add("--threads", "N", 1, "threads the program is given (its default)", [&](char** v) {
    long n = 0;
    if (!zxbench::Args::wholeof(v[0], n) || n < 1 || n > 4096)
      return "'" + std::string(v[0]) + "' is not a whole number from 1 to 4096";
    threads = int(n);
    passthreads = true;
    return std::string();
  });
  args.parse(argc, argv);
  try {
    const std::string dir = zxtest::makeScratchDir();
    const std::string full = zxtest::readFile(std::string(ZX_SOURCE_DIR) + "/examples/case-c.keys");
    if (full.empty()) throw std::runtime_error("cannot read examples/case-c.keys");
    // Screenshots are the host's, not the program's: none in the timed runs.
    const std::string plain = replaced(full, "<snap picture.png>", "");
    const std::string onestep = replaced(plain, " 2048<Enter>", " 1<Enter>");
    const std::string screens = plain.substr(0, plain.find("<F7>")) + "<Esc> <Esc>\n";
    std::vector<std::string> extra;
    if (passthreads) extra = {"--threads", std::to_string(threads)};
    const std::string gif = dir + "/zorpin01.gif";

    std::string picture;  // the first run's file; every other must equal it
    auto whole = [&]() {
      std::remove(gif.c_str());
      const double t = timedrun(dir, plain, extra, 0);
      const std::string bytes = zxtest::readFile(gif);
      if (picture.empty()) picture = bytes;
      if (bytes.empty() || bytes != picture) throw std::runtime_error("the saved picture differs between runs");
      return t;
    };
    auto timed = [&](const std::string& keys, int status) {
      std::remove(gif.c_str());
      return timedrun(dir, keys, extra, status);
    };

    const zx::render::PictureDescription desc = zxbench::casec();
    std::printf("case c, %d runs each, renderer on %d threads (%s), machine of %u cores\n", runs, threads,
                zx::render::pathname(zx::render::fastestpath()), std::thread::hardware_concurrency());
    whole();  // warm the file cache and the binary

    Series quiet, loaded;
    std::vector<double> title, screensonly, onesteps;
    for (int i = 0; i < runs; ++i) {
      quiet.renders.push_back(rendertime(desc, threads));
      quiet.runs.push_back(whole());
      title.push_back(timed("", 3));
      screensonly.push_back(timed(screens, 0));
      onesteps.push_back(timed(onestep, 0));
    }
    {
      Load busy(load);
      usleep(200000);  // let them spread over the cores
      for (int i = 0; i < runs; ++i) {
        loaded.renders.push_back(rendertime(desc, threads));
        loaded.runs.push_back(whole());
      }
      std::printf("load: %zu busy processes\n", busy.size());
    }

    auto ms = [](double s) { return s * 1000; };
    std::printf("\nquiet (the machine as it is)\n");
    std::printf("  whole run  median %7.1f ms  slowest/fastest %.2f\n", ms(median(quiet.runs)), spread(quiet.runs));
    std::printf("  renderer   median %7.1f ms  slowest/fastest %.2f\n", ms(median(quiet.renders)),
                spread(quiet.renders));
    std::printf("  whole run / renderer  x%.2f   (goal 1.3)\n", median(quiet.runs) / median(quiet.renders));
    std::printf("\nunder load (%d busy processes)\n", load);
    std::printf("  whole run  median %7.1f ms  slowest/fastest %.2f\n", ms(median(loaded.runs)),
                spread(loaded.runs));
    std::printf("  renderer   median %7.1f ms  slowest/fastest %.2f\n", ms(median(loaded.renders)),
                spread(loaded.renders));
    std::printf("  whole run / renderer  x%.2f   (goal 1.3)\n", median(loaded.runs) / median(loaded.renders));

    const double t = median(title), s = median(screensonly), o = median(onesteps), f = median(quiet.runs);
    std::printf("\nbreakdown of a quiet run (medians; shares of the whole run)\n");
    std::printf("  start-up to the title's first frame       %6.1f ms  %4.0f %%  (goal < 50 ms)\n", ms(t),
                100 * t / f);
    std::printf("  title, help, menus, form, selection       %6.1f ms  %4.0f %%\n", ms(s - t), 100 * (s - t) / f);
    std::printf("  picture written, saved, listed (1 step)   %6.1f ms  %4.0f %%\n", ms(o - s), 100 * (o - s) / f);
    std::printf("  the picture's computing beyond that       %6.1f ms  %4.0f %%  (renderer alone %.1f ms)\n",
                ms(f - o), 100 * (f - o) / f, ms(median(quiet.renders)));
    for (const char* name : {"zorpin01.gif", "keys.txt", ".stdout", ".stderr"}) std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_run: %s\n", e.what());
    return 1;
  }
  return 0;
}
