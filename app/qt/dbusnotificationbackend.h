#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/notificationbackend.h"

namespace qm::app {

// Takes the server's signals about notifications for the backend: the bus delivers them to
// slots only.
class DBusNotificationSignals final : public QObject {
  Q_OBJECT

 public:
  std::function<void(std::uint32_t busId, const QString& key)> actionInvoked;
  std::function<void(std::uint32_t busId)> closed;

 public Q_SLOTS:
  void onActionInvoked(uint busId, const QString& key);
  void onNotificationClosed(uint busId, uint reason);
};

// Desktop notifications over the session bus's org.freedesktop.Notifications service: Notify
// as "Quillmor" with critical urgency and the program's desktop entry, CloseNotification to take
// one away. The bus gives every notification an id of its own, so the reminder ids are mapped
// to the bus's as its answers come in. Replies are awaited without blocking the event loop.
// Notices (showNotice) have normal urgency and buttons, offered only where GetCapabilities
// names "actions"; the server's ActionInvoked signal reaches the notice's `chosen`. A notice
// tells of a state that lasts, so it asks the server to keep it until it is closed: it never
// expires, and where the server names "persistence" it is also resident, staying after a button
// was pressed. A reminder keeps the server's own display time: being critical, it stays until
// seen. The server is asked what it supports once.
class DBusNotificationBackend final : public engine::NotificationBackend {
 public:
  // Over the bus at that address; the session bus (DBUS_SESSION_BUS_ADDRESS) when it is empty.
  explicit DBusNotificationBackend(QString busAddress = QString());
  ~DBusNotificationBackend() override;
  DBusNotificationBackend(const DBusNotificationBackend&) = delete;
  DBusNotificationBackend& operator=(const DBusNotificationBackend&) = delete;

  // False, with a warning in the log, when the bus cannot be reached.
  bool initialize() override;
  void show(std::int64_t id, const std::string& title, const std::string& body) override;
  void close(std::int64_t id) override;
  void askShowsActions(std::function<void(bool)> answer) override;
  void showNotice(std::int64_t id, const std::string& title, const std::string& body,
                  const std::vector<engine::NotificationAction>& actions,
                  std::function<void(const std::string& key)> chosen) override;

 private:
  using Chosen = std::function<void(const std::string& key)>;
  // How long the notification stays: a reminder's kind, or a notice's.
  enum class Stay { serverDefault, untilClosed };
  void notify(std::int64_t id, const std::string& title, const std::string& body,
              unsigned char urgency, Stay stay,
              const std::vector<engine::NotificationAction>& actions, Chosen chosen);
  void closeOnBus(std::uint32_t busId);
  void actionInvoked(std::uint32_t busId, const QString& key);
  // Calls `known` with the server's capabilities, now or once its answer is in (none when the
  // bus is gone or the question failed).
  void whenCapabilitiesKnown(std::function<void(const QStringList&)> known);

  QString m_address;
  QString m_connectionName;
  std::optional<QDBusConnection> m_bus;
  // Parent of the watchers of unanswered calls: they go with the backend, so an answer that
  // comes later never reaches a backend that is gone.
  std::unique_ptr<QObject> m_watchers = std::make_unique<QObject>();
  // The bus's id of each shown reminder, and the reminders closed before the bus answered.
  std::map<std::int64_t, std::uint32_t> m_busIds;
  std::set<std::int64_t> m_awaitingId;
  std::set<std::int64_t> m_closeWhenKnown;
  // What a pressed button of each shown notice calls, by the bus's id.
  std::map<std::uint32_t, Chosen> m_chosen;
  std::unique_ptr<DBusNotificationSignals> m_signals;
  // The server's capabilities once known, and who waits for them meanwhile.
  std::optional<QStringList> m_capabilities;
  std::vector<std::function<void(const QStringList&)>> m_awaitingCapabilities;
  // The notices waiting for the capabilities, by id, with the count of the latest show: a later
  // show or a close of the same id makes an earlier waiting one go unsent.
  std::map<std::int64_t, std::uint64_t> m_noticeWaiting;
  std::uint64_t m_noticeShows = 0;
};

}  // namespace qm::app
