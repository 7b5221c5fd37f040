/*
 * Drives the add-task bar and the form it opens with clicks and keys, then checks the widgets, the
 * draft and the database behind them. BarStage builds the surroundings anew for each test: a fixed
 * clock and zone, a temporary database, and a provider container that bar and form share. Typed
 * text goes from the form into the draft held by that container, and the bar shows it; adding
 * stores a task and resets the draft. Work that is posted or watched takes effect in settle(), so
 * tests call it after closing the sheet or writing to the database. Form pointers taken before a
 * close must not be used after it.
 */
#include "pages/day/addtaskbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/plancategoriesdao.h"
#include "data/taskprogressdao.h"
#include "engine/planproviders.h"
#include "engine/providers.h"
#include "engine/tempitemnotifier.h"
#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/progressdebtmodel.h"
#include "model/settingsmodel.h"
#include "model/task.h"
#include "pages/common/choicefield.h"
#include "pages/common/datefield.h"
#include "pages/common/durationpicker.h"
#include "pages/common/overlays.h"
#include "pages/common/reminderswitch.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/starttimefield.h"
#include "pages/common/wheelpicker.h"
#include "pages/tasks/newitempage.h"
#include "services/settingsproviders.h"
#include "services/settingsrepository.h"
#include "state/providercontainer.h"
#include "tests/pages/common/pagefixture.h"
#include "tests/support/fakefilepicker.h"
#include "tests/support/manualclock.h"
#include "tests/support/memorypreferences.h"
#include "tests/support/tempdir.h"

namespace qm::pages {
namespace {

using model::DateTime;
using Scripted = ScriptedDialogPresenter::Scripted;

constexpr const char* kBarZone = "Asia/Shanghai";

// A notification service that cannot schedule anything.
class RefusingReminders final : public engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const model::Task&) override {
    // The message matters: the reminder test expects it on the snackbar after "Error: ".
    throw std::runtime_error("Notifications are not available");
  }
  // Does nothing instead of throwing, so that scheduling is the one step that fails.
  void cancelReminder(std::int64_t) override {}
};

// The add-task bar over a window-sized host with the window's bottom sheet, a database in a
// temporary folder, scripted dialogs and recorded snackbars. The clock stands at 12:00 on
// 14 December 2026 in Shanghai, the settings' zone and the local one; the bar shows that day
// unless told otherwise.
struct BarStage {
  // The container takes its preferences, database and reminder scheduler from overrides, so they
  // must be ready before it is built. A test passes its own scheduler to see how a failing one is
  // handled.
  explicit BarStage(std::string_view locale = "en", bool withDay = true,
                    std::shared_ptr<engine::ReminderScheduler> reminders = nullptr)
      : page(locale),
        store(storeInZone()),
        container(page.scheduler,
                  {services::sharedPreferencesProvider.overrideWithValue(
                       std::shared_ptr<services::PreferencesStore>(store)),
                   engine::databaseProvider.overrideWithValue(database.get()),
                   engine::reminderSchedulerProvider.overrideWithValue(std::move(reminders))}),
        sheet(new BottomSheet(&host)),
        context{container, router, page.context(), *sheet, files, {}, true} {
    host.resize(1150, 750);
    bar =
        new AddTaskBar(context, withDay ? std::optional<DateTime>(barDay()) : std::nullopt, &host);
    // Sets the bar 16 pixels from the left, right and bottom edges of the host. With the 56 pixel
    // height the tests expect, its top is at 750 - 16 - 56 = 678 and its width is 1118.
    bar->setGeometry(16, 750 - 16 - bar->sizeHint().height(), 1150 - 32, bar->sizeHint().height());
    host.show();
    host.activateWindow();
    // The form's Ctrl+Return is a shortcut of the active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
  }

  // Saves the zone through the settings repository, so the container reads it as it would read
  // stored settings. It is static because the initializer list calls it while the stage is still
  // being built.
  static std::shared_ptr<test::MemoryPreferences> storeInZone() {
    auto preferences = std::make_shared<test::MemoryPreferences>();
    model::SettingsModel settings;
    settings.timezone = kBarZone;
    services::SettingsRepository(preferences).save(settings);
    return preferences;
  }
  // The day My Day shows: now in the settings' zone.
  static DateTime barDay() { return model::nowInZone(std::string(kBarZone)); }

