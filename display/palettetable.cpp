// SPDX-License-Identifier: MIT
#include "display/palettetable.h"

namespace zx {

namespace {

// A palette is drawn as straight lines between breakpoints. Each entry
// between two breakpoints is the line's value rounded toward the value of
// the breakpoint ahead: a channel that rises rounds up, one that falls
// rounds down. That keeps every entry within one unit of its line, lets a
// ramp reach its peak one entry early (so the red/green/blue loop shows each
// pure colour twice) and makes two channels that trade places sum to the
// same total all along the ramp.
struct Breakpoint {
  int entry;
  int r, g, b;
};

constexpr Breakpoint kMulticolor[] = {
    {1, 63, 58, 12},   {3, 62, 53, 16},   {12, 62, 17, 31},  {17, 63, 38, 47},  {19, 62, 18, 41},
    {22, 33, 10, 24},  {23, 29, 12, 20},  {24, 7, 24, 14},   {25, 17, 28, 7},   {31, 28, 55, 4},
    {34, 57, 55, 9},   {36, 63, 59, 14},  {39, 55, 32, 0},   {46, 43, 5, 3},    {47, 37, 3, 28},
    {50, 20, 15, 32},  {54, 20, 31, 40},  {55, 20, 42, 42},  {61, 33, 18, 45},  {62, 36, 12, 46},
    {63, 41, 24, 49},  {64, 63, 61, 10},  {65, 45, 36, 52},  {66, 50, 48, 55},  {67, 52, 53, 52},
    {68, 33, 22, 34},  {80, 48, 4, 2},    {84, 63, 1, 0},    {95, 60, 63, 0},   {102, 12, 26, 42},
    {109, 25, 58, 51}, {117, 17, 63, 63}, {126, 42, 25, 55}, {131, 45, 27, 49}, {139, 57, 34, 37},
    {144, 61, 43, 46}, {145, 58, 40, 43}, {149, 62, 54, 1},  {166, 63, 27, 0},  {175, 45, 5, 0},
    {180, 26, 41, 12}, {190, 27, 51, 3},  {195, 34, 0, 32},  {208, 63, 2, 50},  {229, 21, 31, 45},
    {233, 18, 27, 58}, {238, 25, 19, 41}, {247, 59, 12, 13}, {248, 63, 11, 9},  {255, 63, 63, 8},
};

constexpr Breakpoint kRedGreenBlue[] = {
    {1, 0, 17, 45}, {63, 0, 63, 0}, {148, 63, 0, 0}, {233, 0, 0, 63}, {255, 0, 17, 46},
};

constexpr Breakpoint kVariation[] = {
    {1, 41, 25, 25},   {29, 0, 0, 0},      {77, 0, 61, 61},    {78, 0, 63, 63},  {143, 63, 0, 63},
    {206, 63, 19, 19}, {240, 63, 38, 38},  {251, 48, 29, 29},  {255, 42, 26, 26},
};

constexpr Breakpoint kVolcano[] = {
    {1, 33, 8, 8},     {4, 33, 8, 8},     {5, 35, 8, 8},     {6, 34, 8, 8},    {11, 37, 8, 8},
    {19, 39, 8, 8},    {34, 63, 0, 0},    {66, 63, 63, 0},   {97, 63, 63, 61}, {98, 63, 63, 61},
    {99, 63, 63, 63},  {163, 63, 30, 0},  {195, 63, 0, 0},   {229, 38, 1, 1},  {236, 33, 5, 5},
    {244, 33, 8, 8},   {255, 33, 8, 8},
};

constexpr Breakpoint kNeon[] = {
    {1, 40, 13, 19},   {21, 0, 0, 0},     {38, 0, 1, 0},     {69, 0, 63, 0},   {101, 0, 0, 0},
    {118, 1, 1, 0},    {149, 63, 63, 0},  {181, 0, 0, 0},    {213, 0, 0, 0},   {243, 60, 19, 29},
    {244, 54, 17, 26}, {245, 62, 20, 30}, {255, 42, 14, 20},
};

struct Table {
  signed char v[5][256][3];
};

// Toward the far end: C++ division truncates toward zero, so measuring the
// remaining distance from v2 back toward v1 rounds toward v2.
constexpr int between(int v1, int v2, int e1, int e2, int e) {
  return v2 - (v2 - v1) * (e2 - e) / (e2 - e1);
}

template <int N>
constexpr void draw(signed char (&pal)[256][3], const Breakpoint (&points)[N]) {
  // Entry 0 stays black; the first breakpoint is entry 1, the last entry 255.
  pal[0][0] = pal[0][1] = pal[0][2] = 0;
  pal[points[0].entry][0] = static_cast<signed char>(points[0].r);
  pal[points[0].entry][1] = static_cast<signed char>(points[0].g);
  pal[points[0].entry][2] = static_cast<signed char>(points[0].b);
  for (int k = 1; k < N; ++k) {
    const Breakpoint& a = points[k - 1];
    const Breakpoint& z = points[k];
    for (int e = a.entry + 1; e <= z.entry; ++e) {
      pal[e][0] = static_cast<signed char>(between(a.r, z.r, a.entry, z.entry, e));
      pal[e][1] = static_cast<signed char>(between(a.g, z.g, a.entry, z.entry, e));
      pal[e][2] = static_cast<signed char>(between(a.b, z.b, a.entry, z.entry, e));
    }
  }
}

constexpr Table build() {
  Table t{};
  draw(t.v[0], kMulticolor);
  draw(t.v[1], kRedGreenBlue);
  draw(t.v[2], kVariation);
  draw(t.v[3], kVolcano);
  draw(t.v[4], kNeon);
  return t;
}

constexpr Table kTable = build();

}  // namespace

constinit const signed char (&palette)[5][256][3] = kTable.v;

}  // namespace zx
