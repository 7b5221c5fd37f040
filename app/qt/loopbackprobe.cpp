/*
 * Finds out whether a port on this machine has a listener by opening a TCP connection and closing
 * it again without sending anything. loopbackListening picks the addresses, tryHost turns each
 * into a socket address, and tryConnect makes the attempt and sorts its result into three answers.
 * Only a clear refusal at every address gives false.
 */
#include "app/qt/loopbackprobe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::app {
namespace {

enum class Answer { accepted, refused, unknown };

// Nothing can listen on this machine at the address: refused, or a family (IPv6) the machine
// does not have.
bool noListenerCan(int error) {
  return error == ECONNREFUSED || error == EADDRNOTAVAIL || error == ENETUNREACH ||
         error == EAFNOSUPPORT;
}

Answer tryConnect(const sockaddr* address, socklen_t length, int family) {
  const int socket = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket < 0) {
    // A machine without IPv6 may fail here already, before any connect.
    return noListenerCan(errno) ? Answer::refused : Answer::unknown;
  }
  Answer answer = Answer::unknown;
  if (::connect(socket, address, length) == 0) {
    answer = Answer::accepted;
  } else if (noListenerCan(errno)) {
    answer = Answer::refused;
  } else if (errno == EINPROGRESS) {
    pollfd watched{.fd = socket, .events = POLLOUT, .revents = 0};
    // Waits at most 100 ms. A timeout (0) or an interrupted wait (-1) leaves the answer unknown.
    if (::poll(&watched, 1, 100) == 1) {
      int error = 0;
      socklen_t size = sizeof error;
      // A failed connect makes the socket writable too, so only SO_ERROR tells success from
      // refusal.
      if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0) {
        answer = error == 0             ? Answer::accepted
                 : noListenerCan(error) ? Answer::refused
                                        : Answer::unknown;
      }
    }
  }
  ::close(socket);
  return answer;
}

Answer tryHost(const std::string& host, int port) {
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(static_cast<std::uint16_t>(port));
  // inet_pton takes numeric addresses only, so no name is ever looked up; another host name ends
  // as unknown.
  if (::inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
    return tryConnect(reinterpret_cast<const sockaddr*>(&v4), sizeof v4, AF_INET);
  }
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
    return tryConnect(reinterpret_cast<const sockaddr*>(&v6), sizeof v6, AF_INET6);
  }
  return Answer::unknown;
}

}  // namespace

bool loopbackListening(const engine::LoopbackEndpoint& endpoint) {
  const std::vector<std::string> hosts = endpoint.host == "localhost"
                                             ? std::vector<std::string>{"127.0.0.1", "::1"}
                                             : std::vector<std::string>{endpoint.host};
  for (const std::string& host : hosts) {
    if (tryHost(host, endpoint.port) != Answer::refused) {
      return true;
    }
  }
  return false;
}

}  // namespace qm::app
