#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/notificationbackend.h"

namespace qm::app {

// Desktop notifications over the session bus's org.freedesktop.Notifications service: Notify
// as "Quillmor" with critical urgency and the program's desktop entry, CloseNotification to take
// one away. The bus gives every notification an id of its own, so the reminder ids are mapped
// to the bus's as its answers come in. Replies are awaited without blocking the event loop.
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

 private:
  void closeOnBus(std::uint32_t busId);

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
};

}  // namespace qm::app