  // Looks the form up anew at each call and gives null when the sheet's content is not a
  // NewItemPage. Call it again after reopening the sheet, because the earlier form is deleted.
  NewItemPage* form() const { return qobject_cast<NewItemPage*>(sheet->content()); }
  // The task draft that the bar and the task form share. Changing it here has the same effect as a
  // change made in the form, which lets tests set up states that the form does not offer.
  engine::TempItemNotifier& draft() { return container.notifier(engine::tempTaskProvider); }
  // Lets the deleted sheet content go and the watched queries answer.
  void settle() {
    // Runs the posted work first, so that deletions requested during it are also carried out by
    // the next call. Qt leaves deleteLater() to a running event loop, which a test body does not
    // have, so the deletions are sent by hand.
    page.run();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Settles after the insert, so a form that is already open has received the new account when
  // this returns.
  model::UuidBytes addAccount(std::string name) {
    model::ProgressDebtModel account;
    account.name = std::move(name);
    const model::UuidBytes uuid = data::TaskProgressDao(*database).insertSituation(account);
    settle();
    return uuid;
  }
  // A day gives the tasks of that day in the bar's zone; nullopt gives the tasks without a date.
  std::vector<model::Task> tasksOf(const std::optional<DateTime>& day) {
    return data::IndependentTasksDao(*database).getTasksOfDate(day, std::string(kBarZone));
  }
  // Counts the tasks of all days, so a test also notices a task stored under the wrong date. A
  // query without a value gives -1, which matches no expected count.
  std::int64_t taskCount() {
    return database->queryScalar<std::int64_t>("SELECT count(*) FROM independent_tasks")
        .value_or(-1);
  }

  // Picks the time on the open clock dialog by the keyboard and confirms it.
  void pickClock(int hour, int minute) {
    // A failed ASSERT in this helper leaves the helper alone, not the test that called it. The
    // test then goes on and fails at its next check of the field.
    const auto& picker = page.dialogs.last();
    ASSERT_EQ(picker.objectName, "clockPickerDialog");
    for (const auto& [name, row] :
         {std::pair{"clockPickerHours", hour}, std::pair{"clockPickerMinutes", minute}}) {
      auto* wheel = test::child<WheelPicker>(picker.content, name);
      ASSERT_NE(wheel, nullptr) << name;
      // Home puts the wheel on its first row, so the number of Down presses equals the wanted
      // value whatever time the dialog opened with: 9 presses for hour 9, 30 for minute 30.
      QTest::keyClick(wheel, Qt::Key_Home);
      for (int i = 0; i < row; ++i) {
        QTest::keyClick(wheel, Qt::Key_Down);
      }
    }
    page.dialogs.answerOpen(Scripted::button("confirm"));
  }
  void pickDate(const QDate& day) {
    auto* calendar = qobject_cast<QCalendarWidget*>(page.dialogs.last().content.data());
    ASSERT_NE(calendar, nullptr);
    calendar->setSelectedDate(day);
    page.dialogs.answerOpen(Scripted::button("confirm"));
  }

  // Members are built in this order and destroyed in reverse. The clock and the zone come first
  // because barDay() and the widgets read the time; 04:00 UTC is 12:00 in Shanghai. The database
  // needs the folder and the page's scheduler, and the container needs the database and the store.
  // At the end the host goes before the container its widgets use, and the database closes before
  // its folder is removed.
  test::ScopedManualClock clock{DateTime::utc(2026, 12, 14, 4)};
  model::ScopedLocalZone local{kBarZone};
  test::PageFixture page;
  test::TempDir folder;
  std::unique_ptr<data::AppDatabase> database =
      std::make_unique<data::AppDatabase>(folder.file("quillmor.db"), page.scheduler);
  std::shared_ptr<test::MemoryPreferences> store;
  state::ProviderContainer container;
  pages::Router router;
  test::FakeFilePicker files;
  QWidget host;
  BottomSheet* sheet;
  pages::RouteContext context;
  AddTaskBar* bar = nullptr;
};

// ---- The bar --------------------------------------------------------------------------------

struct BarLineCase {
  std::string name;
  std::string locale;
  // Written straight into the draft before the form opens; an empty string stands for nothing
  // typed.
  std::string typed;
  // The text the bar shows and also its accessible name, so a screen reader gets the same words.
  std::string line;
  bool italic;
  Icon icon;
  std::string title;
  std::string hint;
  friend void PrintTo(const BarLineCase& c, std::ostream* out) { *out << c.name; }
};

class AddTaskBarLine : public ::testing::TestWithParam<BarLineCase> {};

TEST_P(AddTaskBarLine, ShowsWhatToDoOrTheDraftInItalicsAndOpensTheForm) {
  const BarLineCase& c = GetParam();
  BarStage stage(c.locale);
  // Set before open(), because the last check expects the form to take its text from the draft.
  stage.draft().setContent(c.typed);
  EXPECT_EQ(stage.bar->line().text, c.line);
  EXPECT_EQ(stage.bar->lineFont().italic(), c.italic);
  EXPECT_EQ(stage.bar->icon(), c.icon);
  EXPECT_EQ(stage.bar->accessibleName().toStdString(), c.line);
  EXPECT_EQ(stage.bar->sizeHint().height(), 56) << "a field with a gap above and below";

  stage.bar->open();
  NewItemPage* form = stage.form();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->kind(), NewItemKind::task);
  EXPECT_FALSE(form->isMultiLine());
  EXPECT_EQ(test::child<QLabel>(form, "newItemTitle")->text().toStdString(), c.title);
  EXPECT_EQ(form->lineField()->placeholderText().toStdString(), c.hint);
  EXPECT_EQ(form->text().toStdString(), c.typed) << "the form starts from the draft";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddTaskBarLine,
    ::testing::Values(BarLineCase{"EmptyInEnglish", "en", "", "Add a Task", false, Icon::add,
                                  "New Task", "What needs to be done?"},
                      BarLineCase{"EmptyInChinese", "zh", "", "添加任务", false, Icon::add,
                                  "新任务", "需要做什么？"},
                      BarLineCase{"TypedInEnglish", "en", "Buy milk", "Buy milk", true, Icon::edit,
                                  "New Task", "What needs to be done?"},
                      BarLineCase{"TypedInChinese", "zh", "买牛奶", "买牛奶", true, Icon::edit,
                                  "新任务", "需要做什么？"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(AddTaskBar, AClickEnterOrSpaceOpensTheFormAndOnlyTheContentChangesTheLine) {
  BarStage stage;
  stage.draft().setSelectedTime(DateTime::local(2026, 12, 14, 9, 30));
  EXPECT_EQ(stage.bar->line().text, "Add a Task") << "a time alone is nothing typed";
  // The unary plus turns each lambda into a plain function pointer. Without it the three lambdas
  // have three different types and cannot share one list.
  for (const auto open : {+[](AddTaskBar* bar) { QTest::mouseClick(bar, Qt::LeftButton); },
                          +[](AddTaskBar* bar) { QTest::keyClick(bar, Qt::Key_Return); },
                          +[](AddTaskBar* bar) { QTest::keyClick(bar, Qt::Key_Space); }}) {
    open(stage.bar);
    ASSERT_TRUE(stage.sheet->isOpen());
    ASSERT_NE(stage.form(), nullptr);
    // Each round has to start from a closed sheet, or isOpen() would still be true from the round
    // before and prove nothing about the next key.
    stage.sheet->dismiss();
    stage.settle();
  }
  EXPECT_EQ(stage.bar->focusPolicy(), Qt::StrongFocus);
}

TEST(AddTaskBar, TypingDismissingAndReopeningShowsTheSameTextAndCancelEmptiesIt) {
  BarStage stage;
  stage.bar->open();
  QTest::keyClicks(stage.form()->lineField(), QStringLiteral("Buy mi"));
  EXPECT_EQ(stage.bar->line().text, "Buy mi") << "every change goes to the draft";
  // Escape closes the sheet but leaves the draft, unlike the cancel button further down, which
  // closes it and empties the draft. Neither stores a task.
  QTest::keyClick(stage.form()->lineField(), Qt::Key_Escape);
  stage.settle();
  EXPECT_FALSE(stage.sheet->isOpen());
  // The second member tells typed text from the prompt: true for a draft, false for "Add a Task".
  EXPECT_EQ(stage.bar->line(), (engine::AddTaskBarLine{"Buy mi", true}));
  EXPECT_TRUE(stage.bar->lineFont().italic());
  EXPECT_EQ(stage.taskCount(), 0);

  QTest::keyClick(stage.bar, Qt::Key_Return);
  ASSERT_NE(stage.form(), nullptr);
  EXPECT_EQ(stage.form()->text(), QStringLiteral("Buy mi"));
  QTest::mouseClick(stage.form()->cancelButton(), Qt::LeftButton);
  stage.settle();
  EXPECT_FALSE(stage.sheet->isOpen());
  EXPECT_EQ(stage.bar->line(), (engine::AddTaskBarLine{"Add a Task", false}));
  // Compares the whole state and not just the text, so an option left over from the cancelled form
  // would also fail here.
  EXPECT_EQ(stage.draft().state(), engine::TempItemNotifier::newTaskDraft());
  EXPECT_EQ(stage.taskCount(), 0);
}

// ---- Adding ---------------------------------------------------------------------------------

struct AddCase {
  std::string name;
  std::string typed;
  // Hour and minute to pick; nullopt leaves the field alone, and the stored task must then have no
  // start time.
  std::optional<std::pair<int, int>> time;
  std::optional<QDate> date;
  // Must be written as yyyy-MM-dd, because the test cuts the year, month and day out by position:
  // "2026-12-20" gives 2026, 12 and 20.
  std::string storedDay;
  std::optional<std::string> storedStart;
  std::string storedContent;
  friend void PrintTo(const AddCase& c, std::ostream* out) { *out << c.name; }
};

class NewTaskAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(NewTaskAdd, StoresTheTaskOnItsDayAndTheBarReadsAddATaskAgain) {
  const AddCase& c = GetParam();
  BarStage stage;
  stage.bar->open();
  NewItemPage* form = stage.form();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->dateField()->subtitle(), QStringLiteral("2026-12-14")) << "the bar's day";
  QTest::keyClicks(form->lineField(), QString::fromStdString(c.typed));
  // The time is picked before the date on purpose. With 9:30 and then 20 December, the start first
  // belongs to the bar's 14 December and must move along to 2026-12-20 09:30:00.
  if (c.time) {
    form->startTimeField()->activate();
    stage.pickClock(c.time->first, c.time->second);
    EXPECT_EQ(form->startTimeField()->subtitle(),
              QString::asprintf("%02d:%02d:00", c.time->first, c.time->second));
  }
  if (c.date) {
    form->dateField()->activate();
    stage.pickDate(*c.date);
    EXPECT_EQ(form->dateField()->subtitle(), c.date->toString(Qt::ISODate));
  }
  QTest::mouseClick(form->addButton(), Qt::LeftButton);
  stage.settle();

  EXPECT_FALSE(stage.sheet->isOpen());
  EXPECT_TRUE(stage.page.snackbars.shown.empty());
  const int year = std::stoi(c.storedDay.substr(0, 4));
  const int month = std::stoi(c.storedDay.substr(5, 2));
  const int day = std::stoi(c.storedDay.substr(8, 2));
  // Reads the tasks of the expected day alone. Together with the total count below, this shows
  // that the one stored task is on that day and on no other.
  const std::vector<model::Task> tasks = stage.tasksOf(DateTime::local(year, month, day));
  ASSERT_EQ(tasks.size(), 1U);
  EXPECT_EQ(stage.taskCount(), 1);
  EXPECT_EQ(tasks[0].content, c.storedContent);
  ASSERT_TRUE(tasks[0].date);
  EXPECT_EQ(model::dateKey(*tasks[0].date), c.storedDay);
  EXPECT_EQ(tasks[0].timezone, std::nullopt) << "a floating task";
  if (c.storedStart) {
    ASSERT_TRUE(tasks[0].startTime);
    EXPECT_EQ(model::dateKey(*tasks[0].startTime) + " " + model::formatHms(*tasks[0].startTime),
              *c.storedStart);
  } else {
    EXPECT_EQ(tasks[0].startTime, std::nullopt);
  }
  EXPECT_EQ(stage.bar->line(), (engine::AddTaskBarLine{"Add a Task", false}));
  EXPECT_EQ(stage.draft().state(), engine::TempItemNotifier::newTaskDraft());
}

// An untouched date falls back to the bar's day, and a picked one replaces it. Text is trimmed at
// both ends, so "  Water plants " is stored as "Water plants", and three spaces become an empty
// text that is still stored as a task.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewTaskAdd,
    ::testing::Values(AddCase{"UntouchedDateKeepsTheBarsDay", "Buy milk", std::nullopt,
                              std::nullopt, "2026-12-14", std::nullopt, "Buy milk"},
                      AddCase{"APickedTimeLandsOnTheBarsDay", "Call mum", std::pair{9, 30},
                              std::nullopt, "2026-12-14", "2026-12-14 09:30:00", "Call mum"},
                      AddCase{"APickedDateWinsOverTheBarsDay", "Dentist", std::nullopt,
                              QDate(2026, 12, 20), "2026-12-20", std::nullopt, "Dentist"},
                      AddCase{"APickedTimeFollowsThePickedDate", "Dentist", std::pair{9, 30},
                              QDate(2026, 12, 20), "2026-12-20", "2026-12-20 09:30:00", "Dentist"},
                      AddCase{"SpacesAroundTheTextAreDropped", "  Water plants ", std::nullopt,
                              std::nullopt, "2026-12-14", std::nullopt, "Water plants"},
                      AddCase{"BlankTextStoresAnEmptyTask", "   ", std::nullopt, std::nullopt,
                              "2026-12-14", std::nullopt, ""}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(NewTaskAdd, ReturnInTheFieldAddsAndAClearedDateStoresNoDate) {
  BarStage stage;
  stage.bar->open();
  NewItemPage* form = stage.form();
  ASSERT_TRUE(form->dateField()->clearButton()->isVisibleTo(form));
  // Clearing differs from not touching the field: an untouched date would store 14 December, a
  // cleared one stores no date. The task is therefore looked up under nullopt below.
  form->dateField()->clearButton()->click();
  EXPECT_EQ(form->dateField()->subtitle(), QStringLiteral("Select Date"));
  QTest::keyClicks(form->lineField(), QStringLiteral("Someday"));
  QTest::keyClick(form->lineField(), Qt::Key_Return);
  stage.settle();
  EXPECT_FALSE(stage.sheet->isOpen());
  const std::vector<model::Task> undated = stage.tasksOf(std::nullopt);
  ASSERT_EQ(undated.size(), 1U);
  EXPECT_EQ(undated[0].content, "Someday");
}

TEST(NewTaskAdd, AFailingInsertKeepsTheSheetOpenWithTheTextAndShowsTheError) {
  BarStage stage;
  stage.bar->open();
  QTest::keyClicks(stage.form()->lineField(), QStringLiteral("Write the report"));
  // The account chosen earlier is gone by now.
  stage.draft().setProgressId(model::UuidBytes::random());
  // The random id belongs to no account in this empty database, so storing the task fails with "No
  // element". It is set on the draft directly, as the form offers no account here.
  QTest::mouseClick(stage.form()->addButton(), Qt::LeftButton);
  stage.settle();

  ASSERT_TRUE(stage.sheet->isOpen());
  ASSERT_NE(stage.form(), nullptr);
  EXPECT_EQ(stage.form()->text(), QStringLiteral("Write the report"));
  ASSERT_EQ(stage.page.snackbars.shown.size(), 1U);
  EXPECT_EQ(stage.page.snackbars.shown[0], "Error: No element");
  EXPECT_EQ(stage.page.snackbars.kinds[0], SnackbarKind::error);
  // The failed insert leaves no row behind, so pressing Add again after the error cannot double
  // the task.
  EXPECT_EQ(stage.taskCount(), 0);
  EXPECT_EQ(stage.bar->line(), (engine::AddTaskBarLine{"Write the report", true}))
      << "the draft is kept";
}

TEST(NewTaskAdd, AReminderThatCannotBeScheduledClosesTheSheetAndSaysSo) {
  // Here the failure comes after the task is stored, so the sheet closes and the draft is emptied.
  // Keeping the form open, as after a failed insert, would invite adding the same task twice.
  BarStage stage("en", true, std::make_shared<RefusingReminders>());
  stage.bar->open();
  NewItemPage* form = stage.form();
  QTest::keyClicks(form->lineField(), QStringLiteral("Stand-up"));
  form->reminderSwitch()->toggle()->click();
  EXPECT_EQ(stage.draft().state().reminder, true);
  form->startTimeField()->activate();
  // 15:00 is three hours ahead of the stage's noon, so the reminder is for a time still to come.
  stage.pickClock(15, 0);
  QTest::mouseClick(form->addButton(), Qt::LeftButton);
  stage.settle();

  EXPECT_FALSE(stage.sheet->isOpen());
  ASSERT_EQ(stage.tasksOf(BarStage::barDay()).size(), 1U) << "the task is stored";
  ASSERT_EQ(stage.page.snackbars.shown.size(), 1U);
  EXPECT_EQ(stage.page.snackbars.shown[0], "Error: Notifications are not available");
  EXPECT_EQ(stage.page.snackbars.kinds[0], SnackbarKind::error);
  EXPECT_EQ(stage.bar->line().text, "Add a Task");
}

// ---- The options ----------------------------------------------------------------------------

TEST(NewItemOptions, TheAccountFieldAppearsOnceAnAccountExistsAndLinksTheTask) {
  BarStage stage;
  // Lets the account query answer before the form opens, so the missing field below means that
  // there are no accounts and not that the answer is still on its way.
  stage.settle();
  stage.bar->open();
  NewItemPage* form = stage.form();
  EXPECT_EQ(form->accountField(), nullptr) << "no account yet";
  EXPECT_NE(form->reminderSwitch(), nullptr);
  EXPECT_NE(form->durationField(), nullptr);
  EXPECT_EQ(form->categoryField(), nullptr) << "plans only";

  // The form is already open at this point; the field has to appear in it without reopening.
  const model::UuidBytes reading = stage.addAccount("Reading");
  ASSERT_NE(form->accountField(), nullptr);
  EXPECT_EQ(form->accountField()->subtitle(), QStringLiteral("None"));
  form->accountField()->activate();
  // Row 0 is "None", so the single account is row 1.
  stage.page.dialogs.answerOpen(Scripted::pick(1));
  EXPECT_EQ(stage.draft().state().progressId, reading);
  EXPECT_EQ(form->accountField()->subtitle(), QStringLiteral("Reading"));
  QTest::keyClicks(form->lineField(), QStringLiteral("Chapter 3"));
  form->submit();
  stage.settle();
  const std::vector<model::Task> tasks = stage.tasksOf(BarStage::barDay());
  ASSERT_EQ(tasks.size(), 1U);
  EXPECT_EQ(tasks[0].link.progressId, reading);
}

TEST(NewItemOptions, TheUnscheduledFormTakesFiveLinesOffersOnlyTheAccountAndStoresNoDate) {
  // Without a day the bar opens the unscheduled form, which has the multi-line field in place of
  // the single line.
  BarStage stage("en", false);
  // A day picked earlier in a day's form: this form does not show it, so it does not count.
  stage.draft().setSelectedDate(DateTime::local(2026, 12, 20));
  stage.bar->open();
  NewItemPage* form = stage.form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isMultiLine());
  ASSERT_NE(form->multiLineField(), nullptr);
  EXPECT_EQ(form->lineField(), nullptr);
  EXPECT_EQ(form->reminderSwitch(), nullptr);
  EXPECT_EQ(form->startTimeField(), nullptr);
  EXPECT_EQ(form->durationField(), nullptr);
  EXPECT_EQ(form->dateField(), nullptr);
  EXPECT_EQ(form->accountField(), nullptr);
  const model::UuidBytes account = stage.addAccount("Work");
  ASSERT_NE(form->accountField(), nullptr) << "the only option";

  QPlainTextEdit* field = form->multiLineField();
  // The height of the empty field, taken before typing as the base for the growth check.
  const int oneLine = field->height();
  std::vector<int> heights;
  for (int line = 1; line <= 6; ++line) {
    if (line > 1) {
      // A plain Return breaks the line in this field instead of adding the task; Ctrl+Return adds
      // it further down.
      QTest::keyClick(field, Qt::Key_Return);
    }
    QTest::keyClicks(field, QStringLiteral("line %1").arg(line));
    heights.push_back(field->height());
  }
  // Index 4 is the height after the fifth line and index 5 after the sixth. The first must exceed
  // the empty field, and the sixth line must add nothing.
  EXPECT_GT(heights[4], oneLine) << "it grows with its lines";
  EXPECT_EQ(heights[5], heights[4]) << "up to five, then it scrolls";
  EXPECT_EQ(stage.bar->line().text, "line 1\nline 2\nline 3\nline 4\nline 5\nline 6");

  form->accountField()->activate();
  stage.page.dialogs.answerOpen(Scripted::pick(1));
  QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
  stage.settle();
  EXPECT_FALSE(stage.sheet->isOpen());
  const std::vector<model::Task> undated = stage.tasksOf(std::nullopt);
  ASSERT_EQ(undated.size(), 1U);
  EXPECT_EQ(undated[0].content, "line 1\nline 2\nline 3\nline 4\nline 5\nline 6");
  EXPECT_EQ(undated[0].link.progressId, account);
  // The date left in the draft must not be used: the task is found without a date, and 20 December
  // stays empty.
  EXPECT_EQ(stage.tasksOf(DateTime::local(2026, 12, 20)).size(), 0U);
}

TEST(NewItemOptions, TheKeyboardGoesFromTheTextThroughTheOptionsToCancelAndAdd) {
  BarStage stage;
  // The account field exists only when there is an account, and it is one of the expected stops.
  stage.addAccount("Reading");
  stage.bar->open();
  stage.settle();
  NewItemPage* form = stage.form();
  std::vector<std::string> path;
  QWidget* at = form->textField();
  // The focus chain is a ring that also runs through the other widgets of the window. The limit of
  // 400 steps ends the walk should it never meet the Add button.
  for (int step = 0; step < 400 && at != form->addButton(); ++step) {
    // Keeps the widgets at which Tab would stop: inside the form, visible and open to Tab focus.
    if (form->isAncestorOf(at) && at->isVisibleTo(form) && (at->focusPolicy() & Qt::TabFocus)) {
      path.push_back(at->objectName().toStdString());
    }
    at = at->nextInFocusChain();
  }
  // The loop ends before it records its last widget. Adding that widget's name here completes the
  // path, and if the limit ended the walk, the wrong name makes the comparison fail.
  path.push_back(at->objectName().toStdString());
  EXPECT_EQ(path, (std::vector<std::string>{"newItemText", "reminderSwitchSwitch", "startTimeField",
                                            "durationField", "dateField", "dateFieldClear",
                                            "newItemAccount", "newItemCancel", "newItemAdd"}));
}

TEST(NewItemOptions, TheFormFillsFourFifthsOfTheWindow) {
  BarStage stage;
  stage.bar->open();
  // Four fifths of the host's 750 pixels are 600, and of the 500 pixels after the resize 400.
  EXPECT_EQ(stage.form()->sizeHint().height(), 600);
  EXPECT_EQ(stage.form()->height(), 600);
  stage.host.resize(1150, 500);
  QApplication::processEvents();
  EXPECT_EQ(stage.form()->sizeHint().height(), 400);
  // In the smaller window the form may come out slightly lower than its hint, so its height is
  // checked against a range.
  EXPECT_LE(stage.form()->height(), 400);
  EXPECT_GT(stage.form()->height(), 350);
}

// ---- The plan form --------------------------------------------------------------------------

TEST(NewPlanForm, OffersTheCategoryInsteadOfTheTaskFieldsAndKeepsTheDraftUntilThePlanIsStored) {
  BarStage stage;
  data::PlanCategoriesDao categories(*stage.database);
  model::PlanCatg work;
  work.name = "Work";
  work.seq = 1;
  work.uuid = categories.insertCategory(work);
  model::PlanCatg home;
  home.name = "Home";
  home.seq = 2;
  home.uuid = categories.insertCategory(home);
  // Selects Home, the second category, so that the form's first value can be told from a plain
  // default to the first one.
  stage.container.notifier(engine::selectedCatgProvider).set(home);

  std::vector<model::TempItemState> submitted;
  // The submit callback holds this by reference, so the same open form can be refused first and
  // accepted later.
  bool refuse = true;
  // There is no day here either, yet the form keeps one line: the missing day brings the
  // multi-line field for tasks, not for plans.
  auto* form = new NewItemPage(stage.context, "New Plan", NewItemKind::plan, std::nullopt);
  form->setPlanSubmit([&](const model::TempItemState& entry) {
    if (refuse) {
      throw std::runtime_error("PlanLimitExceededException: exceeded limit");
    }
    submitted.push_back(entry);
  });
  stage.sheet->open(form);
  EXPECT_FALSE(form->isMultiLine()) << "a plan's form has one line";
  EXPECT_EQ(form->startTimeField(), nullptr);
  EXPECT_EQ(form->dateField(), nullptr);
  EXPECT_NE(form->reminderSwitch(), nullptr);
  EXPECT_NE(form->durationField(), nullptr);
  ASSERT_NE(form->categoryField(), nullptr);
  EXPECT_EQ(form->categoryField()->titleLabel()->text(), QStringLiteral("Category"));
  EXPECT_EQ(form->categoryField()->subtitle(), QStringLiteral("Home"))
      << "the category the plans page shows";
  form->categoryField()->activate();
  EXPECT_EQ(stage.page.dialogs.last().rows.size(), 3U) << "Uncategorized, Work, Home";
  // Row 0 is Uncategorized, so row 1 is Work. The choice goes into the plan draft, which is
  // separate from the task draft.
  stage.page.dialogs.answerOpen(Scripted::pick(1));
  EXPECT_EQ(form->categoryField()->subtitle(), QStringLiteral("Work"));
  auto& planDraft = stage.container.notifier(engine::tempPlanProvider);
  EXPECT_EQ(planDraft.state().categoryUuid, work.uuid);
  EXPECT_EQ(stage.draft().state(), engine::TempItemNotifier::newTaskDraft())
      << "the task draft is not touched";

  QTest::keyClicks(form->lineField(), QStringLiteral(" Read more "));
  QTest::keyClick(form->lineField(), Qt::Key_Return);
  stage.settle();
  ASSERT_TRUE(stage.sheet->isOpen()) << "refused: the form stays";
  EXPECT_EQ(stage.page.snackbars.shown,
            (std::vector<std::string>{"Error: PlanLimitExceededException: exceeded limit"}));
  // The draft keeps the text as typed, spaces included, and the refusal leaves it unchanged.
  // Trimming shows up only in the entry handed to the callback, which reads "Read more".
  EXPECT_EQ(planDraft.state().content, " Read more ");

  refuse = false;
  form->submit();
  stage.settle();
  EXPECT_FALSE(stage.sheet->isOpen());
  ASSERT_EQ(submitted.size(), 1U);
  EXPECT_EQ(submitted[0].content, "Read more");
  EXPECT_EQ(submitted[0].categoryUuid, work.uuid);
  // The plan draft is reset once the callback returns without throwing; after the refusal above it
  // still held the text.
  EXPECT_EQ(planDraft.state(), engine::TempItemNotifier::newPlanDraft());
}

}  // namespace
}  // namespace qm::pages
