// SPDX-License-Identifier: MIT
// The five palettes as plain data, the same to the program and to the
// command line: 256 entries of red, green and blue, 6 bits each (0 to 63),
// as the colour registers take them.
#pragma once
#include <cstdint>

namespace zx {

// Built while compiling, from each palette's breakpoints.
extern const signed char (&palette)[5][256][3];

// A colour register's 6 bits as 8 in a picture file: c * 255 / 63 rounded,
// so 63 is full intensity.
constexpr uint8_t eightbits(uint8_t c) { return uint8_t((unsigned(c) * 255 + 31) / 63); }

}  // namespace zx
