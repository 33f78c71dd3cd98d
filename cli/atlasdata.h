// SPDX-License-Identifier: MIT
// An atlas as NumPy arrays in one .npz, row 0 at the top as in the
// picture: zone, lyapunov, rotation, period, escape and multiplier (rows x
// columns), fate (rows x columns x starts, the Fate codes), and the cells'
// parameters h (columns) and p (rows). Streamed a row at a time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "cli/npy.h"
#include "zorpinex/atlas.h"

namespace zx::cli {

class AtlasData {
 public:
  AtlasData(const std::string& path, bool force, const atlas::AtlasDescription& desc);
  // The rows from the top down, desc.width cells each.
  void row(const atlas::Cell* cells);
  void finish();

  // The arrays' names in the order they are stored.
  static const std::vector<std::string>& names();

 private:
  atlas::AtlasDescription desc_;
  int row_ = 0;
  std::unique_ptr<NpzWriter> npz_;
  std::vector<uint8_t> bytes_;
  std::vector<double> reals_;
};

}  // namespace zx::cli
