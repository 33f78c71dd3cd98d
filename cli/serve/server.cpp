// SPDX-License-Identifier: MIT
#include "cli/serve/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "cli/failure.h"
#include "cli/serve/connection.h"
#include "cli/serve/deadline.h"
#include "cli/serve/poster.h"
#include "cli/serve/staticfiles.h"
#include "cli/serve/tilecache.h"
#include "cli/serve/tilerequest.h"
#include "cli/threadcount.h"
#include "cli/tiles/tile.h"

namespace zx::serve {

namespace {

// Set on the threads that answer connections beyond the backlog: they say
// 503 at once and close.
thread_local bool t_overflow = false;
// Enough that a few slow clients among them do not hold up the rest.
constexpr int kOverflowThreads = 8;
// Headers past these are no browser's.
constexpr size_t kMaxHeaders = 100, kMaxHeaderBytes = 32 << 10;
// A request's line and headers come within this of the connection or of
// the last answer on it, as a browser's do at once.
constexpr std::chrono::seconds kRequestDeadline{5};
// Connections the system holds for the server to accept.
constexpr int kListenBacklog = 1024;
// Posters made at once; each takes every core, and a large one seconds.
constexpr int kMaxPosters = 2;

// The connections: a fixed number served at once, a bounded number waiting
// for them, and any beyond those answered 503 by a thread of their own.
class ConnectionPool : public httplib::TaskQueue {
 public:
  ConnectionPool(int workers, int backlog) : backlog_(size_t(backlog)) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(jobs_, ready_, false); });
    for (int i = 0; i < kOverflowThreads; ++i) threads_.emplace_back([this] { work(overflow_, overflowready_, true); });
  }
  ~ConnectionPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    bool overflow;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      overflow = jobs_.size() >= backlog_;
      (overflow ? overflow_ : jobs_).push_back(std::move(fn));
    }
    (overflow ? overflowready_ : ready_).notify_one();
  }

  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (down_) return;
      down_ = true;
    }
    ready_.notify_all();
    overflowready_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  void work(std::deque<std::function<void()>>& queue, std::condition_variable& ready, bool overflow) {
    t_overflow = overflow;
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready.wait(lock, [&] { return down_ || !queue.empty(); });
        if (queue.empty()) return;
        fn = std::move(queue.front());
        queue.pop_front();
      }
      fn();
    }
  }

  size_t backlog_;
  std::mutex mutex_;
  std::condition_variable ready_, overflowready_;
  std::deque<std::function<void()>> jobs_, overflow_;
  bool down_ = false;
  std::vector<std::thread> threads_;
};

