/*
 * Runs the program through its search page: finding tasks by keyword and by tag, and finding a
 * deleted task and restoring it. Each test first calls startWithTasks, which writes two daily
 * plans into the profile's data file before the program starts and then types a third task by
 * hand. After that, searchFor confirms a keyword and results waits for the answer, so that rows
 * are compared only once the search has finished.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/planinfosdao.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "tests/scenarios/scenariofixture.h"

namespace qm::test::scenarios {
namespace {

using Rows = std::vector<std::string>;

class Search : public ScenarioFixture {
 protected:
  // Today's tasks: two from tagged plans, one typed in the add-task bar.
  void startWithTasks() {
    writeDataFile(profile, [](data::AppDatabase& file) {
      data::PlanInfosDao plans(file);
      std::int64_t seq = 0;
      for (const char* definition : {
               R"({"desc":"Water the roses","trigger":[{"pattern":"DateRP","every":"day"}],)"
               R"("tag":["garden"],"off":false,"comment":""})",
               R"({"desc":"Mow the lawn","trigger":[{"pattern":"DateRP","every":"day"}],)"
               R"("tag":["garden","weekend"],"off":false,"comment":""})",
           }) {
        model::Plan plan =
            model::Plan::create(model::PlanModel::fromJson(model::Json::parse(definition)));
        // The step is added first and then assigned, so the roses get 1000 and the lawn 2000.
        plan.seq = seq += 1000;
        plans.insertPlan(plan);
      }
    });
    startProgram();
    tap("addTaskBar");
    type(need<QLineEdit>("newItemText"), QStringLiteral("Water the office plant"));
    press(Qt::Key_Return);
    // Two plans give one task each for today and the typed one makes three.
    ASSERT_TRUE(waitFor([this] { return dayRows().size() == 3; }))
        << testing::PrintToString(dayRows());
  }

  // The search page from the menu, its keyword typed and confirmed with Return.
  void searchFor(const QString& keyword) {
    if (pageName() != "searchPage") {
      openFromMenu("menuEntry-search");
    }
    ASSERT_EQ(pageName(), "searchPage");
    auto* field = need<QLineEdit>("filterKeyword");
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::TabFocusReason);
    // Select all and Backspace remove the keyword of an earlier search, which the new one would
    // otherwise be added to. An empty keyword leaves the field empty.
    field->selectAll();
    key(field, Qt::Key_Backspace);
    type(field, keyword);
    key(field, Qt::Key_Return);
  }

  // The result rows, once the search has answered.
  Rows results() {
    // EXPECT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(waitFor([this] { return find("searchResultsLoading") == nullptr; }));
    return dayRows();
  }
};

TEST_F(Search, FindsTasksByKeywordAndByTag) {
  startWithTasks();
  // The keyword is in lower case and both tasks begin with a capital, so the match has to ignore
  // case.
  searchFor(QStringLiteral("water"));
  // The newest first.
  EXPECT_EQ(results(), (Rows{"Water the office plant", "Water the roses"}));

  // The tag chooser, opened, offers the tags of the stored tasks; one chosen finds its task.
  searchFor(QString());
  tap("moreSectionHeader");
  QPushButton* weekend = nullptr;
  for (QPushButton* chip :
       currentPage()->findChildren<QPushButton*>(QStringLiteral("moreTagChip"))) {
    // The chips share one object name, so the accessible name tells them apart.
    if (chip->isVisible() && chip->accessibleName() == QStringLiteral("weekend")) {
      weekend = chip;
    }
  }
  ASSERT_NE(weekend, nullptr) << "no chip for the tag";
  click(weekend);
  click("filterConfirm");
  // Only the lawn's plan has "weekend"; "garden" would find two tasks.
  EXPECT_EQ(results(), Rows{"Mow the lawn"});
}

TEST_F(Search, TheTrashHoldsADeletedTaskUntilItIsRestored) {
  startWithTasks();
  ASSERT_TRUE(keyOnRow("dayTaskListView", "Water the office plant", Qt::Key_Delete));
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 2; }));

  searchFor(QStringLiteral("office"));
  // A deleted task stays out of the results until filterShowDeleted is on.
  EXPECT_EQ(results(), Rows{});
  tap("filterShowDeleted");
  click("filterConfirm");
  ASSERT_EQ(results(), Rows{"Water the office plant"});

  // Its page offers Restore and Del Forever in place of Delete and Copy.
  ASSERT_TRUE(keyOnRow("dayTaskListView", "Water the office plant"));
  ASSERT_TRUE(waitFor([this] { return find("editorRestoreButton") != nullptr; })) << pageName();
  EXPECT_NE(find("editorDeleteForeverButton"), nullptr);
  EXPECT_EQ(find("editorDeleteButton"), nullptr);
  // Restore asks first, then the page closes.
  click("editorRestoreButton");
  ASSERT_NE(openDialog(), nullptr);
  EXPECT_EQ(openDialog()->objectName(), QStringLiteral("confirmDialog"));
  answerDialog("confirmDialogConfirm");
  ASSERT_TRUE(waitFor([this] { return pageName() == "searchPage"; })) << pageName();
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(pageName(), "myDayPage");
  // The restored task brings My Day from two rows back to three.
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 3; }))
      << testing::PrintToString(dayRows());
  EXPECT_GE(dayRow("Water the office plant"), 0);
}

}  // namespace
}  // namespace qm::test::scenarios
