#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QListView>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "engine/notificationservice.h"
#include "model/datefunctions.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/task.h"
#include "tests/scenarios/scenariofixture.h"

namespace qm::test::scenarios {
namespace {

using Rows = std::vector<std::string>;

// Counts the mouse button and wheel events any object of the program receives.
class MouseWatch final : public QObject {
 public:
  MouseWatch() { QApplication::instance()->installEventFilter(this); }
  ~MouseWatch() override { QApplication::instance()->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        ++count;
        break;
      default:
        break;
    }
    return false;
  }
};

// The program used with the keyboard alone: every step below is a key press on the widget that
// has the focus, never a mouse event.
class KeyboardOnly : public ScenarioFixture {
 protected:
  ~KeyboardOnly() override { EXPECT_EQ(mouse.count, 0) << "the flow used the mouse"; }

  MouseWatch mouse;

  // Today's one task from a daily plan, before anything is typed.
  void startWithStretch() {
    writeDataFile(profile, [](data::AppDatabase& file) {
      model::Plan plan = model::Plan::create(model::PlanModel::fromJson(model::Json::parse(
          R"({"desc":"Stretch","trigger":[{"pattern":"DateRP","every":"day"}],"at":"08:30",)"
          R"("tag":[],"off":false,"comment":""})")));
      plan.seq = 1000;
      data::PlanInfosDao(file).insertPlan(plan);
    });
    startProgram();
    ASSERT_TRUE(waitFor([this] { return dayRows() == Rows{"Stretch | 08:30"}; }))
        << testing::PrintToString(dayRows());
  }

