// SPDX-License-Identifier: MIT
#include "cli/serve/connection.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>

namespace zx::serve {

namespace {

// Finds TCP connections by walking the process's own descriptors in /proc/self/fd and comparing
// the addresses at both ends, then polls a descriptor to learn whether its peer is still there.
// One search stops at the first socket that matches both ends, the other gathers the connected
// sockets on a local port. Nothing is kept between calls, and a returned descriptor is a bare
// number that stays its owner's to close.
int portof(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return -1;
}

std::string addressof(const sockaddr_storage& a) {
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
  if (a.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, text, sizeof text);
  return text;
}

}  // namespace

int connectionsocket(int localport, const std::string& remoteaddr, int remoteport) {
  DIR* d = opendir("/proc/self/fd");
  if (!d) return kUnknown;
  int found = kGone;
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    // Skips "." and "..", which are not numbers, and the descriptor that reads this listing.
    if (end == e->d_name || *end != '\0' || fd == dirfd(d)) continue;
    sockaddr_storage peer{}, local{};
    socklen_t n = sizeof peer;
    // Fails for plain files, pipes and listening sockets, so what gets past here is a connected
    // socket.
    if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &n) != 0) continue;
    if (portof(peer) != remoteport || addressof(peer) != remoteaddr) continue;
    // The call before wrote the peer's length into n, so it is set back to the full size.
    n = sizeof local;
    if (getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &n) != 0 || portof(local) != localport) continue;
    found = int(fd);
    break;
  }
  closedir(d);
  return found;
}

std::vector<Peer> connectionsockets(int localport) {
  std::vector<Peer> found;
  DIR* d = opendir("/proc/self/fd");
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    char* end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || fd == dirfd(d)) continue;
    sockaddr_storage peer{}, local{};
    socklen_t n = sizeof local;
    if (getsockname(int(fd), reinterpret_cast<sockaddr*>(&local), &n) != 0 || portof(local) != localport) continue;
    n = sizeof peer;
    if (getpeername(int(fd), reinterpret_cast<sockaddr*>(&peer), &n) != 0) continue;
    found.push_back({int(fd), addressof(peer), portof(peer)});
  }
  closedir(d);
  return found;
}

bool stillconnected(int fd) {
  pollfd p{fd, short(POLLIN | POLLRDHUP), 0};
  if (poll(&p, 1, 0) < 0) return true;
  // Looked at before POLLIN: a peer that has closed counts as gone even when bytes it sent are
  // still unread.
  if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return false;
  if (p.revents & POLLIN) {
    char c;
    // Peeking leaves the byte for the request's reader. Zero means end of stream; an error counts
    // as still connected.
    return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
  }
  return true;
}

}  // namespace zx::serve
