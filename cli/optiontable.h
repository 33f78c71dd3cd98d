// SPDX-License-Identifier: MIT
// A command's options as one table: each option's names, whether it takes a
// value, and the lines of --help that describe it, which are --help.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zx::cli {

enum class Takes { nothing, value };

// One option, or two that --help describes in one line, with the lines of
// --help that describe them, in the order --help lists them; entries
// without a name are the text between.
struct OptionEntry {
  std::string_view names[2];
  Takes takes;
  const char* help;
};

// The entries that read the same in every command that has them.
inline constexpr OptionEntry kForceOption = {
    {"--force"}, Takes::nothing, "  --force            replaces existing files (default: never)\n"};
inline constexpr OptionEntry kThreadsOption = {
    {"--threads"}, Takes::value, "  --threads N        worker threads, 0 to 1024 (default 0: one per core)\n"};
inline constexpr OptionEntry kQuietOption = {{"--quiet"}, Takes::nothing,
                                             "  --quiet            no progress line (drawn only when standard error is a\n"
                                             "                     terminal)\n"};
inline constexpr OptionEntry kHelpOption = {{"--help"}, Takes::nothing, "  --help             this text\n"};

// What the command makes of one option as given: name ("--size", "-o") and
// value ("" for an option that takes none). Returns "" or the error line.
using OptionTaker = std::function<std::string(const std::string& name, const std::string& value)>;

class OptionTable {
 public:
  // command: its name for the errors' pointer to --help ("zorpinex atlas").
  OptionTable(const char* command, std::span<const OptionEntry> entries);

  // Reads args as --NAME VALUE, --NAME=VALUE and -o VALUE, in order,
  // handing each option to take; stops at the first error. An unknown
  // option, an argument that is not an option, a missing value and a value
  // for an option that takes none are told here. Returns "" or one line.
  std::string parse(const std::vector<std::string>& args, const OptionTaker& take) const;

  // --help: the entries' text, in order.
  const char* help() const { return help_.c_str(); }

 private:
  const OptionEntry* find(std::string_view name) const;

  std::string command_;
  std::span<const OptionEntry> entries_;
  std::string help_;
};

// The values the commands share, each read as the option's value: "" or
// the error line, naming the option.
// A whole number from lo to hi: "--threads: 'x' is not a whole number from 0 to 1024".
std::string readcount(const std::string& name, const std::string& value, long lo, long hi, long& out);
template <class Int>
std::string readcount(const std::string& name, const std::string& value, long lo, long hi, Int& out) {
  long v = 0;
  std::string err = readcount(name, value, lo, hi, v);
  if (err.empty()) out = Int(v);
  return err;
}
// A file's name, never empty.
std::string readfilename(const std::string& name, const std::string& value, std::string& out);
// K/N with 0 <= K < N <= most: a band of the rows, or a shard of a sweep.
std::string readshard(const std::string& name, const std::string& value, long most, int& k, int& n);

}  // namespace zx::cli
