/*
 * Tells the desktop that the program keeps running for its pending reminders, and words the
 * matching texts in Chinese or English. show() first asks the service whether buttons can be shown
 * and posts the notice when that answer arrives; withdraw() cancels a waiting answer as well as a
 * posted notice. Both work through the token in m_current: callbacks hold it weakly and do nothing
 * once it is replaced or dropped.
 */
#include "engine/keptrunningnotification.h"

#include <utility>
#include <vector>

#include "engine/notificationbackend.h"
#include "engine/notificationservice.h"
#include "model/logger.h"

namespace qm::engine {

std::string reminderCountPhrase(std::size_t count, const services::AppLocalizations& l10n) {
  const std::string number = std::to_string(count);
  if (l10n.isChinese()) {
    return number + " 条提醒";
  }
  // Only 1 takes the singular: "0 reminders", "1 reminder", "2 reminders".
  return number + (count == 1 ? " reminder" : " reminders");
}

// The body mentions Quit as a choice only when the button is there; otherwise it points to the
// window, and `quit` stays empty.
KeptRunningTexts keptRunningTexts(std::size_t pending, bool withQuitButton,
                                  const services::AppLocalizations& l10n) {
  const std::string phrase = reminderCountPhrase(pending, l10n);
  if (l10n.isChinese()) {
    return {
        .title = "墨桐日笺仍在后台运行，以发出 " + phrase,
        .body = withQuitButton ? "再次启动墨桐日笺可打开窗口。退出后，下次启动前不会再有提醒。"
                               : "再次启动墨桐日笺可打开窗口，并可在窗口中退出。",
        .quit = withQuitButton ? "退出" : "",
    };
  }
  return {
      .title = "Quillmor keeps running to ring " + phrase,
      .body = withQuitButton ? "Start Quillmor again to open its window. After Quit, no reminder "
                               "rings until it starts again."
                             : "Start Quillmor again to open its window, where you can quit it.",
      .quit = withQuitButton ? "Quit" : "",
  };
}

std::string keptRunningWindowText(std::size_t pending, const services::AppLocalizations& l10n) {
  const std::string phrase = reminderCountPhrase(pending, l10n);
  if (l10n.isChinese()) {
    return "墨桐日笺一直在后台运行，以发出 " + phrase + "。退出后，下次启动前不会再有提醒。";
  }
  return "Quillmor kept running without its window to ring " + phrase +
         ". After Quit, no reminder rings until it starts again.";
}

KeptRunningNotification::KeptRunningNotification(
    NotificationService& service, std::function<const services::AppLocalizations&()> texts,
    std::function<void()> quit)
    : m_service(service), m_texts(std::move(texts)), m_quit(std::move(quit)) {}

void KeptRunningNotification::show(std::size_t pending) {
  // A new token expires the one of an earlier show(), whose late answer or button press is then
  // ignored.
  m_current = std::make_shared<bool>(true);
  const std::weak_ptr<bool> current = m_current;
  m_service.showsActions().onComplete([this, current, pending](bool showsActions) {
    // The token is tested first: it also expires with this object, so m_service is not touched
    // after destruction.
    if (current.expired() || !m_service.notificationsAvailable()) {
      return;
    }
    const KeptRunningTexts texts = keptRunningTexts(pending, showsActions, m_texts());
    std::vector<NotificationAction> actions;
    if (showsActions) {
      actions.push_back({std::string(kQuitKey), texts.quit});
    }
    // Lets withdraw() know that there is a notice to close.
    m_shown = true;
    m_service.showNotice(kId, texts.title, texts.body, std::move(actions),
                         [this, current](const std::string& key) {
                           // A press counts only while this notice is the current one; m_quit may
                           // be empty.
                           if (key == kQuitKey && !current.expired() && m_quit) {
                             model::logInfo("Quit was chosen on the notification");
                             m_quit();
                           }
                         });
    model::logInfo(
        "The desktop was told that the program keeps running for its pending "
        "reminders (" +
        std::to_string(pending) + ")" +
        (showsActions ? ", with a Quit button" : ", without buttons"));
  });
}

void KeptRunningNotification::withdraw() {
  // Dropped even when nothing is shown yet, as the answer to showsActions() may still be on its
  // way and would post the notice afterwards.
  m_current.reset();
  if (m_shown) {
    m_shown = false;
    m_service.closeNotice(kId);
  }
}

}  // namespace qm::engine
