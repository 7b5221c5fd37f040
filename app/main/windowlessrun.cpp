/*
 * Watches the window's show and close events and turns them into calls on the lifetime object, the
 * tray and the keep-running notice. A close goes through a queued check to windowGone(), which
 * tells the lifetime and, unless that is ending, builds the tray. A show tells the lifetime first,
 * then drops the tray and its menu, so the two exist only between a hiding and the next show. The
 * tray, the notice and the window's own line share quit(). Calls into the window or the
 * notification backend from here mostly run under pages::runGuarded.
 */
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
#include <cstddef>
#include <string>

#include "app/main/compositionroot.h"
#include "app/shell/approot.h"
#include "app/shell/localization.h"
#include "app/shell/mainwindow.h"
#include "engine/keptrunningnotification.h"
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
  // Without a notification service m_notice stays null and no callbacks are registered, which is
  // why withdrawNotice() tests the pointer first.
  if (engine::NotificationService* reminders = root.notifications()) {
    m_notice = std::make_unique<engine::KeptRunningNotification>(
        *reminders, [this]() -> const services::AppLocalizations& { return texts(); },
        [this] { quit(); });
    m_lifetime->onKeptForReminders(
        [this](std::size_t pending) {
          pages::runGuarded("Telling that the program keeps running", [this, pending] {
            // A tray icon says it already, and offers Quit.
            if (!QSystemTrayIcon::isSystemTrayAvailable()) {
              m_notice->show(pending);
            }
          });
        },
        [this] { withdrawNotice(); });
  }
  m_window.installEventFilter(this);
  if (startsHidden) {
    showTray();
  }
}

// The filter goes first, so no show or close reaches a half-destroyed object. The tray goes before
// the menu because setContextMenu() does not take ownership: the tray holds a bare pointer to it.
WindowlessRun::~WindowlessRun() {
  m_window.removeEventFilter(this);
  m_tray.reset();
  m_trayMenu.reset();
}

void WindowlessRun::showWindow() {
  pages::runGuarded("Showing the window", [this] { m_root.showWindow(); });
}

void WindowlessRun::quit() {
  model::logInfo("Quit: the program ends with its pending reminders (" +
                 std::to_string(pendingReminders()) + ")");
  // The notification never expires, and its Quit would outlive the program.
  withdrawNotice();
  QApplication::quit();
}

void WindowlessRun::withdrawNotice() {
  if (m_notice) {
    pages::runGuarded("Taking back the keep-running notification",
                      [this] { m_notice->withdraw(); });
  }
}

std::size_t WindowlessRun::pendingReminders() const {
  const engine::NotificationService* reminders = m_root.notifications();
  return reminders ? reminders->pendingCount() : 0;
}

// Looked up anew at each call, so a language change shows in the next text that is asked for.
const services::AppLocalizations& WindowlessRun::texts() const {
  const services::AppLocalizations* active = m_root.window().activeLocalizations();
  return active != nullptr ? *active : services::lookupAppLocalizations("en");
}

// Returns false on every path: events are only observed, and the window still handles its own show
// and close.
bool WindowlessRun::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &m_window) {
    return false;
  }
  if (event->type() == QEvent::Show) {
    // Read before windowOpened() reports the show, since windowBack() needs the state from before
    // it.
    const bool wasAway = !m_lifetime->windowOpen();
    m_lifetime->windowOpened();
    pages::runGuarded("Bringing the window back", [this, wasAway] { windowBack(wasAway); });
    // Later: the show may come from the tray's own signal.
    if (m_tray) {
      m_tray->hide();
      // release() empties the pointer at once, so a later showTray() can build a new tray, while
      // the old object lives until the event loop deletes it. Until then it would stay on the
      // desktop, hence the hide() before.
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
          // Also skips a window that was shown again before this queued call ran.
          if (!m_window.isVisible()) {
            pages::runGuarded("Going on without the window", [this] { windowGone(); });
          }
        },
        Qt::QueuedConnection);
  }
  return false;
}

// For example, a window that was away with 3 reminders pending and no system tray gets the line
// with 3; with 0 pending, or a tray present, it gets nothing.
void WindowlessRun::windowBack(bool wasAway) {
  const std::size_t pending = pendingReminders();
  // Only a run that outlived its window for reminders has something to tell; with a tray, the
  // tray offered Quit all along.
  if (!wasAway || pending == 0 || QSystemTrayIcon::isSystemTrayAvailable()) {
    return;
  }
  model::logInfo(
      "The window is back: it offers Quit, the program having kept running for its "
      "pending reminders (" +
      std::to_string(pending) + ")");
  m_root.window().showKeptRunning(pending, [this] { quit(); });
}

void WindowlessRun::windowGone() {
  // What it said is old news once the window is away.
  m_root.window().hideKeptRunning();
  // Must come before ending() is asked: the close is what may end the run, and then no tray is
  // made.
  m_lifetime->windowClosed();
  if (m_lifetime->ending()) {
    return;
  }
  model::logInfo("The window is closed: the program stays for its pending reminders (" +
                 std::to_string(pendingReminders()) + ")");
  showTray();
}

void WindowlessRun::showTray() {
  // The menu is the guard, not m_tray, which stays null without a system tray. A start hidden
  // followed by another call thus keeps the one menu.
  if (m_trayMenu) {
    return;
  }
  // Made without a system tray too: the menu is the tray's, and the tests reach it so.
  m_trayMenu = std::make_unique<QMenu>();
  m_trayMenu->setObjectName(QStringLiteral("trayMenu"));
  // The order matters: nameTrayActions() finds the actions by position, open at 0 and quit at 1.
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
  // A tray icon with a null image would have nothing to show, so a standard style icon stands in.
  if (icon.isNull()) {
    icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
  }
  m_tray = std::make_unique<QSystemTrayIcon>(icon);
  m_tray->setObjectName(QStringLiteral("trayIcon"));
  m_tray->setContextMenu(m_trayMenu.get());
  connect(m_tray.get(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // Other reasons are left alone, such as Context, for which the menu set above opens by
            // itself.
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
              showWindow();
            }
          });
  // Called a second time because the tooltip can be set only now that m_tray exists.
  nameTrayActions();
  m_tray->show();
}

void WindowlessRun::nameTrayActions() {
  if (!m_trayMenu) {
    return;
  }
  const services::AppLocalizations& l10n = texts();
  const auto pick = [&l10n](const char* chinese, const char* english) {
    return QString::fromStdString(l10n.pick(chinese, english));
  };
  const QList<QAction*> actions = m_trayMenu->actions();
  actions.at(0)->setText(pick("打开墨桐日笺", "Open Quillmor"));
  actions.at(1)->setText(pick("退出", "Quit"));
  if (m_tray) {
    m_tray->setToolTip(QString::fromStdString(appTitle(l10n)));
  }
}

}  // namespace qm::app
