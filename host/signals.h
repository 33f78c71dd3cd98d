// SPDX-License-Identifier: MIT
// Ctrl+C, SIGTERM and SIGHUP (the terminal went away) ask the program to
// stop; they never kill it where it stands. A back end looks at the request
// at its next call from the program and ends the run the way a quit from the
// menus does, so a save under way is finished first.
#pragma once

namespace host {

// Holds the three signals back (a signal sent now waits, pending) and
// installs the handlers that turn them into a stop request, for the rest of
// the process: a signal after the quit, while the window closes or the text
// screen is written, is still only a request. Called first thing, before the
// fonts, the window module and the window, so that a signal during start-up
// ends the run at its first call as well. A signal that was ignored when the
// process started (nohup, a shell's background job) stays ignored. Once is
// enough; later calls do nothing.
void catchStopSignals();

// Lets the held signals in, as requests: called when the run begins, where
// a signal must wake a wait for events at once (the handlers do not restart
// an interrupted call). Reading fonts or a key script from a pipe is never
// interrupted before that.
void releaseStopSignals();

// True once for a stop signal that has arrived since the handlers were
// installed or since the last call that said so: the request is then the
// caller's to carry out, and a signal after it is a new request.
bool takeStopRequest();

}  // namespace host
