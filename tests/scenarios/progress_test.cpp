#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <string>
#include <vector>

#include "model/datetime.h"
#include "pages/common/listrow.h"
#include "tests/scenarios/scenariofixture.h"

namespace qm::test::scenarios {
namespace {

using Rows = std::vector<std::string>;

class Progress : public ScenarioFixture {
 protected:
  // The accounts of the progress page: name and balance line.
  Rows accounts() const {
    Rows shown;
    if (const auto* view = find<QListView>("progressAccountView")) {
      for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        shown.push_back(index.data(Qt::DisplayRole).toString().toStdString() + " | " +
                        index.data(Qt::UserRole + 1).toString().toStdString());
      }
    }
    return shown;
  }

  // The accounts as the progress page shows them, opened from the menu; the page left is
  // opened again afterwards.
  Rows shownAccounts() {
    openFromMenu("menuEntry-progress");
    EXPECT_TRUE(waitFor([this] { return !accounts().empty(); }));
    const Rows shown = accounts();
    openFromMenu("menuEntry-myDay");
    return shown;
  }

  // A task of the shown day through the add-task bar, linked to the account when one is named.
  void addTask(const QString& text, const std::string& account = {}) {
    tap("addTaskBar");
    if (!account.empty()) {
      auto* field = find("newItemAccount");
      ASSERT_NE(field, nullptr);
      tap(field);
      chooseListRow(account);
    }
    type(need<QLineEdit>("newItemText"), text);
    click("newItemAdd");
    ASSERT_TRUE(waitFor([this] { return find("newItemPage") == nullptr; }));
  }
};

TEST_F(Progress, TasksLinkedToAnAccountMoveItsBalanceAndLogAndTheNextDayTellsOfYesterday) {
  startProgram();
  openFromMenu("menuEntry-progress");
  EXPECT_EQ(pageTitle(), "Progress Tracking");
  click("progressAddButton");
  type(need("progressNameField"), QStringLiteral("Reading"));
  click("progressModeCount");
  click("newItemAdd");
  ASSERT_TRUE(waitFor([this] { return accounts().size() == 1; }));
  EXPECT_EQ(accounts(), Rows{"Reading | Ahead 0"});

  // Tasks of today, two of them counted on the account: linking one counts it at once.
  openFromMenu("menuEntry-myDay");
  addTask(QStringLiteral("Read a chapter"), "Reading");
  addTask(QStringLiteral("Read the news"), "Reading");
  addTask(QStringLiteral("Tidy the desk"));
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 3; }));
  EXPECT_EQ(dayRows(), (Rows{"Tidy the desk", "Read the news", "Read a chapter"}));
  EXPECT_EQ(shownAccounts(), Rows{"Reading | Ahead 2"});

  // Ticked off with Space it stays counted; deleted with the Delete key it is taken back.
  ASSERT_TRUE(keyOnRow("dayTaskListView", "Read a chapter", Qt::Key_Space));
  ASSERT_TRUE(keyOnRow("dayTaskListView", "Read the news", Qt::Key_Delete));
  ASSERT_TRUE(waitFor([this] { return dayRow("Read the news") < 0; }))
      << testing::PrintToString(dayRows());
  EXPECT_EQ(shownAccounts(), Rows{"Reading | Ahead 1"});

  // The account's editor leads to its change log, which says why.
  openFromMenu("menuEntry-progress");
  ASSERT_TRUE(keyOnRow("progressAccountView", "Reading"));
  ASSERT_TRUE(waitFor([this] { return find("progressRecentChanges") != nullptr; })) << pageName();
  tap("progressRecentChanges");
  ASSERT_TRUE(waitFor([this] { return pageName() == "progressLogsPage"; })) << pageName();
  EXPECT_EQ(pageTitle(), "Change Log");
  Rows log;
  for (auto* row :
       currentPage()->findChildren<pages::ListRow*>(QStringLiteral("progressLogTileRow"))) {
    log.push_back(row->titleLabel()->text().toStdString() + " | " +
                  row->subtitle().value_or(QString()).toStdString());
  }
  EXPECT_EQ(log, (Rows{"Task Deleted: -1 (2026-06-09 09:00:00) | Task Deleted",
                       "Task Linked: +1 (2026-06-09 09:00:00) | Task Linked",
                       "Task Linked: +1 (2026-06-09 09:00:00) | Task Linked"}));

  // The next morning the desk is still untidy: the start says so, once the start-up check has
  // counted yesterday's open tasks.
  stopProgram();
  clock().advanceMicros(24LL * 60 * 60 * 1000 * 1000);
  startProgram();
  ASSERT_TRUE(waitFor([this] { return snackbar().has_value(); }));
  EXPECT_EQ(snackbar(), std::optional<std::string>("You have 1 uncompleted task from yesterday"));
  EXPECT_EQ(need<QAbstractButton>("myDayDayLine")->text(), QStringLiteral("Wednesday, June 10"));
  EXPECT_EQ(shownAccounts(), Rows{"Reading | Ahead 1"});
}

}  // namespace
}  // namespace qm::test::scenarios
