/*
 * Checks the wording and the behaviour of the notice shown while the program runs on without its
 * window. The text tests call the free functions directly in English and Chinese. The fixture
 * tests send a KeptRunningNotification through a NotificationService to a recording backend:
 * show() is followed by a run of the manual scheduler, the backend says whether it draws buttons,
 * and the notice arrives in its list. A test must therefore run the scheduler before it looks at
 * what was recorded, and it plays the desktop's part by calling the callbacks the backend kept.
 */
#include "engine/keptrunningnotification.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/notificationbackend.h"
#include "engine/notificationservice.h"
#include "services/applocalizations.h"
#include "tests/support/manualscheduler.h"

namespace qm::engine {
namespace {

const services::AppLocalizations& english() {
  return services::lookupAppLocalizations("en");
}
const services::AppLocalizations& chinese() {
  return services::lookupAppLocalizations("zh");
}

TEST(KeptRunningTexts, TheCountTakesTheOneFormOnlyForExactlyOne) {
  struct Case {
    std::size_t count;
    const char* english;
    const char* chinese;
  };
  // Zero takes the plural in English, and 11 would catch a rule that looked only at the last
  // digit. The Chinese phrase has one form for these counts.
  for (const Case& c :
       {Case{1, "1 reminder", "1 条提醒"}, Case{2, "2 reminders", "2 条提醒"},
        Case{0, "0 reminders", "0 条提醒"}, Case{11, "11 reminders", "11 条提醒"}}) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(reminderCountPhrase(c.count, english()), c.english);
    EXPECT_EQ(reminderCountPhrase(c.count, chinese()), c.chinese);
  }
}

TEST(KeptRunningTexts, TheNotificationSaysWhyItRunsAndWhereToQuitInBothLanguages) {
  struct Case {
    const char* name;
    std::size_t pending;
    bool withQuitButton;
    const services::AppLocalizations& l10n;
    KeptRunningTexts expected;
  };
  // The button flag changes the body and the label but not the title. Without a button the label
  // is empty, and the body points to the window as the place to quit.
  const Case cases[] = {
      {"one, with a button",
       1,
       true,
       english(),
       {"Quillmor keeps running to ring 1 reminder",
        "Start Quillmor again to open its window. After Quit, no reminder rings until it starts "
        "again.",
        "Quit"}},
      {"several, without buttons",
       3,
       false,
       english(),
       {"Quillmor keeps running to ring 3 reminders",
        "Start Quillmor again to open its window, where you can quit it.", ""}},
      {"Chinese, with a button",
       2,
       true,
       chinese(),
       {"墨桐日笺仍在后台运行，以发出 2 条提醒",
        "再次启动墨桐日笺可打开窗口。退出后，下次启动前不会再有提醒。", "退出"}},
      {"Chinese, without buttons",
       1,
       false,
       chinese(),
       {"墨桐日笺仍在后台运行，以发出 1 条提醒", "再次启动墨桐日笺可打开窗口，并可在窗口中退出。",
        ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keptRunningTexts(c.pending, c.withQuitButton, c.l10n), c.expected);
  }
}

// The count goes into the sentence in its one or other form, so 1 gives "1 reminder" and 4 gives
// "4 reminders".
TEST(KeptRunningTexts, TheWindowsLineCountsTheRemindersInBothLanguages) {
  EXPECT_EQ(keptRunningWindowText(1, english()),
            "Quillmor kept running without its window to ring 1 reminder. After Quit, no "
            "reminder rings until it starts again.");
  EXPECT_EQ(keptRunningWindowText(4, english()),
            "Quillmor kept running without its window to ring 4 reminders. After Quit, no "
            "reminder rings until it starts again.");
  EXPECT_EQ(keptRunningWindowText(4, chinese()),
            "墨桐日笺一直在后台运行，以发出 4 条提醒。退出后，下次启动前不会再有提醒。");
}

// A desktop that may or may not draw buttons, recording the notices it shows and closes.
class NoticeBackend final : public NotificationBackend {
 public:
  struct Notice {
    std::int64_t id;
    std::string title;
    std::string body;
    std::vector<NotificationAction> actions;
    std::function<void(const std::string&)> chosen;
  };

  bool initialize() override { return available; }
  void show(std::int64_t, const std::string&, const std::string&) override {
    // Fails a test whose notice takes the path for reminders instead of showNotice().
    ADD_FAILURE() << "a notice is not shown as a reminder";
  }
  void close(std::int64_t id) override { closed.push_back(id); }
  // Answers at once or parks the callback in waiting, which lets a test act between the question
  // and the answer.
  void askShowsActions(std::function<void(bool)> answer) override {
    if (answerLater) {
      waiting.push_back(std::move(answer));
    } else {
      answer(drawsButtons);
    }
  }
  void showNotice(std::int64_t id, const std::string& title, const std::string& body,
                  const std::vector<NotificationAction>& actions,
                  std::function<void(const std::string&)> chosen) override {
    // Keeping the callback lets a test press a button later, even after the notice was closed.
    notices.push_back({id, title, body, actions, std::move(chosen)});
  }

  bool available = true;
  bool drawsButtons = true;
  bool answerLater = false;
  std::vector<std::function<void(bool)>> waiting;
  std::vector<Notice> notices;
  std::vector<std::int64_t> closed;
};

class KeptRunningNotificationTest : public testing::Test {
 protected:
  // Built on first use, so a test can set up the backend and the language beforehand. The first
  // lambda follows the texts pointer whenever it is called, not when it is created.
  KeptRunningNotification& notification() {
    if (!m_notification) {
      m_notification = std::make_unique<KeptRunningNotification>(
          service, [this]() -> const services::AppLocalizations& { return *texts; },
          [this] { ++quits; });
    }
    return *m_notification;
  }

  std::shared_ptr<test::ManualScheduler> scheduler = std::make_shared<test::ManualScheduler>();
  std::shared_ptr<NoticeBackend> backend = std::make_shared<NoticeBackend>();
  // Initialized from the scheduler and the backend, so both must be declared above it.
  NotificationService service{"UTC", scheduler, backend};
  const services::AppLocalizations* texts = &english();
  int quits = 0;

 private:
  // Declared last and so destroyed first, while the service and the counter its callback raises
  // still exist.
  std::unique_ptr<KeptRunningNotification> m_notification;
};

TEST_F(KeptRunningNotificationTest, WhereTheDesktopDrawsButtonsItOffersQuitWhichEndsTheProgram) {
  notification().show(2);
  scheduler->runPending();
  ASSERT_EQ(backend->notices.size(), 1u);
  const NoticeBackend::Notice& notice = backend->notices.front();
  EXPECT_EQ(notice.id, KeptRunningNotification::kId);
  // Being above 2,147,483,647, the id cannot meet one that fits in 32 bits.
  EXPECT_GT(notice.id, std::int64_t{std::numeric_limits<std::int32_t>::max()})
      << "no reminder's id";
  EXPECT_EQ(notice.title, "Quillmor keeps running to ring 2 reminders");
  EXPECT_EQ(
      notice.actions,
      (std::vector<NotificationAction>{{std::string(KeptRunningNotification::kQuitKey), "Quit"}}));
  EXPECT_EQ(service.pendingCount(), 0u) << "it is no reminder";

  notice.chosen("default");
  EXPECT_EQ(quits, 0) << "a click on the notification itself is no Quit";
  notice.chosen(std::string(KeptRunningNotification::kQuitKey));
  EXPECT_EQ(quits, 1);
}

TEST_F(KeptRunningNotificationTest, WithoutButtonsItSendsTheUserToTheNextStartInTheLanguageShown) {
  backend->drawsButtons = false;
  // The language is switched before the notification exists, so the Chinese text shows that it
  // comes from the callback.
  texts = &chinese();
  notification().show(1);
  scheduler->runPending();
  ASSERT_EQ(backend->notices.size(), 1u);
  EXPECT_TRUE(backend->notices.front().actions.empty());
  EXPECT_EQ(backend->notices.front().body, keptRunningTexts(1, false, chinese()).body);
  EXPECT_EQ(backend->notices.front().title, "墨桐日笺仍在后台运行，以发出 1 条提醒");
}

// The first withdraw() closes the notice by its id and disarms the callback the backend still
// holds. The second finds nothing shown and must not close again.
TEST_F(KeptRunningNotificationTest, WithdrawnItIsClosedAndAQuitFromItIsNoLongerHeard) {
  notification().show(2);
  scheduler->runPending();
  ASSERT_EQ(backend->notices.size(), 1u);
  notification().withdraw();
  EXPECT_EQ(backend->closed, std::vector<std::int64_t>{KeptRunningNotification::kId});
  backend->notices.front().chosen(std::string(KeptRunningNotification::kQuitKey));
  EXPECT_EQ(quits, 0) << "the window is back: a late press from the desktop's list does nothing";

  notification().withdraw();
  EXPECT_EQ(backend->closed.size(), 1u) << "nothing more to close";
}

TEST_F(KeptRunningNotificationTest, WithdrawnBeforeTheDesktopAnsweredNothingIsShown) {
  backend->answerLater = true;
  notification().show(2);
  scheduler->runPending();
  ASSERT_EQ(backend->waiting.size(), 1u);
  notification().withdraw();
  // The desktop says yes only after the withdrawal. That late answer must not bring the notice up,
  // and with nothing shown there is nothing to close.
  backend->waiting.front()(true);
  // Runs whatever the answer may have posted, so the empty lists below are not empty merely
  // because work was still waiting.
  scheduler->runPending();
  EXPECT_TRUE(backend->notices.empty());
  EXPECT_TRUE(backend->closed.empty());
}

TEST_F(KeptRunningNotificationTest, WithoutANotificationServiceNothingIsShown) {
  // With initialize() returning false, show() must pass quietly and no notice may reach the
  // backend.
  backend->available = false;
  notification().show(2);
  scheduler->runPending();
  EXPECT_TRUE(backend->notices.empty());
}

}  // namespace
}  // namespace qm::engine
