/*
 * Drives the details section of a plan's page over a database, with scripted dialogs, a router and
 * a search provider that the tests can read. The cases store a plan through the fixture, some
 * alter the copy in memory, and panelOf builds the panel that is then tapped, long-pressed or sent
 * menu input. Results are read from outside the panel: the search query, the stored tasks, the
 * dialog records and the route. A counter in the way-out callback tells a tap, which leaves the
 * page, from the presses that ask to create a task. Dialog answers are queued before the input,
 * and settle() runs before the checks.
 */
#include "pages/plans/plandetailspanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStyleHints>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "engine/providers.h"
#include "engine/taskdetails.h"
#include "model/plan.h"
#include "model/searchmodel.h"
#include "model/task.h"
#include "model/taskwrapper.h"
#include "pages/common/expandablesection.h"
#include "pages/common/listrow.h"
#include "tests/pages/common/dayfixture.h"

namespace qm::test {
namespace {

using Scripted = pages::ScriptedDialogPresenter::Scripted;

class PlanDetailsPanelTest : public ::testing::Test {
 protected:
  // Set before a panel exists, because panelOf hands this context to the panel's constructor.
  PlanDetailsPanelTest() { fixture.context.isRoot = false; }

  // Returns the plan as read back from the database, so a test that changes its zone or flag
  // changes this copy and not the stored row. Without `at` the plan has no start time. The insert
  // must have succeeded, as the optional is dereferenced unchecked.
  model::Plan storedPlan(const std::optional<std::string>& at = std::nullopt) {
    const model::UuidBytes uuid = fixture.addDailyPlan("Water the plants", at);
    return *data::PlanInfosDao(*fixture.database).getPlanByUuid(uuid);
  }

  // The panel as the plan editor places it, with a way out that counts its uses and leaves at
  // once, as an editor without unsaved changes does (or stays, as after Escape).
  std::unique_ptr<pages::PlanDetailsPanel> panelOf(const model::Plan& plan) {
    // The callback refers to this test object; the panels are locals of the test bodies, so they
    // are gone before it is.
    auto panel = std::make_unique<pages::PlanDetailsPanel>(fixture.context, plan,
                                                           [this](std::function<void()> next) {
                                                             // Counted before the decision, so a refused way out
                                                             // counts as well: with leaving false, one tap gives
                                                             // leaves == 1 and next does not run.
                                                             ++leaves;
                                                             if (leaving) {
                                                               next();
                                                             }
                                                           });
    // Expanded, sized and shown before settle(), since the tests aim their input at the middle of
    // a row's rect.
    panel->section()->setExpanded(true);
    panel->resize(600, 400);
    panel->show();
    fixture.settle();
    return panel;
  }

  // Every stored task, deleted ones too.
  std::vector<model::Task> storedTasks() {
    data::IndependentTasksDao tasks(*fixture.database);
    model::SearchModel everything;
    everything.includeDeleted = true;
    std::vector<model::Task> out;
    for (const model::TaskWrapper& item : tasks.searchTasks(std::nullopt, everything)) {
      out.push_back(*tasks.getTaskByUuid(item.uuid()));
    }
    return out;
  }

  // Holds the left button for the platform's press-and-hold interval plus 50 ms. The delay belongs
  // to the release: QTest waits that long with events running and then lets go, so a hold timer
  // can fire while the button is still down.
  void longPress(QWidget* row) {
    const QPoint at = row->rect().center();
    QTest::mousePress(row, Qt::LeftButton, {}, at);
    QTest::mouseRelease(row, Qt::LeftButton, {}, at,
                        QGuiApplication::styleHints()->mousePressAndHoldInterval() + 50);
    fixture.settle();
  }

  model::SearchModel query() { return fixture.container.read(engine::searchProvider); }

