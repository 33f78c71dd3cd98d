// SPDX-License-Identifier: MIT
// Whether the client of a request is still there, so that a tile nobody
// waits for any more is not computed. The server library does not hand its
// handlers the socket; the socket is the one connected between the
// request's local port and its remote address and port.
#pragma once
#include <string>
#include <vector>

namespace zx::serve {

// The descriptor of the connection local port <- remote address:port, or
// kGone when there is none (the client has gone and the socket is closed),
// or kUnknown when the process's descriptors cannot be listed.
constexpr int kGone = -1, kUnknown = -2;
int connectionsocket(int localport, const std::string& remoteaddr, int remoteport);

// The connections accepted on localport, each by its descriptor and peer.
struct Peer {
  int fd;
  std::string address;
  int port;
};
std::vector<Peer> connectionsockets(int localport);

// False once the peer has closed or reset the connection. A request sent
// after this one (pipelining) is still a client waiting.
bool stillconnected(int fd);

}  // namespace zx::serve
