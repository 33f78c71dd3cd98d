// SPDX-License-Identifier: MIT
/* Decodes a GIF with giflib or a PNG with libpng, as the shell tests check
   what the program wrote: prints "gif WIDTHxHEIGHT" or "png WIDTHxHEIGHT
   X:Y" (the pHYs pixel shape, "none" without one) and exits 0; exits 1 with
   the reason on standard error when the file does not decode completely. */
#include <gif_lib.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int decodeGif(const char* path) {
  int err = 0;
  GifFileType* g = DGifOpenFileName(path, &err);
  if (!g) {
    fprintf(stderr, "%s: %s\n", path, GifErrorString(err));
    return 1;
  }
  if (DGifSlurp(g) != GIF_OK || g->ImageCount < 1) {
    fprintf(stderr, "%s: %s\n", path, GifErrorString(g->Error));
    DGifCloseFile(g, &err);
    return 1;
  }
  printf("gif %dx%d\n", g->SWidth, g->SHeight);
  DGifCloseFile(g, &err);
  return 0;
}

static int decodePng(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) {
    perror(path);
    return 1;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    fprintf(stderr, "%s: not a complete PNG\n", path);
    fclose(f);
    return 1;
  }
  png_init_io(png, f);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, NULL);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  printf("png %ux%u ", png_get_image_width(png, info), png_get_image_height(png, info));
  if (png_get_pHYs(png, info, &x, &y, &unit))
    printf("%u:%u\n", x, y);
  else
    printf("none\n");
  png_destroy_read_struct(&png, &info, NULL);
  fclose(f);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE.gif|FILE.png\n", argv[0]);
    return 2;
  }
  const size_t n = strlen(argv[1]);
  return n > 4 && strcmp(argv[1] + n - 4, ".gif") == 0 ? decodeGif(argv[1]) : decodePng(argv[1]);
}
