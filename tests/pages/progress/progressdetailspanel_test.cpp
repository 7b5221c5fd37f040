/*
 * Checks the details panel of the progress account editor: the times it shows and its row leading
 * to the search for related things. The fixture stores one account and opens its editor on top of
 * the list in the router, so that the stack of locations can be checked afterwards. Activating the
 * row puts the account into the shared search query and opens the search. With unsaved edits a
 * dialog comes first, and its scripted answer decides whether the editor stays, discards or saves.
 * Answers must be queued before the row is activated.
 */
#include "pages/progress/progressdetailspanel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/independenttasksdao.h"
#include "data/taskprogressdao.h"
#include "engine/progresseditcontroller.h"
#include "engine/providers.h"
#include "engine/taskdetails.h"
#include "model/progressdebtmodel.h"
#include "model/searchmodel.h"
#include "model/task.h"
#include "pages/common/expandablesection.h"
#include "pages/common/listrow.h"
#include "pages/common/routepaths.h"
#include "pages/progress/progressaccounteditor.h"
#include "pages/search/advancedsearchresults.h"
#include "pages/search/searchpage.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "tests/pages/common/dayfixture.h"

namespace qm::test {
namespace {

using Scripted = pages::ScriptedDialogPresenter::Scripted;

class ProgressDetailsPanelTest : public ::testing::Test {
 protected:
  // The account is in the database before a test body runs, and its id is kept for building
  // locations and queries.
  ProgressDetailsPanelTest() {
    model::ProgressDebtModel value;
    value.name = "Reading";
    value.mode = model::ProgressDebtMode::count;
    account = fixture.database->taskProgressDao().insertSituation(value);
  }

  // The editor of the account, pushed over the list as the route does.
  pages::ProgressAccountEditor* openEditor() {
    // go sets the list as the base and push lays the editor on it. The tests on leaving the editor
    // compare exactly this stack.
    fixture.router.go("/progress");
    fixture.router.push(pages::routes::progressEditLocation(account));
    fixture.context.isRoot = false;
    // The editor gets the account as stored at this moment, and the account must exist because the
    // result is dereferenced. Any editor opened earlier is destroyed by the assignment.
    editor = std::make_unique<pages::ProgressAccountEditor>(
        fixture.context, *fixture.database->taskProgressDao().getSituation(account));
    editor->resize(1150, 750);
    editor->show();
    fixture.settle();
    // The fixture keeps ownership; callers use the pointer while the test runs.
    return editor.get();
  }

  // Lists the whole stack with the base first, so a test can see what lies below the top page.
  std::vector<std::string> locations() const {
    std::vector<std::string> out;
    for (const pages::Router::Entry& entry : fixture.router.entries()) {
      out.push_back(entry.location);
    }
    return out;
  }

  model::SearchModel query() { return fixture.container.read(engine::searchProvider); }

  day::DayPageFixture fixture;
  model::UuidBytes account;
  // Declared last and therefore destroyed first, while the context it was built with still exists.
  std::unique_ptr<pages::ProgressAccountEditor> editor;
};

TEST_F(ProgressDetailsPanelTest, ShowsTheTimesAndNullForATimeTheAccountHasNot) {
  pages::ProgressDetailsPanel* panel = openEditor()->details();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->section()->isExpanded());
  EXPECT_EQ(panel->section()->header()->titleLabel()->text().toStdString(), "More");
  const model::ProgressDebtModel stored =
      *fixture.database->taskProgressDao().getSituation(account);
  ASSERT_TRUE(stored.createdAt);
  EXPECT_EQ(panel->createdRow()->subtitle(),
            QString::fromStdString(engine::standardDateTimeText(*stored.createdAt)));

