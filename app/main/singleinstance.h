#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace qm::app {

// One running program per user. The first start holds a lock file in the user's runtime folder
// and listens on a local socket beside it; a later start finds the lock held, asks the running
// program over the socket to show its window and ends. Needs no session bus. The lock is the
// kernel's lock on the open file, which ends with the process: the file of a program that died
// holds no lock and is taken over; the socket file it left is removed by the next holder of the
// lock. Of two starts racing each other one gets the lock, and the other waits until it answers.
// The running program reads the requests as the event loop turns and never waits for a peer: a
// connection that stays silent, trickles or sends something else costs the window nothing.
class SingleInstance final : public QObject {
 public:
  // How long a connection may take to send its request: a later start sends it at once.
  static constexpr std::chrono::milliseconds kRequestDeadline{2000};
  // Connections held at once while their requests come; a new one closes the one heard from
  // least recently, so no number of silent ones keeps a later start out.
  static constexpr std::size_t kHeldConnections = 16;

  enum class Claim {
    // This process is the one instance; serve() takes the later starts' requests.
    first,
    // The running instance took the request: this process ends.
    handedOver,
    // Neither: the lock is held but nobody answers, or the folder cannot be used.
    failed,
  };

  // The lock and the socket in that folder ("quillmor.lock", "quillmor.socket").
  explicit SingleInstance(QString folder,
                          std::chrono::milliseconds requestDeadline = kRequestDeadline);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // The user's runtime folder (XDG_RUNTIME_DIR), as the platform names it.
  static QString runtimeFolder();

  // Takes the lock, or hands over to the holder, trying again for as long as `patience` while
  // the holder is still starting. Needs no QCoreApplication.
  Claim claim(std::chrono::milliseconds patience);
  // Why the claim failed, for the user.
  const QString& failure() const { return m_failure; }

  // Once the event loop runs (needs the QCoreApplication): every request of a later start calls
  // showWindow. After a first claim.
  void serve(std::function<void()> showWindow);
  // Takes no more requests and closes the connections still held; the lock stays held until this
  // goes.
  void stopServing();

  QString socketPath() const;

 private:
  enum class Locking { held, heldByAnother, failed };
  // One try, without waiting; `failed` leaves errno set.
  Locking tryLock();
  void unlock();
  QString lockPath() const;
  bool listen();
  bool handOver(std::chrono::milliseconds patience);
  // A connection whose request has not come in full yet.
  struct Connection {
    int fd = -1;
    QByteArray received;
    // Children of this object, deleted later: either may be the sender that closes it.
    QSocketNotifier* reading = nullptr;
    QTimer* deadline = nullptr;
    // When it was last heard from, as a count of what was heard.
    std::uint64_t heard = 0;
  };

  void acceptRequests();
  void hold(int fd);
  // The held connection of that descriptor, or the end when it was closed meanwhile.
  std::vector<Connection>::iterator heldConnection(int fd);
  void readRequest(int fd);
  void closeConnection(int fd);

  QString m_folder;
  std::chrono::milliseconds m_requestDeadline;
  int m_lock = -1;
  int m_listener = -1;
  QSocketNotifier* m_accepting = nullptr;
  std::vector<Connection> m_connections;
  std::uint64_t m_heard = 0;
  std::function<void()> m_showWindow;
  QString m_failure;
};

}  // namespace qm::app
