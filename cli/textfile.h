// Parameter files: read whole, and written as every other file is, under
// their name only once complete.
#pragma once
#include <string>

namespace zx::cli {

// The file's bytes; bad input (one line, status 2) when it cannot be read.
std::string readtext(const std::string& path);

// text as the file path (an existing one only with replace); a failed
// write is status 1 and leaves no file.
void writetext(const std::string& path, bool replace, const std::string& text);

}  // namespace zx::cli
