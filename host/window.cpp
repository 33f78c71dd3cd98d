// SPDX-License-Identifier: MIT
#include "host/window.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "host/modulefile.h"

namespace host {

namespace {

// The directory the running program lives in, with its trailing slash.
std::string programdir() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string exe(path, size_t(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash + 1);
}

template <class F>
bool entry(void* handle, const char* name, F& fn) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
  return fn != nullptr;
}

// Where the module is: an installed program (one in a folder named bin)
// has it in ../lib/zorpinex/modules and only there; a build tree keeps it
// beside the program, and only there. Never both: in a build tree the
// folder above may be anyone's to fill (a build in /tmp).
std::string modulePath(const std::string& dir) {
  const bool installed = dir.size() >= 5 && dir.compare(dir.size() - 5, 5, "/bin/") == 0;
  return installed ? dir + kWindowModuleDir + "/" + kWindowModuleName : dir + kWindowModuleName;
}

// The owner of the running program's file, whose module it may load.
bool programOwner(uid_t& owner) {
  struct stat st{};
  if (::stat("/proc/self/exe", &st) != 0) return false;
  owner = st.st_uid;
  return true;
}

const WindowModule* load(std::string& error) {
  const std::string dir = programdir();
  uid_t owner = 0;
  if (dir.empty() || !programOwner(owner)) {
    error = "cannot find the window module: the program's own path is unknown";
    return nullptr;
  }
  const std::string where = modulePath(dir);
  char resolved[PATH_MAX];
  if (!::realpath(where.c_str(), resolved)) {
    const std::string folder = where.substr(0, where.rfind('/'));
    error = "cannot find the window module " + std::string(kWindowModuleName) + " in " + folder +
            "; run with --headless for a run without a window";
    return nullptr;
  }
  const std::string path = resolved;
  if (std::string problem = checkModuleFile(path, owner); !problem.empty()) {
    error = problem;
    return nullptr;
  }
  // Every symbol is bound now, so a module that does not fit this program
  // fails here, with the linker's word for it, and not in the middle of a run.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load the window module: " + std::string(why ? why : path);
    return nullptr;
  }
  // The module stays loaded for the rest of the process: SDL keeps state
  // of its own until exit.
  void (*check)(WindowModuleCheck*) = nullptr;
  static WindowModule module;
  if (!entry(handle, "zx_window_check", check) || !entry(handle, "zx_window_display_available", module.displayAvailable) ||
      !entry(handle, "zx_window_open", module.open)) {
    error = "cannot load the window module: " + path + " lacks its entry points";
    return nullptr;
  }
  WindowModuleCheck theirs{};
  theirs.interface = 0;
  check(&theirs);
  if (!(theirs == WindowModuleCheck{})) {
    error = "cannot load the window module: " + path + " is from another build of zorpinex";
    return nullptr;
  }
  return &module;
}

}  // namespace

const WindowModule* loadWindowModule(std::string& error) {
  static std::string failure;
  static const WindowModule* module = load(failure);
  if (!module) error = failure;
  return module;
}

std::unique_ptr<WindowSession> openWindow(const HostOptions& options, pc::Machine& machine,
                                          std::string& error) {
  const WindowModule* module = loadWindowModule(error);
  if (!module) return nullptr;
  return std::unique_ptr<WindowSession>(module->open(options, machine, error));
}

}  // namespace host
