// SPDX-License-Identifier: MIT
// The virtual PC's view of whatever shows it: a back end feeds keys, keeps
// time, plays the speaker. The PC never knows which back end it has.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

class Machine;

// Ends the program's run: thrown by the process-exit operation and by a back
// end that must stop the program (script ended, window closed). Caught by
// the host's entry point, which then prints the text screen.
struct Exit {
  int status;
  std::string message;  // for standard error; empty for a normal exit
  // The user closed the window or the terminal asked the program to stop:
  // the program then ends as when the user quits from a menu.
  bool quitRequest = false;
};

class Host {
 public:
  virtual ~Host() = default;
  // The program waits for a key and the buffer is empty: deliver at least one
  // key word into the machine's key buffer, or throw Exit.
  virtual void waitKey(Machine& m) = 0;
  // The program tests the keyboard without waiting (kbhit, bioskey 1).
  virtual void pollKeys(Machine& m) = 0;
  // Busy wait of the program; returns after ms milliseconds of its clock.
  virtual void delay(Machine& m, unsigned ms) = 0;
  // Speaker: frequency in hertz, 0 = off.
  virtual void speaker(Machine& m, unsigned hz) = 0;
  // The short beep of a BEL written to the console.
  virtual void beep(Machine& m) = 0;
  // Milliseconds since the machine started.
  virtual uint64_t nowMs() = 0;
  // The program has taken a key out of the buffer.
  virtual void keyTaken(Machine&) {}
  // The screen may have changed (mode set); back ends may present lazily.
  virtual void modeChanged(Machine&) {}
};

}  // namespace pc
