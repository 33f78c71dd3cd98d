// SPDX-License-Identifier: MIT
#include "runbinary.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace zxtest {

const std::string kFarewell =
    "\n\nThank you for using this program.\n"
    "Certain video chips may require an alternate pixel-reading function in\n"
    "   order to produce accurate GIF files. If you find that your GIF files\n"
    "   are corrupted, you can try entering a \"g\" switch at the command\n"
    "   line,     i.e.     \"zorpinex g\"\n";
const std::string kFarewellG =
    "\n\nThank you for using this program.\n"
    "Alternate pixel-reading function was selected; hope it worked. If not,\n"
    "   fire up your favorite screen-grabber :-)\n";

namespace {

// The scratch folders this process made, removed when it ends: a test run
// makes thousands, and left behind they filled a machine's disk over a day
// of runs. Only the process that made one removes it (a forked child that
// exits, as a death test's does, leaves them to the parent);
// ZX_KEEP_SCRATCH=1 keeps them, to look at after a failure.
class ScratchDirs {
 public:
  // The lock lets tests on several threads record folders at once; the destructor takes no lock.
  void add(const std::string& dir) {
    std::lock_guard<std::mutex> hold(lock_);
    dirs_.push_back(dir);
  }
  // Runs during normal process exit. Every filesystem call takes an error code, since an exception
  // leaving a destructor would end the process.
  ~ScratchDirs() {
    if (getpid() != owner_ || std::getenv("ZX_KEEP_SCRATCH")) return;
    for (const std::string& dir : dirs_) {
      std::error_code err;
      // A test may have taken the write permission from a folder inside.
      for (auto it = std::filesystem::recursive_directory_iterator(dir, err);
           !err && it != std::filesystem::recursive_directory_iterator(); it.increment(err))
        if (it->is_directory(err)) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                                                std::filesystem::perm_options::add, err);
      // Removing a folder's entries needs write permission on that folder, hence the walk before
      // this. The walk mends each folder before the increment that descends into it.
      std::filesystem::remove_all(dir, err);
    }
  }

 private:
  std::mutex lock_;
  std::vector<std::string> dirs_;
  // Fixed when the list is first used, so a child forked after that has a different pid and
  // removes nothing.
  const pid_t owner_ = getpid();
};

ScratchDirs& scratchdirs() {
  static ScratchDirs dirs;
  return dirs;
}

}  // namespace

std::string makeScratchDir() {
  std::string tmpl = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                     "/zxtest.XXXXXX";
  // mkdtemp writes the chosen name over the six X's, so it needs a writable, null-terminated
  // buffer.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  scratchdirs().add(buf.data());
  return buf.data();
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

// Forks, runs the binary in dir and waits for it. all[0] becomes the program's argv[0]; the file
// executed is ZX_BINARY regardless.
RunResult runIn(const std::string& dir, const std::vector<std::string>& all, long fileLimitBytes) {
  RunResult r;
  r.dir = dir;
  // The child opens these paths after its chdir and the parent without one, so dir has to be
  // absolute for both to mean the same files.
  const std::string outPath = r.dir + "/.stdout", errPath = r.dir + "/.stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(r.dir.c_str()) != 0) _exit(127);
    if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(127);
    if (fileLimitBytes > 0) {
      // The limit survives execv and covers the redirected output files too. With soft and hard
      // limits equal, an unprivileged program cannot raise it again.
      const rlimit lim{rlim_t(fileLimitBytes), rlim_t(fileLimitBytes)};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(127);
    }
    std::vector<std::string> argv0 = all;
    std::vector<char*> argv;
    for (auto& a : argv0) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(ZX_BINARY, argv.data());
    // Reached only when execv fails. _exit skips the static destructors and stdio buffers
    // inherited from the parent.
    _exit(127);
  }
  int st = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, where getrusage would mix in earlier runs.
  wait4(pid, &st, 0, &usage);
  r.maxRssKb = usage.ru_maxrss;
  // A death by signal reads as in a shell: SIGSEGV, 11, gives 139. A 127 can also mean that the
  // child's setup failed.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  return r;
}

}  // namespace

RunResult runZorpinex(const std::string& script, const std::vector<std::string>& args,
                      const std::string& dir) {
  const std::string d = dir.empty() ? makeScratchDir() : dir;
  const std::string keys = d + "/keys.txt";
  {
    // The inner block closes the stream, so the whole script is on disk before the program starts.
    std::ofstream k(keys, std::ios::binary);
    k << script;
  }
  std::vector<std::string> all = {ZX_BINARY, "--headless", "--keys", keys};
  all.insert(all.end(), args.begin(), args.end());
  return runIn(d, all, 0);
}

RunResult runArgs(const std::vector<std::string>& args, const std::string& dir, long fileLimitBytes) {
  std::vector<std::string> all = {ZX_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  return runIn(dir.empty() ? makeScratchDir() : dir, all, fileLimitBytes);
}

}  // namespace zxtest
