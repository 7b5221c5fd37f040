#pragma once

#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qm::test {

// A raw connection to a local socket, as a later start or any other program of the user makes
// one: it sends what it is told and never blocks, so one thread can hold many beside an event
// loop.
class LocalPeer {
 public:
  explicit LocalPeer(const std::string& path) {
    std::memset(&m_address, 0, sizeof(m_address));
    m_address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(m_address.sun_path)) {
      throw std::runtime_error("socket path too long: " + path);
    }
    std::memcpy(m_address.sun_path, path.data(), path.size());
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) {
      throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    }
  }
  ~LocalPeer() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  LocalPeer(const LocalPeer&) = delete;
  LocalPeer& operator=(const LocalPeer&) = delete;

  // False while the listener's queue is full: try again once it has accepted some.
  bool tryConnect() {
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&m_address), sizeof(m_address)) == 0) {
      return true;
    }
    if (errno == EAGAIN || errno == EINTR) {
      return false;
    }
    throw std::runtime_error(std::string("connect: ") + std::strerror(errno));
  }

  // What does not fit is dropped; a closed connection takes nothing.
  void send(std::string_view bytes) {
    (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  // Reads what came so far.
  void poll() {
    char buffer[256];
    while (!m_closed) {
      const ssize_t got = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
      if (got > 0) {
        m_received.append(buffer, static_cast<std::size_t>(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
      } else {
        m_closed = true;
      }
    }
  }

  const std::string& received() const { return m_received; }
  // The other side closed (or reset) the connection.
  bool closed() const { return m_closed; }

 private:
  sockaddr_un m_address{};
  int m_fd = -1;
  std::string m_received;
  bool m_closed = false;
};

}  // namespace qm::test
