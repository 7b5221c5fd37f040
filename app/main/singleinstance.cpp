#include "app/main/singleinstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace qm::app {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "ok\n";
// How long the running program waits for a request's bytes after the connection: a later start
// writes them at once.
constexpr int kRequestWaitMs = 500;
// Between two tries while the lock's holder is still starting.
constexpr auto kRetryPause = std::chrono::milliseconds(50);

void warn(const std::string& message) {
  std::fprintf(stderr, "quillmor [warning] %s\n", message.c_str());
}

bool fillAddress(const QString& path, sockaddr_un& address) {
  const QByteArray bytes = QFile::encodeName(path);
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) >= sizeof(address.sun_path)) {
    return false;
  }
  std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

// Reads until a line ends, the peer closes, `limit` bytes came or the wait is over.
QByteArray readLine(int fd, int waitMs, std::size_t limit) {
  QByteArray line;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  while (!line.contains('\n') && static_cast<std::size_t>(line.size()) < limit) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      break;
    }
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled <= 0) {
      break;
    }
    char buffer[64];
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    line.append(buffer, static_cast<qsizetype>(got));
  }
  return line;
}

bool sendAll(int fd, const char* text) {
  const std::size_t size = std::strlen(text);
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t wrote = ::send(fd, text + sent, size - sent, MSG_NOSIGNAL);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

SingleInstance::SingleInstance(QString folder) : m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() {
  stopServing();
  m_lock.reset();
}

void SingleInstance::stopServing() {
  m_accepting.reset();
  if (m_listener >= 0) {
    ::close(m_listener);
    m_listener = -1;
    // Removed while the lock is still held: a new holder never loses its own socket to this.
    ::unlink(QFile::encodeName(socketPath()).constData());
  }
}

QString SingleInstance::runtimeFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const {
  return m_folder + QStringLiteral("/quillmor.socket");
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds patience) {
  if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
    // Better two programs than none: the user can still work.
    warn("No runtime folder for the single-instance lock: this start does not check for another");
    return Claim::first;
  }
  m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/quillmor.lock"));
  // A long run is no sign of a dead one: only a lock whose process is gone is stale.
  m_lock->setStaleLockTime(0);
  const Clock::time_point deadline = Clock::now() + patience;
  while (true) {
    if (m_lock->tryLock(0)) {
      if (!listen()) {
        warn("A later start cannot reach this one: " + std::string(std::strerror(errno)));
      }
      return Claim::first;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
      warn("The single-instance lock in " + m_folder.toStdString() +
           " cannot be written: this start does not check for another");
      m_lock.reset();
      return Claim::first;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      m_failure = QStringLiteral("Quillmor is running already but does not answer");
      return Claim::failed;
    }
    if (handOver(left)) {
      return Claim::handedOver;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

bool SingleInstance::listen() {
  sockaddr_un address{};
  if (!fillAddress(socketPath(), address)) {
    errno = ENAMETOOLONG;
    return false;
  }
  // Left by a program that died; the lock says no live one owns it.
  ::unlink(address.sun_path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return false;
  }
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 16) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  m_listener = fd;
  return true;
}

bool SingleInstance::handOver(std::chrono::milliseconds patience) {
  sockaddr_un address{};
  if (!fillAddress(socketPath(), address)) {
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  // Refused or missing while the holder has not listened yet: the caller tries again.
  bool answered = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
      sendAll(fd, kRequest)) {
    // The holder answers once its event loop runs, which may be after its start-up.
    const QByteArray answer =
        readLine(fd, static_cast<int>(std::max<std::int64_t>(patience.count(), 1)), 16);
    answered = answer == kAnswer;
  }
  ::close(fd);
  return answered;
}

void SingleInstance::serve(std::function<void()> showWindow) {
  m_showWindow = std::move(showWindow);
  if (m_listener < 0 || m_accepting) {
    return;
  }
  m_accepting = std::make_unique<QSocketNotifier>(m_listener, QSocketNotifier::Read);
  connect(m_accepting.get(), &QSocketNotifier::activated, this, [this] { acceptRequests(); });
  // A program on its way out answers no later start: that one waits for the lock instead of
  // handing over to a program that is gone a moment later.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
          [this] { stopServing(); });
}

void SingleInstance::acceptRequests() {
  while (true) {
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    const QByteArray request = readLine(client, kRequestWaitMs, 64);
    const bool show = request == kRequest;
    if (show) {
      sendAll(client, kAnswer);
    }
    ::close(client);
    if (show && m_showWindow) {
      m_showWindow();
    }
  }
}

}  // namespace qm::app
