// The save command, the numbered file names and the farewell text.
#pragma once

namespace zx {

extern char gifname[13];

void save2gif();
void getfile();
void altgetpixelmessage();

}  // namespace zx