  day::DayPageFixture fixture;
  int leaves = 0;
  bool leaving = true;
};

// One state of the plan's flag and the subtitle it gives. An empty `shown` means that the row
// itself is absent, not that its text is empty.
struct ActiveCase {
  const char* name;
  std::optional<bool> active;
  std::optional<QString> shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ActiveCase& c, std::ostream* out) {
  *out << c.name;
}

// Adds the bare parameter interface, because TestWithParam would bring in a second ::testing::Test
// base beside the one of the panel fixture.
class PlanDetailsActiveTest : public PlanDetailsPanelTest,
                              public ::testing::WithParamInterface<ActiveCase> {};

TEST_P(PlanDetailsActiveTest, TheActiveRowShowsOnlyForAPlanWithTheFlag) {
  model::Plan plan = storedPlan();
  plan.model.active = GetParam().active;
  auto panel = panelOf(plan);
  // Returns here so that the checks below do not go through a null row.
  if (!GetParam().shown) {
    EXPECT_EQ(panel->activeRow(), nullptr);
    return;
  }
  ASSERT_NE(panel->activeRow(), nullptr);
  EXPECT_EQ(panel->activeRow()->titleLabel()->text(), QStringLiteral("Active"));
  EXPECT_EQ(panel->activeRow()->subtitle(), GetParam().shown);
}

// A missing flag and a false one are different states: the first has no row, the second has a row
// that reads "false".
INSTANTIATE_TEST_SUITE_P(Cases, PlanDetailsActiveTest,
                         ::testing::Values(ActiveCase{"NoFlag", std::nullopt, std::nullopt},
                                           ActiveCase{"Active", true, QStringLiteral("true")},
                                           ActiveCase{"NotActive", false, QStringLiteral("false")}),
                         [](const ::testing::TestParamInfo<ActiveCase>& testCase) {
                           return std::string(testCase.param.name);
                         });

TEST_F(PlanDetailsPanelTest, ThePlansTimesShowInTheShortFormAndNullWhenNeverUpdated) {
  model::Plan plan = storedPlan();
  // A plan without an update time shows the word null, not an empty subtitle.
  plan.updatedAt.reset();
  auto panel = panelOf(plan);
  EXPECT_EQ(panel->section()->header()->titleLabel()->text(), QStringLiteral("More"));
  EXPECT_EQ(panel->updatedRow()->subtitle(), QStringLiteral("null"));
  EXPECT_EQ(panel->createdRow()->subtitle(),
            QString::fromStdString(engine::formatDateTime(plan.createdAt)));

  // The seconds are cut, not rounded: 09:05:30 shows as 09:05.
  plan.updatedAt = model::DateTime::local(2026, 12, 14, 9, 5, 30);
  EXPECT_EQ(panelOf(plan)->updatedRow()->subtitle(), QStringLiteral("2026-12-14 09:05"));
}

TEST_F(PlanDetailsPanelTest, ATapKeepsTheTypedKeywordAddsThePlanAndOpensTheSearch) {
  const model::Plan plan = storedPlan();
  model::SearchModel earlier;
  earlier.keyword = "water";
  earlier.includeDeleted = true;
  // A search the user had set up earlier. Its keyword and deleted flag are there to be lost if the
  // tap were to start from a fresh model.
  fixture.container.notifier(engine::searchProvider).set(earlier);
  auto panel = panelOf(plan);

  // The editor kept its page: nothing happens.
  leaving = false;
  QTest::mouseClick(panel->relatedRow(), Qt::LeftButton);
  fixture.settle();
  // The panel asked to leave, but next was dropped. Since query and route are unchanged, both
  // steps must happen inside next.
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(query(), earlier);
  EXPECT_EQ(fixture.router.location(), "/");

  leaving = true;
  QTest::mouseClick(panel->relatedRow(), Qt::LeftButton);
  fixture.settle();
  model::SearchModel expected = earlier;
  // The plan's uuid is the one difference from the earlier search.
  expected.planPk = plan.uuid;
  EXPECT_EQ(query(), expected);
  EXPECT_EQ(fixture.router.location(), "/search");
  EXPECT_TRUE(fixture.dialogs.records().empty()) << "a tap asks nothing";
  EXPECT_TRUE(storedTasks().empty());
}

TEST_F(PlanDetailsPanelTest, ALongPressAsksAndCreatesTodaysTaskAtTheClockTimeInThePlansZone) {
  model::Plan plan = storedPlan("08:30");
  // The zone is changed on the panel's copy alone; the stored row is not updated.
  plan.timezone = "Asia/Tokyo";
  auto panel = panelOf(plan);

  fixture.dialogs.queue(Scripted::button("false"));
  longPress(panel->relatedRow());
  ASSERT_EQ(fixture.dialogs.records().size(), 1u);
  EXPECT_EQ(fixture.dialogs.last().title, "Create Task for Today");
  EXPECT_EQ(fixture.dialogs.last().message, "Create a task for today based on this plan?");
  EXPECT_TRUE(storedTasks().empty()) << "cancelled";
  EXPECT_EQ(leaves, 0) << "the long press is not a tap as well";

  fixture.dialogs.queue(Scripted::button("true"));
  longPress(panel->relatedRow());
  const std::vector<model::Task> tasks = storedTasks();
  ASSERT_EQ(tasks.size(), 1u);
  const model::Task& task = tasks.front();
  EXPECT_EQ(task.content, "Water the plants");
  EXPECT_EQ(task.planPk, plan.uuid);
  // For the instant checked below, 08:30 in Tokyo (UTC+9) is 23:30 UTC on Sunday 13 December, so a
  // time taken in another offset would not match.
  EXPECT_EQ(task.timezone, "Asia/Tokyo");
  // Monday 14 December 2026 (the fixture's today), 08:30 in Tokyo.
  EXPECT_EQ(task.scheduledTs,
            model::DateTime::zoned("Asia/Tokyo", 2026, 12, 14, 8, 30).millisSinceEpoch());
  // One entry is the page the router began with, the other the new task's page.
  EXPECT_EQ(fixture.router.entries().size(), 2u) << "the new task's page opened";
  EXPECT_TRUE(fixture.router.entries().back().page);
  EXPECT_EQ(leaves, 0);
}

TEST_F(PlanDetailsPanelTest, TheMenuKeysAndARightClickAskTooAndNoAtTextMakesAnUntimedTask) {
  auto panel = panelOf(storedPlan());
  fixture.dialogs.queue(Scripted::dismiss());
  QTest::keyClick(panel->relatedRow(), Qt::Key_F10, Qt::ShiftModifier);
  fixture.settle();
  fixture.dialogs.queue(Scripted::dismiss());
  QTest::keyClick(panel->relatedRow(), Qt::Key_Menu);
  fixture.settle();
  EXPECT_EQ(fixture.dialogs.records().size(), 2u);
  EXPECT_TRUE(storedTasks().empty()) << "dismissed";

  // One press of the Menu key as the X11 window delivers it, a context-menu event and then the
  // key itself, asks once; so does the other order. A later press asks again.
  for (const bool menuEventFirst : {true, false}) {
    fixture.dialogs.queue(Scripted::dismiss());
    // sendEvent delivers at once, so both events of a press arrive before settle() runs. Two
    // passes with one question each take the record count from 2 to 4.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(1, 1),
                            panel->relatedRow()->mapToGlobal(QPoint(1, 1)));
    QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    if (menuEventFirst) {
      QApplication::sendEvent(panel->relatedRow(), &byKey);
      QApplication::sendEvent(panel->relatedRow(), &menuKey);
    } else {
      QApplication::sendEvent(panel->relatedRow(), &menuKey);
      QApplication::sendEvent(panel->relatedRow(), &byKey);
    }
    fixture.settle();
  }
  EXPECT_EQ(fixture.dialogs.records().size(), 4u);

