#include "app/main/singleinstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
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

// What a later start sends and what it waits for; older and newer versions talk to each other.
constexpr char kRequest[] = "show\n";
constexpr char kAnswer[] = "ok\n";
// The request is one short line: a peer that sends more without ending it is not a later start.
constexpr qsizetype kLongestRequest = 64;
// Taken in one turn of the event loop; a flood of connections waits for the next turns.
constexpr int kAcceptsPerTurn = 64;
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

// Reads until a line ends, the peer closes, `limit` bytes came or the wait is over. Only a later
// start waits so; the running program never does.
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

// A few bytes into a fresh connection. The running program's socket does not block: an answer
// that does not fit is given up, not waited for.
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

// What the bytes a connection sent so far say.
enum class Heard { notYet, request, other };

Heard receive(int fd, QByteArray& received) {
  char buffer[kLongestRequest + 1];
  while (true) {
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno == EAGAIN || errno == EWOULDBLOCK ? Heard::notYet : Heard::other;
    }
    if (got == 0) {
      // Gone before the line ended.
      return Heard::other;
    }
    received.append(buffer, static_cast<qsizetype>(got));
    const qsizetype end = received.indexOf('\n');
    if (end >= 0) {
      return received.first(end + 1) == kRequest ? Heard::request : Heard::other;
    }
    if (received.size() > kLongestRequest) {
      return Heard::other;
    }
  }
}

}  // namespace

SingleInstance::SingleInstance(QString folder, std::chrono::milliseconds requestDeadline)
    : m_folder(std::move(folder)), m_requestDeadline(requestDeadline) {}

SingleInstance::~SingleInstance() {
  stopServing();
  unlock();
}

QString SingleInstance::lockPath() const {
  return m_folder + QStringLiteral("/quillmor.lock");
}

SingleInstance::Locking SingleInstance::tryLock() {
  const QByteArray path = QFile::encodeName(lockPath());
  // A holder that ends removes the file: whoever locked that file meanwhile holds a lock on a
  // name nobody finds any more, and tries again on the file now there.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      return Locking::failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) {
        return Locking::heldByAnother;
      }
      errno = error;
      return Locking::failed;
    }
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd, &locked) == 0 && ::stat(path.constData(), &named) == 0 &&
        locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
      // Nothing is written into it: the kernel's lock is the whole of it, and a note flushed to
      // the disk (as the toolkit's lock file does) cost a millisecond of every start.
      m_lock = fd;
      return Locking::held;
    }
    ::close(fd);
  }
  errno = EAGAIN;
  return Locking::failed;
}

void SingleInstance::unlock() {
  if (m_lock < 0) {
    return;
  }
  // Removed while still locked: a later start never takes a lock on a file that is about to go.
  ::unlink(QFile::encodeName(lockPath()).constData());
  ::close(m_lock);
  m_lock = -1;
}

void SingleInstance::stopServing() {
  while (!m_connections.empty()) {
    closeConnection(m_connections.back().fd);
  }
  if (m_accepting) {
    // This may run in a request's answer, below the notifier's own signal.
    m_accepting->setEnabled(false);
    m_accepting->disconnect(this);
    m_accepting->deleteLater();
    m_accepting = nullptr;
  }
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
  const Clock::time_point deadline = Clock::now() + patience;
  while (true) {
    const Locking locking = tryLock();
    if (locking == Locking::held) {
      if (!listen()) {
        warn("A later start cannot reach this one: " + std::string(std::strerror(errno)));
      }
      return Claim::first;
    }
    if (locking == Locking::failed) {
      warn("The single-instance lock in " + m_folder.toStdString() +
           " cannot be written: this start does not check for another");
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
  // A connection waits while the holder's queue of connections is full, as long as a send may:
  // no longer than the patience.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience);
  const timeval sendLimit{
      static_cast<time_t>(seconds.count()),
      static_cast<suseconds_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(patience - seconds).count())};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof(sendLimit));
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
  m_accepting = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
  connect(m_accepting, &QSocketNotifier::activated, this, [this] { acceptRequests(); });
  // A program on its way out answers no later start: that one waits for the lock instead of
  // handing over to a program that is gone a moment later.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
          [this] { stopServing(); });
}

void SingleInstance::acceptRequests() {
  for (int accepted = 0; accepted < kAcceptsPerTurn && m_listener >= 0;) {
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) {
        continue;
      }
      return;
    }
    ++accepted;
    hold(client);
    // A later start writes its request right after it connects: mostly it is here already.
    readRequest(client);
  }
}

void SingleInstance::hold(int fd) {
  if (m_connections.size() >= kHeldConnections) {
    // A later start sends at once, so the one heard from least recently is the least likely to
    // be one.
    const auto quietest = std::min_element(
        m_connections.begin(), m_connections.end(),
        [](const Connection& a, const Connection& b) { return a.heard < b.heard; });
    closeConnection(quietest->fd);
  }
  Connection connection;
  connection.fd = fd;
  connection.heard = ++m_heard;
  connection.reading = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(connection.reading, &QSocketNotifier::activated, this, [this, fd] { readRequest(fd); });
  connection.deadline = new QTimer(this);
  connection.deadline->setSingleShot(true);
  connect(connection.deadline, &QTimer::timeout, this, [this, fd] { closeConnection(fd); });
  connection.deadline->start(m_requestDeadline);
  m_connections.push_back(std::move(connection));
}

std::vector<SingleInstance::Connection>::iterator SingleInstance::heldConnection(int fd) {
  return std::find_if(m_connections.begin(), m_connections.end(),
                      [fd](const Connection& connection) { return connection.fd == fd; });
}

void SingleInstance::readRequest(int fd) {
  const auto held = heldConnection(fd);
  if (held == m_connections.end()) {
    return;
  }
  const qsizetype before = held->received.size();
  const Heard heard = receive(fd, held->received);
  if (heard == Heard::notYet) {
    if (held->received.size() > before) {
      held->heard = ++m_heard;
    }
    return;
  }
  const bool show = heard == Heard::request;
  if (show) {
    sendAll(fd, kAnswer);
  }
  closeConnection(fd);
  if (show && m_showWindow) {
    m_showWindow();
  }
}

void SingleInstance::closeConnection(int fd) {
  const auto held = heldConnection(fd);
  if (held == m_connections.end()) {
    return;
  }
  // Either object may be the sender this runs under: both are quiet from here and go later.
  held->reading->setEnabled(false);
  held->reading->disconnect(this);
  held->reading->deleteLater();
  held->deadline->stop();
  held->deadline->disconnect(this);
  held->deadline->deleteLater();
  ::close(fd);
  m_connections.erase(held);
}

}  // namespace qm::app
