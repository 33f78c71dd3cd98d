#include "host/window.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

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

const WindowModule* load(std::string& error) {
  const std::string dir = programdir();
  if (dir.empty()) {
    error = "cannot find the window module: the program's own path is unknown";
    return nullptr;
  }
  // The installed place first; a build tree keeps the module beside the program.
  const std::string installed = dir + kWindowModuleDir + "/" + kWindowModuleName;
  const std::string beside = dir + kWindowModuleName;
  std::string path = access(installed.c_str(), F_OK) == 0 ? installed : beside;
  if (access(path.c_str(), F_OK) != 0) {
    error = "cannot find the window module " + std::string(kWindowModuleName) + " in " + dir + kWindowModuleDir +
            " or " + dir + "; run with --headless for a run without a window";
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
