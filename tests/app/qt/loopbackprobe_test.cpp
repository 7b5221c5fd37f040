#include "app/qt/loopbackprobe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "tests/support/loopbacklistener.h"

namespace qm::app {
namespace {

// A socket listening on an ephemeral port of 127.0.0.1, closed with the object.
class Listener {
 public:
  Listener() {
    std::uint16_t port = 0;
    m_socket = test::listenOnLoopback(4, port);
    m_port = port;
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
