// SPDX-License-Identifier: MIT
#include "main/run.h"

#include <cstdio>

#include "host/process.h"
#include "program/driver.h"

namespace host {

int runProgram(pc::Machine& machine, pc::Host& backend, const std::vector<std::string>& args,
               const zx::ProgramSettings& settings) {
  machine.setHost(&backend);
  pc::setCurrent(&machine);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int status = 0;
  try {
    zx::zorpinexmain(int(copy.size()), argv.data(), settings);
  } catch (const pc::Exit& e) {
    status = e.status;
    if (!e.message.empty()) host::reportError(e.message);
  }
  // A tone still sounding stops with the program (and only then is a
  // silence worth a line in the tone log).
  if (machine.speakerHz() != 0) machine.sound(0);
  const std::string screen = machine.textScreenUtf8();
  writeStdout(screen);
  pc::setCurrent(nullptr);
  machine.setHost(nullptr);
  return status;
}

}  // namespace host
