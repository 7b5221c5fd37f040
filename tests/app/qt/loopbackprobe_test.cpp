#include "app/qt/loopbackprobe.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::app {
namespace {

// A socket listening on an ephemeral port of 127.0.0.1, closed with the object.
class Listener {
 public:
  Listener() {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(m_socket, 4) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no listening socket";
      return;
    }
    m_port = ntohs(address.sin_port);
  }
  ~Listener() { close(); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int port() const { return m_port; }
  void close() {
    if (m_socket >= 0) {
      ::close(m_socket);
      m_socket = -1;
    }
  }

 private:
  int m_socket = -1;
  int m_port = 0;
};

TEST(LoopbackProbeTest, AListeningPortAnswersAndAClosedOneIsRefused) {
  Listener listener;
  const int port = listener.port();
  EXPECT_TRUE(loopbackListening({"127.0.0.1", port}));
  EXPECT_TRUE(loopbackListening({"localhost", port}));
  listener.close();
  EXPECT_FALSE(loopbackListening({"127.0.0.1", port}));
  EXPECT_FALSE(loopbackListening({"localhost", port}));
}

// An address the probe cannot read counts as listening: the caller then asks for real.
TEST(LoopbackProbeTest, AHostThatIsNoAddressCountsAsListening) {
  EXPECT_TRUE(loopbackListening({"not-an-address", 80}));
}

}  // namespace
}  // namespace qm::app