// The PNG a FILE* wrote into memory.
class MemoryFile {
 public:
  MemoryFile() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryFile() {
    if (file_) std::fclose(file_);
    std::free(data_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  FILE* stream() { return file_; }
  std::string take() {
    std::fclose(file_);
    file_ = nullptr;
    return std::string(data_, size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

void text(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body + "\n", "text/plain; charset=utf-8");
}

// The body of an answer the library gave without a handler.
std::string whatstatus(int status) {
  switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 405: return "only GET and HEAD";
    case 413: return "the request is too large";
    case 414: return "the address is too long";
    case 416: return "no such range";
    case 431: return "the headers are too large";
    case 503: return "try again";
    default: return "status " + std::to_string(status);
  }
}

}  // namespace

// Whether the client of a request is still there while its picture is
// computed: the engine is told to stop once it has gone.
struct ClientWatch {
  ClientWatch(const httplib::Request& req, const std::atomic<bool>& stopping)
      : fd(connectionsocket(req.local_port, req.remote_addr, req.remote_port)), stopping_(stopping) {}

  // Without the descriptors to look at, every client counts as waiting.
  bool watched() const { return fd != kUnknown; }
  bool goneatonce() const { return fd == kGone || (watched() && !stillconnected(fd)); }

  render::RenderSettings settings(int threads) {
    render::RenderSettings rs;
    rs.threads = cli::threadcount(threads);
    rs.stop = [this] {
      if (stopping_) return true;
      const auto now = std::chrono::steady_clock::now();
      if (!watched() || now - last < std::chrono::milliseconds(5)) return false;
      last = now;
      gone = !stillconnected(fd);
      return gone;
    };
    return rs;
  }

  const int fd;
  bool gone = false;

 private:
  const std::atomic<bool>& stopping_;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

struct TileServer::Impl {
  ServeSettings settings;
  httplib::Server http;
  int port = -1;
  std::atomic<bool> stopping{false};
  std::atomic<bool> entered{false}, ended{false};  // run() has begun, has ended
  TileCache cache;
  std::mutex engine;  // one tile at a time, on every core
  std::mutex counting;
  int waiting = 0;
  int posters = 0;  // being made
  RequestDeadline deadline{kRequestDeadline};
  int listening = -1;  // the listening socket
  ServeCounts counts;

  explicit Impl(const ServeSettings& s) : settings(s), cache(s.cachebytes) {}

  void count(long long ServeCounts::*which) {
    std::lock_guard<std::mutex> lock(counting);
    ++(counts.*which);
  }

  void sendpng(httplib::Response& res, const std::shared_ptr<const std::string>& png) {
    res.status = 200;
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Cross-Origin-Resource-Policy", "cross-origin");
    res.set_content(*png, "image/png");
  }

  // The tile, computed unless the cache has it or the client has gone.
  void tile(const httplib::Request& req, httplib::Response& res) {
    TileRequest tr;
    if (std::string err = readtilerequest(req.target, tr); !err.empty()) return text(res, 400, err);
    if (std::string err = tiles::checkindex(tr.index); !err.empty()) return text(res, 404, err);
    if (std::string err = tiles::checktile(tr.view, tr.index); !err.empty()) return text(res, 400, err);
    const std::string key = tilekey(tr);
    if (auto png = cache.find(key)) return sendpng(res, png);
    {
      std::lock_guard<std::mutex> lock(counting);
      if (waiting >= settings.queue) {
        ++counts.refused;
        res.set_header("Retry-After", "1");
        return text(res, 503, "too many tiles waiting; try again");
      }
      ++waiting;
    }
    std::unique_lock<std::mutex> turn(engine);
    {
      std::lock_guard<std::mutex> lock(counting);
      --waiting;
    }
    if (auto png = cache.find(key)) return sendpng(res, png);
    // Nobody waits for a tile whose client has gone: it is not computed,
    // and one that goes while it is computed stops it.
    ClientWatch watch(req, stopping);
    if (stopping || watch.goneatonce()) {
      count(&ServeCounts::dropped);
      return text(res, 503, "the client has gone");
    }
    render::RenderSettings rs = watch.settings(settings.threads);
    bool& gone = watch.gone;
    MemoryFile mem;
    if (!mem.stream()) return text(res, 500, "out of memory");
    render::Status s;
    try {
      s = tiles::writetile(mem.stream(), "the tile", tr.view, tr.index, rs);
    } catch (const cli::Failure& f) {
      return text(res, 500, f.message);
    }
    if (s == render::Status::stopped) {
      if (gone) count(&ServeCounts::dropped);
      return text(res, 503, gone ? "the client has gone" : "the server is stopping");
    }
    if (s != render::Status::done) return text(res, 500, std::string("cannot compute the tile: ") + render::describe(s));
    auto png = std::make_shared<const std::string>(mem.take());
    count(&ServeCounts::computed);
    cache.put(key, png);
    sendpng(res, png);
  }

  // A poster: the commands' PNG of the address's rectangle, a few at once.
  void poster(const httplib::Request& req, httplib::Response& res) {
    tiles::View view;
    bool notfound = false;
    if (std::string err = readposter(req.target, view, notfound); !err.empty())
      return text(res, notfound ? 404 : 400, err);
    {
      std::lock_guard<std::mutex> lock(counting);
      if (posters >= kMaxPosters) {
        ++counts.refused;
        res.set_header("Retry-After", "1");
        return text(res, 503, "too many posters being made; try again");
      }
      ++posters;
    }
    struct Done {
      Impl& impl;
      ~Done() {
        std::lock_guard<std::mutex> lock(impl.counting);
        --impl.posters;
      }
    } done{*this};
    ClientWatch watch(req, stopping);
    if (stopping || watch.goneatonce()) return text(res, 503, "the client has gone");
    MemoryFile mem;
    if (!mem.stream()) return text(res, 500, "out of memory");
    render::Status s;
    try {
      s = writeposter(mem.stream(), view, watch.settings(settings.threads));
    } catch (const cli::Failure& f) {
      return text(res, 500, f.message);
    }
    if (s == render::Status::stopped)
      return text(res, 503, watch.gone ? "the client has gone" : "the server is stopping");
    if (s != render::Status::done) return text(res, 500, std::string("cannot make the poster: ") + render::describe(s));
    res.status = 200;
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_header("Cross-Origin-Resource-Policy", "cross-origin");
    res.set_content(mem.take(), "image/png");
  }

  // What the page asks to know it has the server's engine: a static host
  // of the page has no such file.
  void about(httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    res.set_header("Access-Control-Allow-Origin", "*");
    res.set_content("{\"engine\":\"native\",\"threads\":" + std::to_string(cli::threadcount(settings.threads)) +
                        ",\"tile\":" + std::to_string(tiles::kTileSide) + "}\n",
                    "application/json");
  }

  void status(httplib::Response& res) {
    ServeCounts c;
    {
      std::lock_guard<std::mutex> lock(counting);
      c = counts;
    }
    res.set_content("{\"computed\": " + std::to_string(c.computed) + ", \"dropped\": " + std::to_string(c.dropped) +
                        ", \"refused\": " + std::to_string(c.refused) + ", \"cached\": " +
                        std::to_string(cache.count()) + ", \"cachebytes\": " + std::to_string(cache.bytes()) + "}\n",
                    "application/json");
  }

  void file(const httplib::Request& req, httplib::Response& res) {
    const std::string path = staticfile(settings.root, req.path);
    if (path.empty()) return text(res, 404, "not found");
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (!in) return text(res, 404, "not found");
    // The page runs its engine on threads, which needs it isolated.
    res.set_header("Cross-Origin-Opener-Policy", "same-origin");
    res.set_header("Cross-Origin-Embedder-Policy", "require-corp");
    res.set_header("Cache-Control", "no-cache");
    res.set_content(ss.str(), contenttype(path));
  }

  void setup() {
    const ServeSettings& s = settings;
    http.new_task_queue = [s] { return new ConnectionPool(s.connections, s.backlog); };
    // The address may be taken again at once after a stop, but never shared
    // with another server running (the library's default would share it).
    http.set_socket_options([this](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      listening = sock;
    });
    // Headers and body go in separate writes: without this the body waits
    // for the client's delayed acknowledgement, some 40 ms a tile.
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(100);
    http.set_keep_alive_timeout(5);
    http.set_read_timeout(3, 0);
    http.set_write_timeout(5, 0);
    http.set_payload_max_length(4096);
    http.set_logger([this](const httplib::Request& req, const httplib::Response&) {
      deadline.answered(req.remote_addr, req.remote_port);
    });
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      deadline.answering(req.remote_addr, req.remote_port);
      size_t bytes = 0;
      for (const auto& [key, value] : req.headers) bytes += key.size() + value.size() + 4;
      if (req.headers.size() > kMaxHeaders || bytes > kMaxHeaderBytes) {
        res.set_header("Connection", "close");
        text(res, 431, "the headers are too large");
        return httplib::Server::HandlerResponse::Handled;
      }
      if (!t_overflow) return httplib::Server::HandlerResponse::Unhandled;
      count(&ServeCounts::refused);
      res.set_header("Connection", "close");
      res.set_header("Retry-After", "1");
      text(res, 503, "too many connections; try again");
      return httplib::Server::HandlerResponse::Handled;
    });
    http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      if (istilepath(req.target)) return tile(req, res);
      if (isposterpath(req.target)) return poster(req, res);
      if (req.path == "/serve.json") return about(res);
      if (req.path == "/status") return status(res);
      file(req, res);
    });
    const auto refuse = [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Allow", "GET, HEAD");
      text(res, 405, "only GET and HEAD");
    };
    http.Post(".*", refuse);
    http.Put(".*", refuse);
    http.Patch(".*", refuse);
    http.Delete(".*", refuse);
    http.Options(".*", refuse);
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty()) text(res, res.status, whatstatus(res.status));
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      text(res, 500, "the server failed on this request");
    });
  }
};

