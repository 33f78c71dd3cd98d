// SPDX-License-Identifier: MIT
// Runs the program on a machine with a back end, and leaves the text screen
// on the terminal when it ends, as DOS leaves it on the screen.
#pragma once
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/machine.h"
#include "program/driver.h"

namespace host {

// Returns the exit status. The text screen goes to standard output, the
// message of an abnormal end to standard error.
int runProgram(pc::Machine& machine, pc::Host& backend, const std::vector<std::string>& args,
               const zx::ProgramSettings& settings = {});

}  // namespace host
