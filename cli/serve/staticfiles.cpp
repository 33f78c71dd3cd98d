// SPDX-License-Identifier: MIT
#include "cli/serve/staticfiles.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace zx::serve {

namespace {

bool endswith(std::string_view s, std::string_view end) {
  // The length is tested first: with s the shorter, the subtraction would wrap around and substr
  // would throw.
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Empty when the path cannot be resolved, as for a missing file, so callers test for that and not
// errno.
std::string realof(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

}  // namespace

std::string staticfile(const std::string& root, std::string_view path) {
  if (root.empty() || path.empty() || path[0] != '/') return "";
  std::string rel;
  if (path == "/") rel = "index.html";
  else if (path == "/explore" || path == "/explore/") rel = "explore.html";
  else rel = std::string(path.substr(1));
  // Each name on the way a plain one: no climbing, no hidden files, nothing odd.
  size_t start = 0;
  // The bound is <= so that a trailing slash gives one last empty name, which is refused: "docs/"
  // gives "docs", then "" at start 5.
  while (start <= rel.size()) {
    const size_t slash = rel.find('/', start);
    const std::string_view name = std::string_view(rel).substr(start, slash == std::string::npos ? std::string::npos
                                                                                                 : slash - start);
    // An empty name comes from a doubled slash; the dot test catches "." and ".." along with
    // hidden names.
    if (name.empty() || name[0] == '.') return "";
    for (char c : name)
      if (c == '\\' || (unsigned char)c < 0x20 || c == 0x7f) return "";
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // The root may be relative or a link itself, and the prefix test below needs both paths in
  // resolved form.
  const std::string base = realof(root);
  if (base.empty()) return "";
  // An unresolved file is empty and fails the length test. The slash must follow the base
  // directly, or with base /srv/page the file /srv/page2/a.js would count as inside.
  const std::string file = realof(base + "/" + rel);
  // A link inside the folder may not lead out of it either.
  if (file.size() <= base.size() || file.compare(0, base.size(), base) != 0 || file[base.size()] != '/') return "";
  struct stat st;
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return file;
}

// Extensions match by exact case, so a.PNG gets the fallback type at the end.
const char* contenttype(std::string_view path) {
  if (endswith(path, ".html")) return "text/html; charset=utf-8";
  if (endswith(path, ".js") || endswith(path, ".mjs")) return "text/javascript; charset=utf-8";
  if (endswith(path, ".wasm")) return "application/wasm";
  if (endswith(path, ".css")) return "text/css; charset=utf-8";
  if (endswith(path, ".json")) return "application/json";
  if (endswith(path, ".png")) return "image/png";
  if (endswith(path, ".svg")) return "image/svg+xml";
  if (endswith(path, ".ico")) return "image/x-icon";
  if (endswith(path, ".txt")) return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace zx::serve
