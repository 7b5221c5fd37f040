#include "app/qt/dbusnotificationbackend.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <atomic>
#include <utility>

#include "model/logger.h"

namespace qm::app {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The urgency hint's levels are 0 (low), 1 (normal) and 2 (critical); a reminder is critical so
// that it stays until the user has seen it.
constexpr unsigned char kCriticalUrgency = 2;
// The server's own default display time; critical notifications do not expire on their own.
constexpr int kServerDefaultTimeout = -1;

QString uniqueConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("quillmor-notifications-%1").arg(++next);
}

}  // namespace

DBusNotificationBackend::DBusNotificationBackend(QString busAddress)
    : m_address(std::move(busAddress)), m_connectionName(uniqueConnectionName()) {}

DBusNotificationBackend::~DBusNotificationBackend() {
  m_watchers.reset();
  if (m_bus) {
    m_bus.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
  }
}

bool DBusNotificationBackend::initialize() {
  if (m_bus) {
    return m_bus->isConnected();
  }
  m_bus = m_address.isEmpty()
              ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
              : QDBusConnection::connectToBus(m_address, m_connectionName);
  if (!m_bus->isConnected()) {
    model::logWarning("No session bus for desktop notifications: " +
                      m_bus->lastError().message().toStdString());
    return false;
  }
  return true;
}

void DBusNotificationBackend::show(std::int64_t id, const std::string& title,
                                   const std::string& body) {
  if (!m_bus || !m_bus->isConnected()) {
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  const auto known = m_busIds.find(id);
  const std::uint32_t replaces = known == m_busIds.end() ? 0 : known->second;
  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(kCriticalUrgency));
  // The desktop finds the program's name and icon through its entry.
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(QUILLMOR_DESKTOP_ID));
  call << QStringLiteral("Quillmor") << replaces << QString() << QString::fromStdString(title)
       << QString::fromStdString(body) << QStringList() << hints << kServerDefaultTimeout;
  m_awaitingId.insert(id);
  m_closeWhenKnown.erase(id);
  auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), m_watchers.get());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [this, id](QDBusPendingCallWatcher* finished) {
                     finished->deleteLater();
                     m_awaitingId.erase(id);
                     const QDBusPendingReply<std::uint32_t> reply = *finished;
                     if (reply.isError()) {
                       model::logWarning("A reminder could not be shown: " +
                                         reply.error().message().toStdString());
                       m_closeWhenKnown.erase(id);
                       return;
                     }
                     if (m_closeWhenKnown.erase(id) > 0) {
                       closeOnBus(reply.value());
                       return;
                     }
                     m_busIds[id] = reply.value();
                   });
}

void DBusNotificationBackend::close(std::int64_t id) {
  if (m_awaitingId.count(id) > 0) {
    m_closeWhenKnown.insert(id);
    return;
  }
  const auto known = m_busIds.find(id);
  if (known == m_busIds.end()) {
    return;
  }
  const std::uint32_t busId = known->second;
  m_busIds.erase(known);
  closeOnBus(busId);
}

void DBusNotificationBackend::closeOnBus(std::uint32_t busId) {
  if (!m_bus || !m_bus->isConnected()) {
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("CloseNotification"));
  call << busId;
  // Nothing waits for the answer: an id the server has forgotten is no failure of ours.
  m_bus->asyncCall(call);
}

}  // namespace qm::app