  static std::string focused() {
    const QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName().toStdString() : std::string("(none)");
  }
  // The first line of the day list's current row, empty when it has none.
  std::string currentRow() const {
    const auto* view = find<QListView>("dayTaskListView");
    const QModelIndex index = view ? view->currentIndex() : QModelIndex();
    return index.isValid() ? index.data(Qt::DisplayRole).toString().toStdString() : std::string();
  }
  // Presses Tab (or Shift+Tab) until the control of the name has the focus, as a user does who
  // watches the focus ring; false when it never comes within a dozen presses.
  bool tabTo(const char* name, bool backwards = false) {
    for (int presses = 0; presses < 12 && focused() != name; ++presses) {
      press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return focused() == name;
  }

  std::vector<model::Task> today() const {
    return data::IndependentTasksDao(database())
        .getTasksOfDate(model::nowInZone(kSystemZone), std::string(kSystemZone));
  }
  std::optional<model::UuidBytes> uuidOf(const std::string& content) const {
    for (const model::Task& task : today()) {
      if (task.content == content) {
        return task.uuid;
      }
    }
    return std::nullopt;
  }
  // The stored task under the key the day list orders it by.
  model::Task stored(const model::UuidBytes& uuid) const {
    return data::IndependentTasksDao(database()).getTaskByUuid(uuid).value_or(model::Task{});
  }
};

TEST_F(KeyboardOnly, AddTickMoveDeleteAndRestoreATaskWithoutTheMouse) {
  startWithStretch();
  EXPECT_EQ(focused(), "dayTaskListView") << "My Day starts on its list";
  const std::optional<model::UuidBytes> stretch = uuidOf("Stretch");
  ASSERT_TRUE(stretch.has_value());

  // Add: Ctrl+N opens the form on its text; Tab walks to the reminder and the start time, whose
  // wheels take typed digits; Ctrl+Return adds.
  press(Qt::Key_N, Qt::ControlModifier);
  ASSERT_NE(find("newItemPage"), nullptr) << "Ctrl+N opened no form";
  EXPECT_EQ(focused(), "newItemText");
  type(QStringLiteral("Water the plants"));
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), "reminderSwitchSwitch");
  press(Qt::Key_Space);
  auto* reminder = need<QAbstractButton>("reminderSwitchSwitch");
  ASSERT_NE(reminder, nullptr);
  EXPECT_TRUE(reminder->isChecked());
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), "startTimeField");
  press(Qt::Key_Return);
  ASSERT_NE(openDialog(), nullptr) << "Return on the start time opened no clock";
  EXPECT_EQ(openDialog()->objectName(), QStringLiteral("clockPickerDialog"));
  EXPECT_EQ(focused(), "clockPickerHours");
  type(QStringLiteral("09"));
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), "clockPickerMinutes");
  type(QStringLiteral("30"));
  press(Qt::Key_Return);
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_EQ(focused(), "startTimeField") << "the focus comes back to the row that opened the clock";
  press(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 2; }))
      << testing::PrintToString(dayRows());
  EXPECT_EQ(find("newItemPage"), nullptr) << "the form closes after the add";
  EXPECT_EQ(dayRows(), (Rows{"Water the plants | 09:30", "Stretch | 08:30"}));
  EXPECT_EQ(focused(), "dayTaskListView");

  const std::optional<model::UuidBytes> water = uuidOf("Water the plants");
  ASSERT_TRUE(water.has_value()) << "the task was not stored for today";
  const model::Task added = stored(*water);
  ASSERT_TRUE(added.startTime.has_value());
  EXPECT_EQ(added.startTime->hour(), 9);
  EXPECT_EQ(added.startTime->minute(), 30);
  EXPECT_TRUE(added.style && added.style->reminder.value_or(false));
  ASSERT_TRUE(added.notificationId.has_value()) << "no reminder was stored";
  ASSERT_NE(program().notifications(), nullptr);
  // 09:30 in Shanghai.
  EXPECT_EQ(
      program().notifications()->pendingAt(*added.notificationId),
      std::optional<std::int64_t>(model::DateTime::utc(2026, 6, 9, 1, 30).microsSinceEpoch()));
  letTimePass(30 * 60 * 1000);
  EXPECT_EQ(notificationsShown(), Rows{"Water the plants"});

  // Tick: Home goes to the first task, Space ticks it, and the row stays current.
  press(Qt::Key_Home);
  EXPECT_EQ(currentRow(), "Water the plants");
  press(Qt::Key_Space);
  ASSERT_TRUE(waitFor([&] { return stored(*water).done; })) << "Space stored no tick";
  EXPECT_FALSE(stored(*stretch).done);
  EXPECT_EQ(focused(), "dayTaskListView");
  EXPECT_EQ(currentRow(), "Water the plants");

  // Move: Ctrl+Down puts it after Stretch, on screen and in the stored order.
  press(Qt::Key_Down, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([this] { return dayRows().front() == "Stretch | 08:30"; }))
      << testing::PrintToString(dayRows());
  EXPECT_EQ(dayRows(), (Rows{"Stretch | 08:30", "Water the plants | 09:30"}));
  EXPECT_GT(stored(*water).seq, stored(*stretch).seq);
  EXPECT_EQ(focused(), "dayTaskListView");
  EXPECT_EQ(currentRow(), "Water the plants") << "the moved row stays current";

  // Delete: the row goes, the task is kept as deleted, and the list keeps the keyboard.
  press(Qt::Key_Delete);
  if (QDialog* question = openDialog()) {
    // A question, if one comes, is answered by its destructive button, reached by Tab.
    EXPECT_EQ(focused(), "confirmDialogCancel");
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "confirmDialogConfirm") << question->objectName().toStdString();
    press(Qt::Key_Return);
  }
  ASSERT_TRUE(waitFor([this] { return dayRows() == Rows{"Stretch | 08:30"}; }))
      << testing::PrintToString(dayRows());
  EXPECT_TRUE(stored(*water).deleted);
  EXPECT_FALSE(stored(*stretch).deleted);
  EXPECT_EQ(focused(), "dayTaskListView");
  EXPECT_EQ(currentRow(), "Stretch");

  // Show the deleted task: Shift+Tab to the header's filter button, Space opens the sheet on its
  // keyword, Tab to "Show Deleted", Space checks it, Return confirms.
  ASSERT_TRUE(tabTo("filterButton", true)) << "the focus stopped on " << focused();
  press(Qt::Key_Space);
  ASSERT_NE(find("filterBar"), nullptr) << "Space on the filter button opened no sheet";
  EXPECT_EQ(focused(), "filterKeyword");
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), "filterShowDeleted");
  press(Qt::Key_Space);
  press(Qt::Key_Return);
  EXPECT_EQ(find("filterBar"), nullptr) << "Return on the check row did not confirm";
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 2; }))
      << testing::PrintToString(dayRows());
  EXPECT_EQ(dayRows(), (Rows{"Stretch | 08:30", "Water the plants | 09:30"}));
  EXPECT_EQ(focused(), "filterButton") << "the focus goes back to the button that opened the sheet";
  ASSERT_TRUE(tabTo("dayTaskListView")) << "the focus stopped on " << focused();
  EXPECT_EQ(currentRow(), "Water the plants") << "the list comes back to the row last acted on";

  // Restore: Return opens the task on its text, Shift+Tab reaches Restore, Space asks, and the
  // question's Confirm is one Tab from its Cancel.
  press(Qt::Key_Return);
  ASSERT_EQ(pageName(), "taskDetailPage");
  EXPECT_EQ(focused(), "contentFieldText");
  ASSERT_TRUE(tabTo("editorRestoreButton", true)) << "the focus stopped on " << focused();
  press(Qt::Key_Space);
  ASSERT_NE(openDialog(), nullptr) << "Restore asked nothing";
  EXPECT_EQ(focused(), "confirmDialogCancel");
  press(Qt::Key_Tab);
  EXPECT_EQ(focused(), "confirmDialogConfirm");
  press(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !stored(*water).deleted; })) << "the task is still deleted";
  EXPECT_TRUE(stored(*water).done) << "restoring keeps the tick";
  EXPECT_EQ(pageName(), "myDayPage");
  EXPECT_EQ(focused(), "dayTaskListView");
  EXPECT_EQ(currentRow(), "Water the plants");
  EXPECT_EQ(dayRows(), (Rows{"Stretch | 08:30", "Water the plants | 09:30"}));
  const std::vector<model::Task> live = today();
  EXPECT_EQ(live.size(), 2U) << "both tasks are live again";
}

}  // namespace
}  // namespace qm::test::scenarios
