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
#include <exception>
#include <utility>

#include "model/logger.h"

namespace qm::app {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The urgency hint's levels are 0 (low), 1 (normal) and 2 (critical); a reminder is critical so
// that it stays until the user has seen it, a notice is not.
constexpr unsigned char kNormalUrgency = 1;
constexpr unsigned char kCriticalUrgency = 2;
const QString kActionsCapability = QStringLiteral("actions");
// A server naming this keeps a notification with the "resident" hint after its button was
// pressed, until the sender closes it; others ignore the hint.
const QString kPersistenceCapability = QStringLiteral("persistence");
const QString kResidentHint = QStringLiteral("resident");
// The server's own default display time; critical notifications do not expire on their own.
constexpr int kServerDefaultTimeout = -1;
// Shown until closed.
constexpr int kNeverExpires = 0;

QString uniqueConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("quillmor-notifications-%1").arg(++next);
}

}  // namespace

void DBusNotificationSignals::onActionInvoked(uint busId, const QString& key) {
  if (actionInvoked) {
    actionInvoked(busId, key);
  }
}

void DBusNotificationSignals::onNotificationClosed(uint busId, uint /*reason*/) {
  if (closed) {
    closed(busId);
  }
}

DBusNotificationBackend::DBusNotificationBackend(QString busAddress)
    : m_address(std::move(busAddress)), m_connectionName(uniqueConnectionName()) {}

DBusNotificationBackend::~DBusNotificationBackend() {
  m_watchers.reset();
  m_signals.reset();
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
  m_signals = std::make_unique<DBusNotificationSignals>();
  m_signals->actionInvoked = [this](std::uint32_t busId, const QString& key) {
    actionInvoked(busId, key);
  };
  m_signals->closed = [this](std::uint32_t busId) { m_chosen.erase(busId); };
  // Only the notices have buttons; without these a pressed one would go unheard.
  if (!m_bus->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), m_signals.get(),
                      SLOT(onActionInvoked(uint, QString))) ||
      !m_bus->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"),
                      m_signals.get(), SLOT(onNotificationClosed(uint, uint)))) {
    model::logWarning("The notifications' buttons cannot be heard: " +
                      m_bus->lastError().message().toStdString());
  }
  return true;
}

void DBusNotificationBackend::show(std::int64_t id, const std::string& title,
                                   const std::string& body) {
  notify(id, title, body, kCriticalUrgency, Stay::serverDefault, {}, {});
}

void DBusNotificationBackend::showNotice(std::int64_t id, const std::string& title,
                                         const std::string& body,
                                         const std::vector<engine::NotificationAction>& actions,
                                         std::function<void(const std::string& key)> chosen) {
  // Whether it may be resident is known only from the server's answer.
  const std::uint64_t show = ++m_noticeShows;
  m_noticeWaiting[id] = show;
  whenCapabilitiesKnown([this, id, show, title, body, actions,
                         chosen = std::move(chosen)](const QStringList& /*capabilities*/) {
    const auto waiting = m_noticeWaiting.find(id);
    if (waiting == m_noticeWaiting.end() || waiting->second != show) {
      return;
    }
    m_noticeWaiting.erase(waiting);
    notify(id, title, body, kNormalUrgency, Stay::untilClosed, actions, chosen);
  });
}

void DBusNotificationBackend::askShowsActions(std::function<void(bool)> answer) {
  whenCapabilitiesKnown([answer = std::move(answer)](const QStringList& capabilities) {
    answer(capabilities.contains(kActionsCapability));
  });
}

void DBusNotificationBackend::whenCapabilitiesKnown(std::function<void(const QStringList&)> known) {
  if (m_capabilities) {
    known(*m_capabilities);
    return;
  }
  if (!m_bus || !m_bus->isConnected()) {
    known(QStringList());
    return;
  }
  m_awaitingCapabilities.push_back(std::move(known));
  if (m_awaitingCapabilities.size() > 1) {
    return;
  }
  const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("GetCapabilities"));
  auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), m_watchers.get());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [this](QDBusPendingCallWatcher* finished) {
                     finished->deleteLater();
                     const QDBusPendingReply<QStringList> reply = *finished;
                     if (reply.isError()) {
                       model::logWarning("The notification server does not name its features: " +
                                         reply.error().message().toStdString());
                     }
                     m_capabilities = reply.isError() ? QStringList() : reply.value();
                     for (auto& waiting : std::exchange(m_awaitingCapabilities, {})) {
                       waiting(*m_capabilities);
                     }
                   });
}

void DBusNotificationBackend::actionInvoked(std::uint32_t busId, const QString& key) {
  const auto known = m_chosen.find(busId);
  if (known == m_chosen.end()) {
    // Another program's notification, or one of ours already closed.
    return;
  }
  // A copy: what it calls may close the notice.
  const Chosen chosen = known->second;
  try {
    chosen(key.toStdString());
  } catch (const std::exception& e) {
    // Called from the bus's signal: nothing may leave it.
    model::logError(std::string("A notification's button failed: ") + e.what());
  }
}

void DBusNotificationBackend::notify(std::int64_t id, const std::string& title,
                                     const std::string& body, unsigned char urgency, Stay stay,
                                     const std::vector<engine::NotificationAction>& actions,
                                     Chosen chosen) {
  if (!m_bus || !m_bus->isConnected()) {
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  const auto known = m_busIds.find(id);
  const std::uint32_t replaces = known == m_busIds.end() ? 0 : known->second;
  if (replaces != 0) {
    // The buttons of what it replaces are gone with it.
    m_chosen.erase(replaces);
  }
  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue(urgency));
  // The desktop finds the program's name and icon through its entry.
  hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(QUILLMOR_DESKTOP_ID));
  if (stay == Stay::untilClosed && m_capabilities &&
      m_capabilities->contains(kPersistenceCapability)) {
    hints.insert(kResidentHint, true);
  }
  // Key, label, key, label, as the protocol lists them.
  QStringList buttons;
  for (const engine::NotificationAction& action : actions) {
    buttons << QString::fromStdString(action.key) << QString::fromStdString(action.label);
  }
  call << QStringLiteral("Quillmor") << replaces << QString() << QString::fromStdString(title)
       << QString::fromStdString(body) << buttons << hints
       << (stay == Stay::untilClosed ? kNeverExpires : kServerDefaultTimeout);
  m_awaitingId.insert(id);
  m_closeWhenKnown.erase(id);
  auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), m_watchers.get());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [this, id, chosen = std::move(chosen)](QDBusPendingCallWatcher* finished) {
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
                     if (chosen) {
                       m_chosen[reply.value()] = chosen;
                     }
                   });
}

void DBusNotificationBackend::close(std::int64_t id) {
  m_noticeWaiting.erase(id);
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
  m_chosen.erase(busId);
  closeOnBus(busId);
}

void DBusNotificationBackend::closeOnBus(std::uint32_t busId) {
  if (!m_bus || !m_bus->isConnected()) {
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                     QStringLiteral("CloseNotification"));
  call << busId;
  // Nothing waits for the answer: an id the server has forgotten is no failure of ours. The call
  // leaves at once, so it reaches the server even when the program ends right after it.
  m_bus->asyncCall(call);
}

}  // namespace qm::app
