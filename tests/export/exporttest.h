// SPDX-License-Identifier: MIT
// Saving pictures in a scratch directory of their own: the fixture puts a
// picture and a palette on a fresh virtual PC, saves it, and reads back the
// screen, the text over it and the file.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory_resource>
#include <string>
#include <vector>

#include "tests/support/pcfixture.h"

namespace zxtest {

class ExportTest : public PcTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Enters a 256-colour mode the way the driver does (VESA probe first).
  void enter(int mode);
  // The picture on the screen, row after row, as the adapter holds it.
  std::vector<uint8_t> screen();
  void fill(const std::vector<uint8_t>& pixels);
  // A palette of 6-bit entries from a seed; entry 255 is (63, 63, 63).
  void loadPalette(uint32_t seed);
  // The colour registers as a GIF table (each component times 4).
  std::vector<uint8_t> dacTimes4();
  // save2gif with one key waiting for the encoder's final wait.
  void save();
  // The same save of the whole screen, the file's bytes passed through a
  // sink that takes at most limit of them (-1: all), the encoder's work
  // area taken from heap.
  void save(long limit, std::pmr::memory_resource* heap = std::pmr::get_default_resource());
  // The four-note chime and the speaker off, from event index first on.
  void expectChime(size_t first = 0);

  // Text drawn over the picture at cell (col, row), from 1, in colour fore
  // on black: 8 x 16 cells in the VESA modes, the console's 8 x 8 cells in
  // mode 13h; '?' for a cell that holds anything else.
  std::string cells(int col, int row, int len, int fore);
  // The colour messages are drawn in (taken before the save changes it).
  int messageColor();

  std::string dir_, home_;
};

// Small deterministic generator for pictures.
struct Lcg {
  uint32_t state;
  uint32_t next() {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  }
};

// Where two pictures first differ, for a readable failure.
std::string firstDifference(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got, int width);

}  // namespace zxtest
