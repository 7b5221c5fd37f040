#pragma once

#include <QObject>
#include <cstddef>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace qm::services {
class AppLocalizations;
}
namespace qm::engine {
class KeptRunningNotification;
class WindowlessLifetime;
}  // namespace qm::engine

namespace qm::app {

class CompositionRoot;

// Lets the program outlive its window while reminders are still to ring: closing the window
// only hides it, and the event loop ends once engine::WindowlessLifetime says nothing keeps the
// program. While the window is hidden, a tray icon (where the desktop has a system tray) offers
// "Open Quillmor" and "Quit" ("打开墨桐日笺", "退出"). Without a tray nothing would show that the
// program is still there, so closing the window with reminders pending sends a desktop
// notification that says so, with a Quit button where the desktop draws buttons; and a window
// that comes back to such a run (a later start asks for it) shows a line with Quit at its top.
// Made after the root's start, before the event loop runs.
class WindowlessRun final : public QObject {
 public:
  WindowlessRun(CompositionRoot& root, bool startsHidden);
  ~WindowlessRun() override;
  WindowlessRun(const WindowlessRun&) = delete;
  WindowlessRun& operator=(const WindowlessRun&) = delete;

  // Brings the window back, raised and focused: the tray's "Open Quillmor" and a later start.
  void showWindow();
  // Ends the program, reminders or not: the tray's, the notification's and the window's "Quit".
  void quit();

  const engine::WindowlessLifetime& lifetime() const { return *m_lifetime; }
  // While the window is hidden: the tray icon (none without a system tray) and its menu.
  QSystemTrayIcon* tray() const { return m_tray.get(); }
  QMenu* trayMenu() const { return m_trayMenu.get(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void windowGone();
  void windowBack(bool wasAway);
  void showTray();
  // Takes the keep-running notification away, where there is one.
  void withdrawNotice();
  void nameTrayActions();
  // The reminders still to ring: none without the desktop's notifications.
  std::size_t pendingReminders() const;
  // The window's language, English before it has one.
  const services::AppLocalizations& texts() const;

  CompositionRoot& m_root;
  QWidget& m_window;
  std::unique_ptr<engine::WindowlessLifetime> m_lifetime;
  // None without the desktop's notifications.
  std::unique_ptr<engine::KeptRunningNotification> m_notice;
  std::unique_ptr<QMenu> m_trayMenu;
  std::unique_ptr<QSystemTrayIcon> m_tray;
};

}  // namespace qm::app