  fixture.dialogs.queue(Scripted::button("true"));
  // What the window makes of a right click.
  const QPoint point = panel->relatedRow()->rect().center();
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, point,
                               panel->relatedRow()->mapToGlobal(point));
  QApplication::sendEvent(panel->relatedRow(), &rightClick);
  fixture.settle();
  EXPECT_EQ(fixture.dialogs.records().size(), 5u);
  const std::vector<model::Task> tasks = storedTasks();
  ASSERT_EQ(tasks.size(), 1u);
  // The plan was stored without a start time, so the task has none either.
  EXPECT_FALSE(tasks.front().startTime);
  EXPECT_EQ(leaves, 0);
}

TEST_F(PlanDetailsPanelTest, AFailedCreationSaysSoAndOpensNothing) {
  auto panel = panelOf(storedPlan("08:30"));
  // With its table renamed, the insert fails in the database while the panel and the dialog work
  // as usual.
  fixture.database->execute("ALTER TABLE independent_tasks RENAME TO moved_tasks");
  fixture.dialogs.queue(Scripted::button("true"));
  panel->createTodayTask();
  fixture.settle();
  ASSERT_EQ(fixture.snackbars.shown.size(), 1u);
  // rfind from position 0 tests the prefix alone; the rest of the message comes from the failure
  // and is not fixed here.
  EXPECT_EQ(fixture.snackbars.shown[0].rfind("Error: ", 0), 0u) << fixture.snackbars.shown[0];
  EXPECT_EQ(fixture.router.entries().size(), 1u);
}

}  // namespace
}  // namespace qm::test
