#pragma once

#include <QWidget>
#include <cstddef>
#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace qm::services {
class AppLocalizations;
}

namespace qm::app {

// The line at the top of a window that comes back to a program that ran on without it for its
// reminders, where no tray icon offers Quit: it says so and offers Quit, the one way to end the
// program while reminders are pending, and Dismiss. Named "keptRunningBar", with
// "keptRunningText", "keptRunningQuitButton" and "keptRunningDismissButton".
class KeptRunningBar final : public QWidget {
  Q_OBJECT

 public:
  KeptRunningBar(std::function<void()> quit, QWidget* parent = nullptr);

  void setPending(std::size_t pending, const services::AppLocalizations& texts);
  void setLocalizations(const services::AppLocalizations& texts);

  QLabel* text() const { return m_text; }
  QPushButton* quitButton() const { return m_quit; }
  QPushButton* dismissButton() const { return m_dismiss; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The buttons beside the text, or under it where the text would have too little room.
  void arrange(int width);

  std::function<void()> m_onQuit;
  std::size_t m_pending = 0;
  QBoxLayout* m_row;
  QLabel* m_icon;
  QBoxLayout* m_body;
  QWidget* m_buttons;
  QLabel* m_text;
  QPushButton* m_quit;
  QPushButton* m_dismiss;
};

}  // namespace qm::app
