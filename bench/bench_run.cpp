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

#include "engine/engine.h"

namespace {

double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double spread(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end()) / *std::min_element(v.begin(), v.end());
}

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writefile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// text with its one occurrence of from replaced by to.
std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("the key script has no \"" + from + "\"");
  return text.substr(0, at) + to + text.substr(at + from.size());
}

struct Run {
  double seconds;
  int status;
};

// One headless run in dir with the key script at keys; the picture it saves
// is left there.
Run runbinary(const std::string& dir, const std::string& keys, const std::vector<std::string>& extra) {
  std::fflush(stdout);  // or the child's freopen writes it out again
  const double t0 = seconds();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("run.out", "w", stdout) || !freopen("run.err", "w", stderr)) _exit(127);
    std::vector<std::string> all = {ZX_BINARY, "--headless", "--keys", keys};
    all.insert(all.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(ZX_BINARY, argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return {seconds() - t0, WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st)};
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
double rendertime(const zx::render::PictureSpec& spec, int threads) {
  zx::render::RenderSettings settings;
  settings.threads = threads;
  std::vector<uint8_t> img(size_t(spec.width) * size_t(spec.height));
  const double t0 = seconds();
  zx::render::renderpicture(spec, settings, [&](int col, const uint8_t* colours) {
    std::memcpy(img.data() + size_t(col) * size_t(spec.height), colours, size_t(spec.height));
    return true;
  });
  return seconds() - t0;
}

// The picture of examples/case-c.keys.
zx::render::PictureSpec casec() {
  zx::render::PictureSpec s;
  s.width = 1280;
  s.height = 1024;
  s.xside = 6;
  s.yside = 4.5;
  s.h = s.p = 0.739;
  s.iterations = 2048;
  s.coloring = zx::render::Coloring::circle;
  s.icx = 1.470269;
  s.icy = 0.549898;
  s.icr = 0.206155;
  s.target = true;
  s.tsx = 1.81179;
  s.tsy = 2.242316;
  s.tsr = 0.206155;
  return s;
}

struct Series {
  std::vector<double> runs, renders;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 7, load = 8;
  int threads = int(std::max(1u, std::thread::hardware_concurrency()));
  bool passthreads = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--load")) load = std::max(0, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--threads")) threads = std::max(1, std::atoi(argv[i + 1])), passthreads = true;
  }
  try {
    char tmpl[] = "/tmp/bench_run.XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("cannot make a scratch directory");
    const std::string dir = tmpl;
    const std::string full = readfile(std::string(ZX_SOURCE_DIR) + "/examples/case-c.keys");
    if (full.empty()) throw std::runtime_error("cannot read examples/case-c.keys");
    // Screenshots are the host's, not the program's: none in the timed runs.
    const std::string plain = replaced(full, "<snap picture.png>", "");
    writefile(dir + "/full.keys", plain);
    writefile(dir + "/onestep.keys", replaced(plain, " 2048<Enter>", " 1<Enter>"));
    writefile(dir + "/screens.keys", plain.substr(0, plain.find("<F7>")) + "<Esc> <Esc>\n");
    writefile(dir + "/title.keys", "");
    std::vector<std::string> extra;
    if (passthreads) extra = {"--threads", std::to_string(threads)};
    const std::string gif = dir + "/zorpin01.gif";

    std::string picture;  // the first run's file; every other must equal it
    auto whole = [&]() {
      std::remove(gif.c_str());
      const Run r = runbinary(dir, dir + "/full.keys", extra);
      if (r.status != 0) throw std::runtime_error("run ended with status " + std::to_string(r.status));
      const std::string bytes = readfile(gif);
      if (picture.empty()) picture = bytes;
      if (bytes.empty() || bytes != picture) throw std::runtime_error("the saved picture differs between runs");
      return r.seconds;
    };
    auto timed = [&](const char* keys, int status) {
      std::remove(gif.c_str());
      const Run r = runbinary(dir, dir + "/" + keys, extra);
      if (r.status != status)
        throw std::runtime_error(std::string(keys) + " ended with status " + std::to_string(r.status));
      return r.seconds;
    };

    const zx::render::PictureSpec spec = casec();
    std::printf("case c, %d runs each, renderer on %d threads (%s), machine of %u cores\n", runs, threads,
                zx::render::pathname(zx::render::fastestpath()), std::thread::hardware_concurrency());
    whole();  // warm the file cache and the binary

    Series quiet, loaded;
    std::vector<double> title, screens, onestep;
    for (int i = 0; i < runs; ++i) {
      quiet.renders.push_back(rendertime(spec, threads));
      quiet.runs.push_back(whole());
      title.push_back(timed("title.keys", 3));
      screens.push_back(timed("screens.keys", 0));
      onestep.push_back(timed("onestep.keys", 0));
    }
    {
      Load busy(load);
      usleep(200000);  // let them spread over the cores
      for (int i = 0; i < runs; ++i) {
        loaded.renders.push_back(rendertime(spec, threads));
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

    const double t = median(title), s = median(screens), o = median(onestep), f = median(quiet.runs);
    std::printf("\nbreakdown of a quiet run (medians; shares of the whole run)\n");
    std::printf("  start-up to the title's first frame       %6.1f ms  %4.0f %%  (goal < 50 ms)\n", ms(t),
                100 * t / f);
    std::printf("  title, help, menus, form, selection       %6.1f ms  %4.0f %%\n", ms(s - t), 100 * (s - t) / f);
    std::printf("  picture written, saved, listed (1 step)   %6.1f ms  %4.0f %%\n", ms(o - s), 100 * (o - s) / f);
    std::printf("  the picture's computing beyond that       %6.1f ms  %4.0f %%  (renderer alone %.1f ms)\n",
                ms(f - o), 100 * (f - o) / f, ms(median(quiet.renders)));
    std::remove(gif.c_str());
    for (const char* name : {"full.keys", "onestep.keys", "screens.keys", "title.keys", "run.out", "run.err"})
      std::remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_run: %s\n", e.what());
    return 1;
  }
  return 0;
}
