// SPDX-License-Identifier: MIT
// A pool kept from one picture to the next. Starting and joining fifteen
// threads costs close to a millisecond, as long as a small picture (a tile,
// a benchmark's case) takes on them; a kept pool's threads sleep between
// pictures. One picture at a time has the kept pool; a picture computed
// beside it (the server's tiles) gets a pool of its own, as before.
#pragma once
#include <memory>

#include "engine/pool.h"

namespace zx::render {

class KeptPool {
 public:
  // threads counts the calling thread, as Pool's does.
  explicit KeptPool(int threads);
  ~KeptPool();
  KeptPool(const KeptPool&) = delete;
  KeptPool& operator=(const KeptPool&) = delete;

  Pool& pool() { return *pool_; }

 private:
  int threads_;
  std::unique_ptr<Pool> pool_;
};

}  // namespace zx::render
