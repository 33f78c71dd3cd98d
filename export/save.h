// The save command and the numbered file names.
#pragma once

namespace zx {

extern char gifname[13];

void save2gif();
void getfile();

}  // namespace zx
