#include "app/main/windowlessrun.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QMetaObject>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>
#include <string>

#include "app/main/compositionroot.h"
#include "app/shell/approot.h"
#include "app/shell/mainwindow.h"
#include "engine/notificationservice.h"
#include "engine/windowlesslifetime.h"
#include "model/logger.h"
#include "pages/common/uiguard.h"
#include "services/applocalizations.h"

namespace qm::app {

WindowlessRun::WindowlessRun(CompositionRoot& root, bool startsHidden)
    : m_root(root), m_window(root.window()) {
  m_lifetime = std::make_unique<engine::WindowlessLifetime>(
      root.scheduler(), root.notifications(), !startsHidden, [] {
        model::logInfo("No reminder is left to ring: the program ends");
        QApplication::quit();
      });
  root.root().whenRemindersRead([this] { m_lifetime->scheduleRead(); });
  m_window.installEventFilter(this);
  if (startsHidden) {
    showTray();
  }
}

WindowlessRun::~WindowlessRun() {
  m_window.removeEventFilter(this);
  m_tray.reset();
  m_trayMenu.reset();
}

void WindowlessRun::showWindow() {
  pages::runGuarded("Showing the window", [this] { m_root.showWindow(); });
}

void WindowlessRun::quit() {
  QApplication::quit();
}

bool WindowlessRun::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &m_window) {
    return false;
  }
  if (event->type() == QEvent::Show) {
    m_lifetime->windowOpened();
    // Later: the show may come from the tray's own signal.
    if (m_tray) {
      m_tray->hide();
      m_tray.release()->deleteLater();
    }
    if (m_trayMenu) {
      m_trayMenu.release()->deleteLater();
    }
  } else if (event->type() == QEvent::Close) {
    // Told once the close is through: a close that is refused leaves the window up.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!m_window.isVisible()) {
            pages::runGuarded("Going on without the window", [this] { windowGone(); });
          }
        },
        Qt::QueuedConnection);
  }
  return false;
}

void WindowlessRun::windowGone() {
  m_lifetime->windowClosed();
  if (m_lifetime->ending()) {
    return;
  }
  const engine::NotificationService* reminders = m_root.notifications();
  model::logInfo("The window is closed: the program stays for its pending reminders (" +
                 std::to_string(reminders ? reminders->pendingCount() : 0) + ")");
  showTray();
}

void WindowlessRun::showTray() {
  if (m_trayMenu) {
    return;
  }
  // Made without a system tray too: the menu is the tray's, and the tests reach it so.
  m_trayMenu = std::make_unique<QMenu>();
  m_trayMenu->setObjectName(QStringLiteral("trayMenu"));
  QAction* open = m_trayMenu->addAction(QString());
  open->setObjectName(QStringLiteral("trayOpenAction"));
  QAction* quitAction = m_trayMenu->addAction(QString());
  quitAction->setObjectName(QStringLiteral("trayQuitAction"));
  connect(open, &QAction::triggered, this, [this] { showWindow(); });
  connect(quitAction, &QAction::triggered, this, [this] { quit(); });
  // The language may change while the window is away.
  connect(m_trayMenu.get(), &QMenu::aboutToShow, this, [this] { nameTrayActions(); });
  nameTrayActions();
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    return;
  }
  QIcon icon = QApplication::windowIcon();
  if (icon.isNull()) {
    icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
  }
  m_tray = std::make_unique<QSystemTrayIcon>(icon);
  m_tray->setObjectName(QStringLiteral("trayIcon"));
  m_tray->setContextMenu(m_trayMenu.get());
  connect(m_tray.get(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
              showWindow();
            }
          });
  nameTrayActions();
  m_tray->show();
}

void WindowlessRun::nameTrayActions() {
  if (!m_trayMenu) {
    return;
  }
  const services::AppLocalizations* texts = m_root.window().activeLocalizations();
  const auto pick = [texts](const char* chinese, const char* english) {
    return QString::fromStdString(texts != nullptr ? texts->pick(chinese, english) : english);
  };
  const QList<QAction*> actions = m_trayMenu->actions();
  actions.at(0)->setText(pick("打开墨桐日笺", "Open Quillmor"));
  actions.at(1)->setText(pick("退出", "Quit"));
  if (m_tray) {
    m_tray->setToolTip(pick("墨桐日笺", "Quillmor"));
  }
}

}  // namespace qm::app