TileServer::TileServer(const ServeSettings& settings) : impl_(std::make_unique<Impl>(settings)) { impl_->setup(); }

TileServer::~TileServer() = default;

std::string TileServer::bind() {
  const ServeSettings& s = impl_->settings;
  errno = 0;
  if (s.port == 0) {
    impl_->port = impl_->http.bind_to_any_port(s.address);
  } else if (impl_->http.bind_to_port(s.address, s.port)) {
    impl_->port = s.port;
  }
  if (impl_->port <= 0) {
    const int e = errno;
    return "cannot listen on " + s.address + " port " + std::to_string(s.port) +
           (e ? std::string(": ") + std::strerror(e) : std::string());
  }
  return "";
}

int TileServer::port() const { return impl_->port; }

bool TileServer::run() {
  // A stop that came first ends the run before it begins; one that comes
  // from here on waits in stop() until the library listens.
  impl_->entered = true;
  if (impl_->stopping) {
    impl_->ended = true;
    return true;
  }
  // The library listens with room for a handful of connections; a burst of
  // them would wait for the client's retry, a second or more.
  if (impl_->listening >= 0) ::listen(impl_->listening, kListenBacklog);
  impl_->deadline.start(impl_->port);
  const bool ok = impl_->http.listen_after_bind() || impl_->stopping;
  impl_->deadline.stop();
  impl_->ended = true;
  return ok;
}

void TileServer::stop() {
  impl_->stopping = true;
  if (!impl_->entered) return;
  // The library forgets a stop that comes before its loop has begun (a
  // stop signal just after the start, as a script may send one): wait for
  // the loop, or for the run to have ended without one.
  while (!impl_->ended && !impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  impl_->http.stop();
}

}  // namespace zx::serve
