#include "host/run.h"

#include <cstdio>

#include "app/driver.h"
#include "app/quit.h"

namespace host {

int runProgram(pc::Machine& machine, pc::Host& backend, const std::vector<std::string>& args) {
  machine.setHost(&backend);
  pc::setCurrent(&machine);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int status = 0;
  try {
    zx::zorpinexmain(int(copy.size()), argv.data());
  } catch (const pc::Exit& e) {
    status = e.status;
    if (!e.message.empty()) std::fprintf(stderr, "zorpinex: %s\n", e.message.c_str());
    if (e.quitRequest) {
      // Closed from outside: the same farewell as a quit from the menus. The
      // menus quit from the text screen; from a graphics screen the text mode
      // comes back first, or the farewell would be drawn into the picture.
      if (machine.vga().kind() != pc::VideoKind::Text) {
        pc::Regs r{};
        pc::SegRegs s{};
        r.x.ax = 0x0003;
        machine.int10(r, s);
      }
      try {
        zx::quitprogram();
      } catch (const pc::Exit& q) {
        status = q.status;
      }
    }
  }
  // A tone still sounding stops with the program (and only then is a
  // silence worth a line in the tone log).
  if (machine.speakerHz() != 0) machine.sound(0);
  const std::string screen = machine.textScreenUtf8();
  std::fwrite(screen.data(), 1, screen.size(), stdout);
  std::fflush(stdout);
  pc::setCurrent(nullptr);
  machine.setHost(nullptr);
  return status;
}

}  // namespace host
