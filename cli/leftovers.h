// SPDX-License-Identifier: MIT
// The temporary files (.NAME.XXXXXX) that a run killed while writing leaves
// behind, found and removed by a later run in the same folder. A live run
// holds a lock on its temporary file (cli/outfile.h), so a file whose lock
// can be taken belongs to no one.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zx::cli {

// Whether NAME is one this run could write (as far as its temporary file's
// name keeps it: a long name is cut to 200 bytes there).
using NameTest = std::function<bool(std::string_view name, bool cut)>;

// Removes, in dir ("" for the current folder), the regular files of this
// user named as our temporary files are for a name that ours() accepts,
// whose lock no one holds. Returns their names.
std::vector<std::string> removeleftovers(const std::string& dir, const NameTest& ours);

// The line that says so: "removed 2 files left by runs that were stopped
// (.a.png.Xy12ab, .b.png.Qq09zz)", or "" for none.
std::string leftoverline(const std::vector<std::string>& removed);

}  // namespace zx::cli
