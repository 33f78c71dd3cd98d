// SPDX-License-Identifier: MIT
#include "cli/atlasdata.h"

namespace zx::cli {

namespace {

// Stores each row of cells as one row in each of several NumPy arrays, keeping no more than a row
// in memory. The enum's numbers index both the list of names and the members given to the
// NpzWriter, so the three must keep the same order. The constructor declares the shapes and writes
// h at once, since it depends on the columns alone. Then row is called once for each row of the
// atlas from the top down, adding that row's p, and finish comes after the last.
enum Member { zone, lyapunov, rotation, period, escape, multiplier, fate, hs, ps };

}  // namespace

const std::vector<std::string>& AtlasData::names() {
  // Built on the first call and kept, so the reference stays valid.
  static const std::vector<std::string> n = {"zone",       "lyapunov", "rotation", "period", "escape",
                                             "multiplier", "fate",     "h",        "p"};
  return n;
}

AtlasData::AtlasData(const std::string& path, bool force, const atlas::AtlasDescription& desc) : desc_(desc) {
  const uint64_t w = uint64_t(desc.width), h = uint64_t(desc.height), s = desc.starts.size();
  const std::vector<uint64_t> plane = {h, w};
  const std::vector<std::string>& n = names();
  // Shapes are rows first, as the rows arrive; |u1 is an unsigned byte and <f8 a little-endian
  // double.
  npz_ = std::make_unique<NpzWriter>(path, force,
                                     std::vector<NpzWriter::Member>{{n[zone], {"|u1", plane}},
                                                                    {n[lyapunov], {"<f8", plane}},
                                                                    {n[rotation], {"<f8", plane}},
                                                                    {n[period], {"|u1", plane}},
                                                                    {n[escape], {"<f8", plane}},
                                                                    {n[multiplier], {"<f8", plane}},
                                                                    {n[fate], {"|u1", {h, w, s}}},
                                                                    {n[hs], {"<f8", {w}}},
                                                                    {n[ps], {"<f8", {h}}}});
  reals_.resize(size_t(w));
  for (int i = 0; i < desc.width; ++i) reals_[size_t(i)] = atlas::cellh(desc, i);
  // All of h goes in one call, so its length is given; p, also one-dimensional, goes in one value
  // at a time.
  npz_->row(hs, reals_.data(), w);
  // Sized for fate, the widest row of bytes; zone and period use only its first w entries.
  bytes_.resize(size_t(w * s));
}

void AtlasData::row(const atlas::Cell* cells) {
  const size_t w = size_t(desc_.width), s = desc_.starts.size();
  // Picks one field out of the cells into a buffer that the next member overwrites, so the writer
  // must be done with it on return.
  auto bytes = [&](int member, auto field) {
    for (size_t i = 0; i < w; ++i) bytes_[i] = field(cells[i]);
    npz_->row(member, bytes_.data());
  };
  auto reals = [&](int member, auto field) {
    for (size_t i = 0; i < w; ++i) reals_[i] = field(cells[i]);
    npz_->row(member, reals_.data());
  };
  bytes(zone, [](const atlas::Cell& c) { return c.zone; });
  reals(lyapunov, [](const atlas::Cell& c) { return c.lyapunov; });
  reals(rotation, [](const atlas::Cell& c) { return c.rotation; });
  bytes(period, [](const atlas::Cell& c) { return c.period; });
  reals(escape, [](const atlas::Cell& c) { return c.escape; });
  reals(multiplier, [](const atlas::Cell& c) { return c.multiplier; });
  // The start varies fastest, as the shape rows x columns x starts asks: with 8 starts, start 3 of
  // cell 2 lands at 2 * 8 + 3 = 19.
  for (size_t i = 0; i < w; ++i)
    for (size_t k = 0; k < s; ++k) bytes_[i * s + k] = cells[i].fate[k];
  npz_->row(fate, bytes_.data());
  // row_ counts from the top of the whole atlas, so p is right only when no row is left out, and a
  // lone band cannot be stored.
  const double p = atlas::cellp(desc_, row_++);
  npz_->row(ps, &p);
}

void AtlasData::finish() { npz_->finish(); }

}  // namespace zx::cli
