// SPDX-License-Identifier: MIT
#include "cli/serve/tilecache.h"

namespace zx::serve {

namespace {

// What an entry costs besides its PNG: the key twice, the nodes.
size_t cost(const std::string& key, const std::string& png) { return png.size() + 2 * key.size() + 128; }

}  // namespace

std::shared_ptr<const std::string> TileCache::find(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  // Splicing relinks the node without copying it, so the iterators held in index_ stay valid.
  order_.splice(order_.begin(), order_, it->second);
  return it->second->png;
}

void TileCache::put(const std::string& key, std::shared_ptr<const std::string> png) {
  // A 1000-byte PNG under a 40-byte key costs 1000 + 80 + 128 = 1208. Removal subtracts the same
  // formula, which keeps bytes_ exact.
  const size_t c = cost(key, *png);
  std::lock_guard<std::mutex> lock(mutex_);
  // An entry under the same key goes first, even when the new PNG then proves too large to keep.
  if (const auto it = index_.find(key); it != index_.end()) {
    bytes_ -= cost(key, *it->second->png);
    order_.erase(it->second);
    index_.erase(it);
  }
  if (c > limit_) return;
  while (bytes_ + c > limit_ && !order_.empty()) {
    const Entry& last = order_.back();
    bytes_ -= cost(last.key, *last.png);
    // last refers into the list node, so the index entry is erased before the node is popped.
    index_.erase(last.key);
    order_.pop_back();
  }
  order_.push_front({key, std::move(png)});
  index_[key] = order_.begin();
  bytes_ += c;
}

size_t TileCache::bytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

size_t TileCache::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return order_.size();
}

}  // namespace zx::serve
