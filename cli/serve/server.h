// SPDX-License-Identifier: MIT
// The tile server: tiles of both planes over HTTP, computed on every core
// one tile at a time, kept in a cache bounded by bytes, with a bounded
// number of requests waiting for the engine; and the page's files.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace zx::serve {

struct ServeSettings {
  std::string address = "127.0.0.1";
  int port = 8017;                   // 0: any free port
  std::string root;                  // the page's folder; empty: none
  int threads = 0;                   // the engine's; 0: one per core
  size_t cachebytes = size_t(256) << 20;
  int queue = 64;                    // tile requests waiting for the engine, then 503
  int connections = 96;              // connections served at once; more wait
  int backlog = 256;                 // connections waiting, then 503 at once
};

// Counts since the start, for /status and the tests.
struct ServeCounts {
  long long computed = 0;  // tiles the engine finished
  long long dropped = 0;   // tiles not computed, or stopped, because the client had gone
  long long refused = 0;   // 503s: the engine's queue or the connections were full
};

class TileServer {
 public:
  explicit TileServer(const ServeSettings& settings);
  ~TileServer();
  TileServer(const TileServer&) = delete;
  TileServer& operator=(const TileServer&) = delete;

  // Binds the address and port; empty, or why it could not.
  std::string bind();
  int port() const;
  // Serves until stop(); false when the server could not go on.
  bool run();
  // From any thread: no new connections, the tile being computed is given
  // up, and run returns once the requests being served are answered.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zx::serve
