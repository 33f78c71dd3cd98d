// SPDX-License-Identifier: MIT
/* Asks the X server what a person at the desktop would see of a window:
     pointer            "shown" or "hidden": the pointer's image where it is now
     saver-timeout SEC  the screen saver starts after SEC idle seconds (0: never);
                        a running one stops
     saver              the screen saver's state: "on", "off" or "disabled"
     icons WINDOW       the sizes of the window's _NET_WM_ICON images, in order
     icon WINDOW W FILE the image W pixels wide as a PAM file
   Exit status 0, or 1 with a line on standard error. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int fail(const char* what) {
  fprintf(stderr, "desktop_probe: %s\n", what);
  return 1;
}

static int pointer(Display* d) {
  int ev, err;
  if (!XFixesQueryExtension(d, &ev, &err)) return fail("no XFIXES");
  XFixesCursorImage* img = XFixesGetCursorImage(d);
  if (!img) return fail("no cursor image");
  int opaque = 0;
  for (int i = 0; i < img->width * img->height; ++i)
    if ((img->pixels[i] >> 24) & 0xFF) opaque = 1;
  XFree(img);
  puts(opaque ? "shown" : "hidden");
  return 0;
}

static int saver(Display* d) {
  int ev, err;
  if (!XScreenSaverQueryExtension(d, &ev, &err)) return fail("no MIT-SCREEN-SAVER");
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!info || !XScreenSaverQueryInfo(d, DefaultRootWindow(d), info))
    return fail("screen saver query failed");
  puts(info->state == ScreenSaverOn ? "on" : info->state == ScreenSaverOff ? "off" : "disabled");
  XFree(info);
  return 0;
}

/* Lists the sizes of the window's icons (file NULL), or writes the one
   `width` pixels wide. */
static int icon(Display* d, Window w, unsigned long want, const char* file) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  const Atom name = XInternAtom(d, "_NET_WM_ICON", False);
  if (XGetWindowProperty(d, w, name, 0, 1 << 24, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success ||
      !data || type != XA_CARDINAL || format != 32 || count < 2)
    return fail("no _NET_WM_ICON");
  /* Format-32 properties come as longs, whatever their size. */
  const unsigned long* v = (const unsigned long*)data;
  int found = 0;
  for (unsigned long at = 0; at + 2 <= count;) {
    const unsigned long width = v[at], height = v[at + 1];
    if (width == 0 || height == 0 || width * height > count - at - 2) {
      XFree(data);
      return fail("_NET_WM_ICON cut short");
    }
    if (!file) {
      printf("%s%lux%lu", at ? " " : "", width, height);
    } else if (width == want && !found) {
      FILE* f = fopen(file, "wb");
      if (!f) return fail("cannot write the icon file");
      fprintf(f, "P7\nWIDTH %lu\nHEIGHT %lu\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width,
              height);
      for (unsigned long i = 0; i < width * height; ++i) {
        const unsigned long p = v[at + 2 + i]; /* ARGB */
        const unsigned char px[4] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8),
                                     (unsigned char)p, (unsigned char)(p >> 24)};
        fwrite(px, 1, 4, f);
      }
      fclose(f);
      found = 1;
    }
    at += 2 + width * height;
  }
  XFree(data);
  if (!file) {
    putchar('\n');
    return 0;
  }
  return found ? 0 : fail("no icon of that width");
}

int main(int argc, char** argv) {
  if (argc < 2)
    return fail("usage: desktop_probe pointer|saver|saver-timeout SEC|icons WINDOW|icon WINDOW W FILE");
  Display* d = XOpenDisplay(NULL);
  if (!d) return fail("cannot open the display");
  int status;
  if (strcmp(argv[1], "pointer") == 0) {
    status = pointer(d);
  } else if (strcmp(argv[1], "saver") == 0) {
    status = saver(d);
  } else if (strcmp(argv[1], "saver-timeout") == 0 && argc == 3) {
    XSetScreenSaver(d, atoi(argv[2]), 0, DontPreferBlanking, AllowExposures);
    XForceScreenSaver(d, ScreenSaverReset);
    XSync(d, False);
    status = 0;
  } else if (strcmp(argv[1], "icons") == 0 && argc == 3) {
    status = icon(d, (Window)strtoul(argv[2], NULL, 0), 0, NULL);
  } else if (strcmp(argv[1], "icon") == 0 && argc == 5) {
    status = icon(d, (Window)strtoul(argv[2], NULL, 0), strtoul(argv[3], NULL, 10), argv[4]);
  } else {
    status = fail("unknown request");
  }
  XCloseDisplay(d);
  return status;
}
