// SPDX-License-Identifier: MIT
#include "cli/serve/servecommand.h"

#include <arpa/inet.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cli/serve/server.h"
#include "params/decimal.h"

// Runs the tile server from the command line, for both serve and explore. Options are parsed into
// the server's settings first; then the stop signals are blocked, the descriptor limit is raised,
// the socket is bound and the address printed, in that order. One thread waits for a stop signal
// and tells the server to stop, while the calling thread stays in the server's run. The exit
// status tells bad input (2) from a failure to start or keep running (1) and an ordinary stop (0).
extern char** environ;

namespace zx::serve {

namespace {

const char kServeHelp[] =
    "usage: zorpinex serve [options]\n"
    "Serves tiles of the phase plane and of the atlas over HTTP, computed on every\n"
    "core, and the web page's files. Once listening it prints its address on\n"
    "standard output; SIGINT (Ctrl-C) or SIGTERM stops it.\n"
    "\n"
    "  GET /tile/PLANE/Z/X/Y.png?NAME=VALUE&...\n"
    "                     a 256 x 256 tile of the view cut into 2^Z x 2^Z tiles,\n"
    "                     Y from the top. The query is the explorer's address\n"
    "                     (after #explore?): both planes' names, the tile's own\n"
    "                     making it, the other's checked; a name given again\n"
    "                     counts the last time. PLANE phase: the picture\n"
    "                     `zorpinex render` draws of its rectangle, from the\n"
    "                     render command's names but size and mode, the root\n"
    "                     rectangle xcorner, xside, ycorner, yside. PLANE atlas:\n"
    "                     the picture `zorpinex atlas` draws of its region, from\n"
    "                     the atlas command's names but size and overlay, the\n"
    "                     root region hmin, hmax, pmin, pmax (each -4 to 4)\n"
    "  GET /png/phase.png?NAME=VALUE&...&size=WxH\n"
    "  GET /png/atlas.png?NAME=VALUE&...&size=WxH\n"
    "                     the file `zorpinex render` or `zorpinex atlas` writes\n"
    "                     (-o FILE.png) for the address's names, up to 4096 x\n"
    "                     4096 (default: the command's size); two at once, then\n"
    "                     503\n"
    "  GET /serve.json    {\"engine\":\"native\",\"threads\":N,\"tile\":256}\n"
    "  GET /, /explore    the page's files from --root\n"
    "  GET /status        tiles computed, dropped and refused, as JSON\n"
    "\n";

// Printed after either command's own text, so it has to suit both. The ranges here are written out
// by hand and have to change together with those in parse.
const char kOptionsHelp[] =
    "  --port N           0 to 65535 (default 8017; explore: 0, any free port)\n"
    "  --listen ADDR      the address to listen on (default 127.0.0.1, this\n"
    "                     machine only); any other lets others reach the server\n"
    "  --root DIR         the page's folder (default: build-web/page of the source\n"
    "                     tree when run from a build tree, else the installed\n"
    "                     share/zorpinex/web); missing files are 404\n"
    "  --threads N        the engine's threads, 0 to 1024 (default 0: one per core)\n"
    "  --cache-mb N       memory for tiles, 1 to 65536 MiB (default 256)\n"
    "  --queue N          tiles waiting for the engine, 1 to 10000, before 503\n"
    "                     (default 64)\n"
    "  --help             this text\n"
    "\n"
    "Bad requests are answered 4xx with the reason in one line; a request must\n"
    "arrive whole within 5 s of the connection or of the last answer on it.\n"
    "Exit status: 0 stopped by a signal, 1 could not listen, 2 bad input.\n";

const char kExploreHelp[] =
    "usage: zorpinex explore [options]\n"
    "Starts the tile server (zorpinex serve) on a free port on 127.0.0.1 (or on\n"
    "--listen ADDR) and opens\n"
    "http://127.0.0.1:PORT/explore in the browser with xdg-open (without it, prints\n"
    "the address). SIGINT (Ctrl-C) stops it.\n"
    "\n";

// listengiven keeps apart an address the user chose from the default one; the warning about other
// machines depends on it.
struct Options {
  ServeSettings settings;
  bool listengiven = false, help = false;
};

// The folder of the running program, without a final slash, or empty when the link cannot be read:
// /usr/bin/zorpinex gives /usr/bin.
std::string programdir() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the count it returns.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "";
  const std::string exe(path, size_t(n));
  return exe.substr(0, exe.rfind('/'));
}

// The page's own build beside a build tree's program; the installed web
// folder beside an installed one.
std::string defaultroot() {
  const std::string dir = programdir();
  if (dir.empty()) return "";
  struct stat st;
  if (dir == ZX_BUILD_DIR || ::stat((dir + "/CMakeCache.txt").c_str(), &st) == 0) return ZX_PAGE_BUILD_DIR;
  return dir + "/../share/zorpinex/web";
}

// inet_pton takes numeric addresses only, so a host name such as localhost is refused. The buffer
// has the size of the larger, IPv6 form.
bool isaddress(const std::string& a) {
  unsigned char buf[sizeof(in6_addr)];
  return inet_pton(AF_INET, a.c_str(), buf) == 1 || inet_pton(AF_INET6, a.c_str(), buf) == 1;
}

// Compares text, which is enough because parse has already held a given address to numeric form.
bool loopback(const std::string& a) { return a.compare(0, 4, "127.") == 0 || a == "::1"; }

// Reads the arguments left to right, a repeated option replacing the earlier value. Returns the
// first error as one line, or empty; after an error o may be partly filled.
std::string parse(const std::vector<std::string>& args, Options& o) {
  bool rootgiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlinevalue = false;
    if (name.compare(0, 2, "--") != 0) return "unexpected argument '" + name + "' (see --help)";
    // Splits at the first '=', so a value may hold more of them: --root=/a=b gives /a=b.
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlinevalue = true;
    }
    if (name == "--help") {
      if (inlinevalue) return "--help takes no value";
      // Parsing goes on, so a bad option after --help is still an error.
      o.help = true;
      continue;
    }
    if (name != "--port" && name != "--listen" && name != "--root" && name != "--threads" && name != "--cache-mb" &&
        name != "--queue")
      return "unknown option " + name + " (see --help)";
    if (!inlinevalue) {
      if (i + 1 >= args.size()) return name + " needs a value";
      // The next argument is the value whatever it looks like: "--root --port" takes "--port" as
      // the folder.
      value = args[++i];
    }
    long v = 0;
    auto count = [&](long lo, long hi) -> std::string {
      if (parsecount(value, lo, hi, v)) return "";
      return name + ": '" + value + "' is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    };
    std::string err;
    if (name == "--port") {
      // The setting changes only when the range check passes, and the range makes the value fit an
      // int.
      if ((err = count(0, 65535)).empty()) o.settings.port = int(v);
    } else if (name == "--listen") {
      if (!isaddress(value)) return "--listen: '" + value + "' is not an IPv4 or IPv6 address";
      o.settings.address = value;
      o.listengiven = true;
    } else if (name == "--root") {
      if (value.empty()) return "--root needs a folder";
      struct stat st;
      if (::stat(value.c_str(), &st) != 0) return "--root " + value + ": " + std::strerror(errno);
      if (!S_ISDIR(st.st_mode)) return "--root " + value + ": not a folder";
      o.settings.root = value;
      rootgiven = true;
    } else if (name == "--threads") {
      if ((err = count(0, 1024)).empty()) o.settings.threads = int(v);
    } else if (name == "--cache-mb") {
      // MiB to bytes: 256 becomes 268435456.
      if ((err = count(1, 65536)).empty()) o.settings.cachebytes = size_t(v) << 20;
    } else if (name == "--queue") {
      if ((err = count(1, 10000)).empty()) o.settings.queue = int(v);
    }
    if (!err.empty()) return err;
  }
  // Left until the end, so the program's own location is looked up only when no --root was given.
  if (!rootgiven) o.settings.root = defaultroot();
  // Waiting tiles hold a connection each; the rest serve cached tiles and files.
  o.settings.connections = o.settings.queue + 32;
  return "";
}

