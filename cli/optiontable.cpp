// SPDX-License-Identifier: MIT
#include "cli/optiontable.h"

#include "params/decimal.h"

namespace zx::cli {

// The entries are viewed, not copied, so their array has to outlive the table. The help text is
// joined once, here.
OptionTable::OptionTable(const char* command, std::span<const OptionEntry> entries)
    : command_(command), entries_(entries) {
  for (const OptionEntry& e : entries_) help_ += e.help;
}

const OptionEntry* OptionTable::find(std::string_view name) const {
  // An entry with a single name leaves the second one empty, and text entries leave both; the test
  // for empty keeps these from ever matching.
  for (const OptionEntry& e : entries_)
    for (std::string_view o : e.names)
      if (!o.empty() && o == name) return &e;
  return nullptr;
}

std::string OptionTable::parse(const std::vector<std::string>& args, const OptionTaker& take) const {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string name = a, value;
    bool inlinevalue = false;
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      // Splits at the first =, so --vary=h=0:1 gives the name --vary and the value h=0:1.
      if (const auto eq = a.find('='); eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        inlinevalue = true;
      }
    } else if (a != "-o") {
      return "unexpected argument '" + a + "' (see " + command_ + " --help)";
    }
    const OptionEntry* entry = find(name);
    if (!entry) return "unknown option " + name + " (see " + command_ + " --help)";
    if (entry->takes == Takes::nothing) {
      if (inlinevalue) return name + " takes no value";
    } else if (!inlinevalue) {
      if (i + 1 >= args.size()) return name + " needs a value";
      // The next argument is taken whatever it looks like, so --xcorner -3 works; the step keeps
      // it from being read again as an option.
      value = args[++i];
    }
    if (std::string err = take(name, value); !err.empty()) return err;
  }
  return "";
}

std::string readcount(const std::string& name, const std::string& value, long lo, long hi, long& out) {
  long v;
  if (!parsecount(value, lo, hi, v))
    return name + ": '" + value + "' is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  // Set only on success, so a refused value leaves out alone.
  out = v;
  return "";
}

std::string readfilename(const std::string& name, const std::string& value, std::string& out) {
  if (value.empty()) return name + " needs a file name";
  out = value;
  return "";
}

std::string readshard(const std::string& name, const std::string& value, long most, int& k, int& n) {
  const auto slash = value.find('/');
  long kk, nn;
  // The missing slash is tested first, since the two substr calls rely on its position. 3/3 fails
  // at kk >= nn, and 0/1 is the smallest pair that passes.
  if (slash == std::string::npos || !parsecount(value.substr(0, slash), 0, most, kk) ||
      !parsecount(value.substr(slash + 1), 1, most, nn) || kk >= nn)
    return name + ": '" + value + "' is not K/N with 0 <= K < N";
  k = int(kk);
  n = int(nn);
  return "";
}

}  // namespace zx::cli
