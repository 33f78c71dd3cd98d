// SPDX-License-Identifier: MIT
#include "cli/command.h"

#include <cstdio>
#include <new>

#include "cli/failure.h"
#include "cli/quote.h"

namespace zx::cli {

namespace {
// One command runs in a process.
const char* running = "zorpinex";
}  // namespace

// Every line is printable: names and values from files never reach the
// terminal raw.
void say(const std::string& line) { std::fprintf(stderr, "%s: %s\n", running, printable(line).c_str()); }

int runcommand(const char* name, int (*run)(int argc, char** argv), int argc, char** argv) {
  running = name;
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    say(f.message);
    return f.status;
  } catch (const std::bad_alloc&) {
    say("out of memory");
    return kStatusWriteFailed;
  }
}

}  // namespace zx::cli