// Opens the address in the browser; false when there is no xdg-open.
bool openbrowser(const std::string& url) {
  pid_t pid;
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
  // The address goes as one argument with no shell in between, so its characters need no quoting.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return false;
  // Collects the child's exit status so that it does not remain a zombie, without holding up the
  // server's start. pid is captured by value because this function returns first.
  std::thread([pid] {
    int status;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

int servemain(int argc, char** argv, bool explore) {
  const std::string command = std::string("zorpinex ") + (explore ? "explore" : "serve");
  auto say = [&](const std::string& line) { std::fprintf(stderr, "%s: %s\n", command.c_str(), line.c_str()); };
  Options o;
  // Set before parsing, so that a given --port still wins.
  if (explore) o.settings.port = 0;
  if (std::string err = parse(std::vector<std::string>(argv + 1, argv + argc), o); !err.empty()) {
    say(err);
    return 2;
  }
  if (o.help) {
    std::fputs(explore ? kExploreHelp : kServeHelp, stdout);
    std::fputs(kOptionsHelp, stdout);
    return 0;
  }

  // The signals are taken by a thread of their own; every other thread,
  // started from here on, keeps them blocked.
  sigset_t stopsignals;
  sigemptyset(&stopsignals);
  sigaddset(&stopsignals, SIGINT);
  sigaddset(&stopsignals, SIGTERM);
  // Threads inherit the mask, so this has to come before the first one starts. A thread with these
  // signals unblocked could take one by its default action, which ends the process before sigwait
  // sees it.
  pthread_sigmask(SIG_BLOCK, &stopsignals, nullptr);

  // A connection is a descriptor: as many as the system lets this process
  // have, not the thousand or so a shell starts it with.
  if (rlimit files; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    // The result is not checked: if the limit cannot be raised, the server goes on with the one it
    // has.
    setrlimit(RLIMIT_NOFILE, &files);
  }
  TileServer server(o.settings);
  // With port 0 the system picks the port at binding, so the address can be put together only
  // after this.
  if (std::string err = server.bind(); !err.empty()) {
    say(err);
    return 1;
  }
  const std::string& a = o.settings.address;
  // An IPv6 address needs brackets in a URL to keep its colons apart from the port's: ::1 becomes
  // [::1].
  const std::string host = a.find(':') != std::string::npos ? "[" + a + "]" : a;
  const std::string url = "http://" + host + ":" + std::to_string(server.port()) + "/";
  if (o.listengiven && !loopback(a))
    say("WARNING: listening on " + a + ": anyone who can reach this machine can use the server");
  // Standard output is buffered when it is a pipe; without the flush a program waiting for the
  // address would not get it.
  if (std::printf("%s\n", url.c_str()) < 0 || std::fflush(stdout) != 0) {
    say("cannot write to standard output");
    return 1;
  }
  struct stat st;
  if (o.settings.root.empty() || ::stat(o.settings.root.c_str(), &st) != 0)
    say("no page folder " + o.settings.root + " (build it with scripts/web.sh, or give --root); serving tiles only");
  if (explore && !openbrowser(url + "explore")) say("no xdg-open; open " + url + "explore in a browser");

  // Holds references to server and stopsignals, so both ways out below join it before these go out
  // of scope.
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopsignals, &sig);
    server.stop();
  });
  const bool ok = server.run();
  if (!ok) {
    say("the server stopped unexpectedly");
    // No stop signal has come, so the waiter may still sit in sigwait and a join alone would hang.
    // The signal is blocked in that thread, so sigwait takes it and the process does not end from
    // it.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 1;
  }
  waiter.join();
  return 0;
}

}  // namespace zx::serve
