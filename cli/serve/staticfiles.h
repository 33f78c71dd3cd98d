// SPDX-License-Identifier: MIT
// The page's files under the server's root folder: / is index.html,
// /explore explore.html, anything else the file of that path, and nothing
// outside the folder however the path is spelled.
#pragma once
#include <string>
#include <string_view>

namespace zx::serve {

// The file a request path names under root, or empty when it names none
// (a path that climbs out, a hidden name, a folder, a missing file).
std::string staticfile(const std::string& root, std::string_view path);

// The Content-Type of a file by its extension.
const char* contenttype(std::string_view path);

}  // namespace zx::serve
