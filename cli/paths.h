// SPDX-License-Identifier: MIT
// Where a command's files go, checked before anything is written.
#pragma once
#include <set>
#include <string>

namespace zx::cli {

// The name's extension from its last dot, in lower case ("" without a dot).
std::string extension(const std::string& path);

// Anything by that name, a dangling link too.
bool exists(const std::string& path);

// The folder the file goes to is there and writable; otherwise bad input
// (one line, status 2). checked: the folders seen already, each looked at once.
void checkfolder(const std::string& path, std::set<std::string>& checked);

}  // namespace zx::cli
