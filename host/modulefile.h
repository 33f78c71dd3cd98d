// SPDX-License-Identifier: MIT
// A shared object's file, looked at before it is mapped: dlopen runs the
// file's constructors before anything can be asked of it, and maps it
// without reading it, so a file in the wrong hands runs with the program's
// rights, and one shorter than its headers say faults (SIGBUS) on the first
// touch of the missing pages.
#pragma once
#include <sys/types.h>

#include <string>

namespace host {

// Empty when the file at path (absolute, without symbolic links, as
// realpath gives it) may be loaded by a program owned by owner; else what
// is wrong, in one line: the file, or a folder on its path, may be written
// by someone other than root and owner (a sticky folder, as /tmp, only
// lets each its own entries, and is fine); the file is not a regular one
// (a named pipe would hold the load forever); or it is an ELF file that
// lacks some of what its headers name ("damaged"). Whether the file is a
// shared object at all is left to the loader, which says it best.
std::string checkModuleFile(const std::string& path, uid_t owner);

}  // namespace host
