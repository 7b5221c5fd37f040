#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qm::app {

// One running program per user. The first start holds a lock file in the user's runtime folder
// and listens on a local socket beside it; a later start finds the lock held, asks the running
// program over the socket to show its window and ends. Needs no session bus. The lock is the
// kernel's lock on the open file, which ends with the process: the file of a program that died
// holds no lock and is taken over; the socket file it left is removed by the next holder of the
// lock. Of two starts racing each other one gets the lock, and the other waits until it answers.
class SingleInstance final : public QObject {
 public:
  enum class Claim {
    // This process is the one instance; serve() takes the later starts' requests.
    first,
    // The running instance took the request: this process ends.
    handedOver,
    // Neither: the lock is held but nobody answers, or the folder cannot be used.
    failed,
  };

  // The lock and the socket in that folder ("quillmor.lock", "quillmor.socket").
  explicit SingleInstance(QString folder);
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
  // Takes no more requests; the lock stays held until this goes.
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
  void acceptRequests();

  QString m_folder;
  int m_lock = -1;
  int m_listener = -1;
  std::unique_ptr<QSocketNotifier> m_accepting;
  std::function<void()> m_showWindow;
  QString m_failure;
};

}  // namespace qm::app