  // An account as handed in without times.
  model::ProgressDebtModel bare = stored;
  // Clearing both times after the copy leaves the other fields as stored, so the rows can differ
  // only because of the missing times.
  bare.createdAt.reset();
  bare.updatedAt.reset();
  engine::ProgressEditController controller(bare);
  // The callback stands in for the editor's question about unsaved edits: it is handed the next
  // step and runs it at once.
  pages::ProgressDetailsPanel unstamped(fixture.context, controller, [](auto next) { next(); });
  EXPECT_EQ(unstamped.createdRow()->subtitle(), QStringLiteral("null"));
  EXPECT_EQ(unstamped.updatedRow()->subtitle(), QStringLiteral("null"));
}

TEST_F(ProgressDetailsPanelTest, ViewRelatedThingsAddsTheAccountToTheQueryAndFindsTheirTasks) {
  const model::UuidBytes plan = fixture.addDailyPlan("Read");
  // Stores a task that is linked to the plan, the account, both or neither, with an absent link
  // left as nullopt.
  const auto task = [&](const char* content, bool ofPlan, bool ofAccount) {
    model::Task stored;
    stored.content = content;
    stored.date = day::monday();
    stored.planPk = ofPlan ? std::optional<model::UuidBytes>(plan) : std::nullopt;
    stored.link.progressId = ofAccount ? std::optional<model::UuidBytes>(account) : std::nullopt;
    data::IndependentTasksDao(*fixture.database).insertTask(stored);
  };
  // The keyword "read" occurs in all three contents, so it cannot tell them apart. Just the first
  // task has both links, so finding it alone proves that plan and account are combined.
  task("read both", true, true);
  task("read plan", true, false);
  task("read account", false, true);
  // What the plan's "View Related Tasks" and a keyword typed on the search page left.
  model::SearchModel earlier;
  earlier.keyword = "read";
  earlier.planPk = plan;
  fixture.container.notifier(engine::searchProvider).set(earlier);

  openEditor()->details()->relatedRow()->activate();
  fixture.settle();
  // The expected query is the earlier one plus the account: keyword and plan must survive, not be
  // replaced.
  model::SearchModel expected = earlier;
  expected.pgrId = account;
  EXPECT_EQ(query(), expected);
  EXPECT_EQ(locations(), (std::vector<std::string>{
                             "/progress", pages::routes::progressEditLocation(account), "/search"}))
      << "an unchanged editor stays below the search";

  // The page is built after the query was set and must pick it up from the shared provider.
  pages::SearchPage page(fixture.context);
  fixture.settle();
  const pages::DayListModel* rows = page.results()->list()->model();
  ASSERT_EQ(rows->rowCount(), 1);
  EXPECT_EQ(rows->index(0).data().toString().toStdString(), "read both");
}

TEST_F(ProgressDetailsPanelTest, UnsavedEditsAreAskedAboutBeforeTheSearchOpens) {
  pages::ProgressAccountEditor* page = openEditor();
  page->nameField()->setText(QStringLiteral("Reading books"));
  pages::ListRow* related = page->details()->relatedRow();

  // Dismissing the question means staying: neither the query nor the location may change.
  fixture.dialogs.queue(Scripted::dismiss());
  related->activate();
  fixture.settle();
  EXPECT_EQ(fixture.dialogs.last().title, "Save Changes");
  EXPECT_EQ(query(), model::SearchModel{}) << "staying changes nothing";
  EXPECT_EQ(fixture.router.location(), pages::routes::progressEditLocation(account));

  // "false" answers the question with discarding. The name typed is dropped, yet the search still
  // opens.
  fixture.dialogs.queue(Scripted::button("false"));
  related->activate();
  fixture.settle();
  EXPECT_EQ(fixture.database->taskProgressDao().getSituation(account)->name, "Reading")
      << "discarded";
  EXPECT_EQ(query().pgrId, account);
  // Unlike the unchanged editor, a discarded one leaves the stack, so going back from the search
  // leads to the list.
  EXPECT_EQ(locations(), (std::vector<std::string>{"/progress", "/search"}))
      << "the discarded editor closed";
}

TEST_F(ProgressDetailsPanelTest, SavingFirstStoresTheEditsAndThenOpensTheSearch) {
  pages::ProgressAccountEditor* page = openEditor();
  page->nameField()->setText(QStringLiteral("Reading books"));
  // "true" saves. The stored name proves that the edit was written, and the query and location
  // that the search followed.
  fixture.dialogs.queue(Scripted::button("true"));
  page->details()->relatedRow()->activate();
  fixture.settle();
  EXPECT_EQ(fixture.database->taskProgressDao().getSituation(account)->name, "Reading books");
  EXPECT_EQ(query().pgrId, account);
  EXPECT_EQ(fixture.router.location(), "/search");
}

}  // namespace
}  // namespace qm::test
