#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "services/applocalizations.h"

namespace qm::engine {

class NotificationService;

// What the notification that a closed window left the program running says: its summary, its
// body and, where the desktop draws buttons, the label of its Quit button (empty otherwise).
struct KeptRunningTexts {
  std::string title;
  std::string body;
  std::string quit;

  friend bool operator==(const KeptRunningTexts&, const KeptRunningTexts&) = default;
  friend std::ostream& operator<<(std::ostream& out, const KeptRunningTexts& value) {
    return out << "KeptRunningTexts(title: " << value.title << ", body: " << value.body
               << ", quit: " << value.quit << ")";
  }
};

// "1 reminder" / "1 条提醒" for exactly one, else the count and " reminders".
std::string reminderCountPhrase(std::size_t count, const services::AppLocalizations& l10n);
// Without a Quit button the body sends the user to the next start, whose window offers Quit.
KeptRunningTexts keptRunningTexts(std::size_t pending, bool withQuitButton,
                                  const services::AppLocalizations& l10n);
// The line of the window that comes back to a program that ran on without it.
std::string keptRunningWindowText(std::size_t pending, const services::AppLocalizations& l10n);

// The desktop notification that a closed window left the program running for its reminders,
// where no tray icon shows it: with a Quit button where the desktop draws buttons. One at a
// time; a new one takes the place of the last.
class KeptRunningNotification {
 public:
  // Beyond the reminders' ids, which are 32-bit.
  static constexpr std::int64_t kId = std::int64_t{1} << 32;
  static constexpr std::string_view kQuitKey = "quit";

  // The texts are asked for when the notification is shown, so it speaks the language then
  // chosen. The service must outlive this.
  KeptRunningNotification(NotificationService& service,
                          std::function<const services::AppLocalizations&()> texts,
                          std::function<void()> quit);
  KeptRunningNotification(const KeptRunningNotification&) = delete;
  KeptRunningNotification& operator=(const KeptRunningNotification&) = delete;

  void show(std::size_t pending);
  void withdraw();

 private:
  NotificationService& m_service;
  std::function<const services::AppLocalizations&()> m_texts;
  std::function<void()> m_quit;
  // Replaced at each show and withdraw: an answer about buttons that comes after either is
  // dropped, and none reaches a notification object that is gone.
  std::shared_ptr<bool> m_current;
  bool m_shown = false;
};

}  // namespace qm::engine
