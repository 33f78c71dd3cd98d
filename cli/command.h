// SPDX-License-Identifier: MIT
// How each `zorpinex NAME` command starts and ends: its failures as one
// line on standard error under its name, and the exit status they carry.
#pragma once
#include <string>

namespace zx::cli {

// Runs run(argc, argv) as the command name ("zorpinex atlas"): a Failure
// is said in one line and ends it with its status, running out of memory
// is said and ends it with status 1 (a write failed). Returns run's status
// otherwise.
int runcommand(const char* name, int (*run)(int argc, char** argv), int argc, char** argv);

// One line on standard error: "zorpinex atlas: line", under the name of the
// command runcommand is running.
void say(const std::string& line);

}  // namespace zx::cli
