// SPDX-License-Identifier: MIT
// The benchmarks' options, each named once with what it takes and what it
// does: --help lists them, and anything the benchmark cannot use (a name
// it does not know, a value missing, out of range or not a number) is one
// line on standard error and status 2, before anything is timed. A
// benchmark that took a mistyped option for its default would time the
// wrong thing and say nothing.
#pragma once
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "params/decimal.h"

namespace zxbench {

class Args {
 public:
  // take(values) reads an option's values: empty, or why they cannot be used.
  using Take = std::function<std::string(char** values)>;

  // what: what the benchmark times, printed under the usage line.
  Args(const char* program, const char* what) : program_(program), what_(what) {}

  // A whole number from lo to hi.
  void whole(const char* name, int& v, int lo, int hi, const char* help) {
    add(name, "N", 1, help, [&v, lo, hi](char** values) {
      long n = 0;
      if (!wholeof(values[0], n) || n < lo || n > hi)
        return "'" + std::string(values[0]) + "' is not a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi);
      v = int(n);
      return std::string();
    });
  }
  // A finite number from lo up.
  void number(const char* name, const char* metavar, double& v, double lo, const char* help) {
    add(name, metavar, 1, help, [&v, lo](char** values) {
      double x = 0;
      if (!numberof(values[0], x) || !(x >= lo)) {
        char from[32];
        std::snprintf(from, sizeof from, "%g", lo);
        return "'" + std::string(values[0]) + "' is not a number from " + from;
      }
      v = x;
      return std::string();
    });
  }
  // Any text.
  void text(const char* name, const char* metavar, std::string& v, const char* help) {
    add(name, metavar, 1, help, [&v](char** values) {
      v = values[0];
      return std::string();
    });
  }
  // arity values read by take.
  void add(const char* name, const char* metavars, int arity, const char* help, Take take) {
    options_.push_back({name, metavars, arity, help, std::move(take)});
  }

  // Reads the command line; returns only when every option could be used.
  void parse(int argc, char** argv) const {
    for (int i = 1; i < argc; ++i) {
      if (!std::strcmp(argv[i], "--help")) {
        usage();
        std::exit(0);
      }
      const Option* o = find(argv[i]);
      if (!o) fail(std::string("unknown option ") + argv[i] + " (see --help)");
      if (i + o->arity >= argc) fail(std::string(argv[i]) + " takes " + o->metavars);
      if (std::string err = o->take(argv + i + 1); !err.empty()) fail(std::string(argv[i]) + ": " + err);
      i += o->arity;
    }
  }

  // The whole text as a number, as the commands read theirs.
  static bool wholeof(const char* s, long& n) { return zx::parsecount(s, 0, INT_MAX, n); }
  static bool numberof(const char* s, double& x) { return zx::parsereal(s, x); }

 private:
  struct Option {
    std::string name, metavars;
    int arity;
    std::string help;
    Take take;
  };

  const Option* find(const char* name) const {
    for (const Option& o : options_)
      if (o.name == name) return &o;
    return nullptr;
  }
  [[noreturn]] void fail(const std::string& why) const {
    std::fprintf(stderr, "%s: %s\n", program_, why.c_str());
    std::exit(2);
  }
  void usage() const {
    std::printf("usage: %s [options]\n%s\n", program_, what_);
    if (!options_.empty()) std::printf("\noptions:\n");
    for (const Option& o : options_) {
      const std::string left = "  " + o.name + " " + o.metavars;
      std::printf("%-24s %s\n", left.c_str(), o.help.c_str());
    }
    std::printf("  %-22s %s\n", "--help", "this text");
  }

  const char* program_;
  const char* what_;
  std::vector<Option> options_;
};

}  // namespace zxbench
