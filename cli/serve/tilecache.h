// SPDX-License-Identifier: MIT
// Tiles kept in memory, the least recently used dropped first once their
// bytes pass the limit. Safe to share between threads.
#pragma once
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zx::serve {

class TileCache {
 public:
  explicit TileCache(size_t limitbytes) : limit_(limitbytes) {}

  // The tile's PNG, or null; a hit becomes the most recent.
  std::shared_ptr<const std::string> find(const std::string& key);
  // Kept unless larger than the whole limit; older tiles make room.
  void put(const std::string& key, std::shared_ptr<const std::string> png);

  size_t bytes() const;
  size_t count() const;

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const std::string> png;
  };
  size_t limit_;
  size_t bytes_ = 0;
  mutable std::mutex mutex_;
  std::list<Entry> order_;  // the most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace zx::serve
