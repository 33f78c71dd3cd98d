// SPDX-License-Identifier: MIT
/* Faults from outside the program, for the fault tests, loaded with
   LD_PRELOAD. Each is off unless its variable is set:

   ZX_HOLD_AT_GIF_WRITE=N   the process stops itself (SIGSTOP) at its Nth
                            write into a .gif file, before the write, so a
                            test can send a signal in the middle of a save
                            and then let it go on (SIGCONT).
   ZX_PLANT_GIF=K           the first K times the program creates a .gif
                            file exclusively, someone else creates that name
                            just before it ("planted\n"), as another process
                            racing for the same name would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int endsWithGif(const char* s) {
  const size_t n = strlen(s);
  return n >= 4 && strcmp(s + n - 4, ".gif") == 0;
}

static int isGifStream(FILE* f) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(f));
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return 0;
  target[n] = '\0';
  return endsWithGif(target);
}

static long envNumber(const char* name) {
  const char* v = getenv(name);
  return v ? atol(v) : 0;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* f) {
  static size_t (*real)(const void*, size_t, size_t, FILE*);
  static long writes;
  if (!real) real = (size_t (*)(const void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fwrite");
  const long hold = envNumber("ZX_HOLD_AT_GIF_WRITE");
  if (hold > 0 && isGifStream(f) && ++writes == hold) raise(SIGSTOP);
  return real(data, size, count, f);
}

typedef int (*OpenFn)(const char*, int, ...);

// open and open64 alike: plant the name if asked, then the real call.
static int openVia(const char* which, const char* path, int flags, va_list ap) {
  static long planted;
  const OpenFn real = (OpenFn)dlsym(RTLD_NEXT, which);
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
  if ((flags & O_CREAT) && (flags & O_EXCL) && endsWithGif(path) && planted < envNumber("ZX_PLANT_GIF")) {
    ++planted;
    const int fd = real(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      if (write(fd, "planted\n", 8) != 8) abort();
      close(fd);
    }
  }
  return real(path, flags, mode);
}

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const int fd = openVia("open", path, flags, ap);
  va_end(ap);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  const int fd = openVia("open64", path, flags, ap);
  va_end(ap);
  return fd;
}
