#include "engine/render.h"

#include "app/conio.h"
#include "display/pixels.h"
#include "engine/render_kernel.h"
#include "engine/render_pool.h"
#include "engine/threads.h"

namespace zx {

// The screen is only ever touched from here, on the program's own thread:
// the workers hand back colour indices and never see the display.
void vl() {
  cls(120);
  const render::Picture pic = render::currentpicture();
  const int bottom = pic.yres - 1;
  render::rendercolumns(pic, render::renderpath(), renderthreads(),
                        [&](int col, const uint8_t* colours) {
                          for (int row = 0; row < pic.yres; ++row) plot(col, bottom - row, colours[row]);
                          // A key ends the picture after a whole column and stays waiting.
                          return !kbhit();
                        });
  chord();
}

void chord() {
  sound(220);
  delay(100);
  sound(277);
  delay(100);
  sound(329);
  delay(100);
  sound(440);
  delay(100);
  nosound();
}

}  // namespace zx
