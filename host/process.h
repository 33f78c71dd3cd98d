// SPDX-License-Identifier: MIT
// What the process needs before anything else runs, whatever started it:
// standard descriptors that are open, no death by a shell's file-size limit
// or a closed pipe, and standard output checked at the end.
#pragma once
#include <string>

namespace host {

// Call first in main. Opens /dev/null on any of descriptors 0-2 that is
// closed (else the first file or connection opened would take its place and
// receive what was meant for the terminal); ignores SIGXFSZ and SIGPIPE, so
// that a write past a file-size limit or into a closed pipe fails as a write
// and is reported as one; and checks at exit that everything written to
// standard output got there: if not, one line on standard error and exit
// status 1.
void prepareProcess();

// Writes to standard output and flushes; an interrupted write goes on, and
// a failure is remembered with its reason for the check at exit.
void writeStdout(const std::string& text);

// One line for standard error: "zorpinex: " and the text with every control
// character (and any byte that is not UTF-8) written as \xNN, so that a name
// typed by the user cannot move the cursor or change the terminal.
std::string errorLine(const std::string& what);
void reportError(const std::string& what);

}  // namespace host
