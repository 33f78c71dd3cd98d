// SPDX-License-Identifier: MIT
// Register blocks handed to firmware requests, as a real-mode program sees
// them: word registers with their byte halves, and the segment registers.
#pragma once
#include <cstdint>

namespace pc {

struct WordRegs {
  uint16_t ax, bx, cx, dx, si, di, bp, cflag;
};
struct ByteRegs {
  uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union Regs {
  WordRegs x;
  ByteRegs h;
};
struct SegRegs {
  uint16_t es, cs, ss, ds;
};

// A real-mode far pointer, laid out as in memory: offset first.
struct FarPtr {
  uint16_t off = 0;
  uint16_t seg = 0;
  uint32_t linear() const { return (uint32_t(seg) << 4) + off; }
  bool operator==(const FarPtr&) const = default;
};

}  // namespace pc
