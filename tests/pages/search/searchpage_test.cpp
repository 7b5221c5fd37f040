/*
 * Runs the real search page against a database and router held by a fixture, and checks what a
 * user would see and reach by mouse or keyboard. A typical test writes tasks straight into the
 * database, puts a query into the search provider, opens the page and reads back its rows, labels,
 * header and focus. The provider is the link between them: the page takes its query from there,
 * and Confirm and Clear write back to it. Work started by a query or a click is finished by
 * settling the fixture, so expectations on results have to come after that call. Two parameterized
 * suites cover paging and the keys that load a further page.
 */
#include "pages/search/searchpage.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/main/approutes.h"
#include "data/independenttasksdao.h"
#include "engine/providers.h"
#include "model/searchmodel.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "pages/common/filterbanner.h"
#include "pages/common/filterbar.h"
#include "pages/common/routepaths.h"
#include "pages/common/routetable.h"
#include "pages/search/advancedsearchresults.h"
#include "pages/search/collapsingheaderdelegate.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "tests/pages/common/dayfixture.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using Shown = pages::AdvancedSearchResults::Shown;

// Leaves the other fields at their defaults, so comparing a query with this one also shows that no
// plan, account, tag or flag is left in it.
model::SearchModel keyword(const std::string& text) {
  model::SearchModel query;
  query.keyword = text;
  return query;
}

// The base for the tests here. GoogleTest constructs a new object for each test, so stored tasks,
// provider state and router entries do not carry over.
class SearchPageTest : public ::testing::Test {
 protected:
  // Set before a page exists, because openPage() hands this context to the page's constructor.
  SearchPageTest() { fixture.context.isRoot = false; }

  // An aggregate for designated initializers, so a test names just the fields it is about. C++
  // requires them in declaration order: content, daysBack, taken, deleted.
  struct Stored {
    std::string content;
    // Days before Monday: the larger, the older, the later in the results.
    int daysBack = 0;
    // Empty means the task is stored with no style set at all, not with a time of zero.
    std::optional<model::Duration> taken{};
    bool deleted = false;
  };
  // Writes through the DAO and does not settle, so a test that needs an open page to pick the task
  // up has to trigger a search itself. Every task starts at the same hour, which leaves the date
  // to decide the order: daysBack 0 is the Monday, 3 the Friday before it. Give tasks different
  // daysBack values when a test compares titles in order.
  model::UuidBytes store(const Stored& fields) {
    model::Task task;
    task.content = fields.content;
    task.date = day::monday().plusDays(-fields.daysBack);
    task.startTime = day::clockTime(9);
    task.deleted = fields.deleted;
    task.createdAt = model::DateTime::nowUtc();
    if (fields.taken) {
      model::StyleModel style;
      style.timeTaken = fields.taken;
      task.style = style;
    }
    return data::IndependentTasksDao(*fixture.database).insertTask(task);
  }

  // Works before the page is opened, as its starting query, and while it is open, as a new search.
  // Without the settle a following check could see the previous results.
  void search(const model::SearchModel& query) {
    fixture.container.notifier(engine::searchProvider).set(query);
    fixture.settle();
  }

  // The fixed size matters to the scrolling tests: their rows have to be taller than the window
  // for the scroll bar to have a range. The caller owns the page, and as a local of the test body
  // it is destroyed before the fixture whose context it was given.
  std::unique_ptr<pages::SearchPage> openPage() {
    auto page = std::make_unique<pages::SearchPage>(fixture.context);
    page->resize(1150, 750);
    page->show();
    fixture.settle();
    return page;
  }

  // Reads the display text from the model rather than from the screen, so rows scrolled out of
  // view count too. Comparing the whole vector checks number, content and order at once.
  static std::vector<std::string> titles(const pages::SearchPage& page) {
    std::vector<std::string> out;
    const pages::DayListModel* model = page.results()->list()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      out.push_back(model->index(row).data().toString().toStdString());
    }
    return out;
  }

  // isVisibleTo() asks whether the button is hidden explicitly, not whether it is scrolled into
  // view, so this is true for a button far below the visible rows.
  static bool offersMore(const pages::SearchPage& page) {
    return page.results()->loadMoreButton()->isVisibleTo(&page);
  }
  static bool saysNoMore(const pages::SearchPage& page) {
    return page.results()->noMoreLabel()->isVisibleTo(&page);
  }

  // Reads the provider's state, not the page's copy or the draft in the filter bar, which is how
  // tests tell an edited query from an applied one.
  model::SearchModel query() { return fixture.container.read(engine::searchProvider); }

  day::DayPageFixture fixture;
};

// The counts are running totals, not page sizes, and the length of the vector sets how many pages
// are loaded. The last entry is the one at which the list must say that it has ended.
struct PagingCase {
  const char* name;
  int matches;
  // The rows shown after opening and after each "Load more".
  std::vector<int> rowsAfterEachPage;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PagingCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const PagingCase& c, std::ostream* out) {
  *out << c.name;
}

class SearchPagingTest : public SearchPageTest, public ::testing::WithParamInterface<PagingCase> {};

// Each match is one day older than the one before, so "report 0" is expected first and the
// expected titles can be built by counting up.
TEST_P(SearchPagingTest, LoadMoreAppendsPagesOfTwentyNewestFirstUntilAShortPage) {
  const PagingCase& c = GetParam();
  for (int i = 0; i < c.matches; ++i) {
    store({.content = "report " + std::to_string(i), .daysBack = i});
  }
  // Its date falls among the matches, so a search that ignored the keyword would show it on the
  // first page.
  store({.content = "unrelated", .daysBack = 1});
  search(keyword("report"));
  auto page = openPage();
  // Watches the signals and indexes of the model while pages are appended and aborts on a broken
  // model contract. It has to be attached before the first "Load more", and being declared after
  // the page it is destroyed before the model.
  QAbstractItemModelTester tester(page->results()->list()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);

  for (std::size_t step = 0; step < c.rowsAfterEachPage.size(); ++step) {
    const int rows = c.rowsAfterEachPage[step];
    SCOPED_TRACE("page " + std::to_string(step + 1));
    ASSERT_EQ(page->results()->shown(), Shown::items);
    std::vector<std::string> expected;
    for (int i = 0; i < rows; ++i) {
      expected.push_back("report " + std::to_string(i));
    }
    EXPECT_EQ(titles(*page), expected);
    // With {20, 40, 45} this is false for steps 0 and 1 and true for step 2, so the button is
    // clicked twice and three states are checked. Exactly one of the button and the end label is
    // expected at each step.
    const bool last = step + 1 == c.rowsAfterEachPage.size();
    EXPECT_EQ(offersMore(*page), !last);
    EXPECT_EQ(saysNoMore(*page), last);
    if (!last) {
      QTest::mouseClick(page->results()->loadMoreButton(), Qt::LeftButton);
      fixture.settle();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchPagingTest,
    ::testing::Values(PagingCase{"FortyFiveMatches", 45, {20, 40, 45}},
                      // A full page may have a next one: the empty fetch after it ends the list.
                      PagingCase{"ExactlyTwentyMatches", 20, {20, 20}},
                      PagingCase{"AFewMatches", 3, {3}}),
    [](const ::testing::TestParamInfo<PagingCase>& testCase) {
      // The name becomes part of the test's name, so it must be unique within the suite and free
      // of spaces and punctuation.
      return std::string(testCase.param.name);
    });

TEST_F(SearchPageTest, TheDefaultQuerySearchesNothingAndOnlyShowDeletedListsEveryTask) {
  store({.content = "kept"});
  store({.content = "trashed", .daysBack = 1, .deleted = true});
  // Opened without a call to search(), so the provider still holds its default query.
  auto page = openPage();
  EXPECT_EQ(page->results()->shown(), Shown::nothing);
  EXPECT_FALSE(page->results()->messageLabel()->isVisibleTo(page.get())) << "not No results";
  EXPECT_TRUE(page->header()->filterBar()->isVisibleTo(page.get()));
  // Focus is given to the page, not to the field: the page has to pass it on to the keyword field.
  page->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), page->header()->filterBar()->keywordField())
      << "ready for a keyword";

  // The flag alone, with no keyword, is enough to make the query search. It adds deleted tasks to
  // the others instead of listing them alone, hence both titles below.
  model::SearchModel deleted;
  deleted.includeDeleted = true;
  search(deleted);
  ASSERT_EQ(page->results()->shown(), Shown::items);
  EXPECT_EQ(titles(*page), (std::vector<std::string>{"kept", "trashed"}));
  // Row 1 is the trashed task because it is a day older than the kept one.
  EXPECT_TRUE(
      page->results()->list()->model()->index(1).data(pages::DayListModel::DeletedRole).toBool());

  // A search that finds nothing is a different state from a query that searches nothing, and it is
  // the one with a message.
  search(keyword("holiday"));
  EXPECT_EQ(page->results()->shown(), Shown::noResults);
  EXPECT_EQ(page->results()->messageLabel()->text().toStdString(), "No results");
}

// The expected total is 30m + 1h15m = 1h45m. The third report has no time taken and must neither
// add to the sum nor hide the line, while the note, found alone, leaves nothing to add up.
TEST_F(SearchPageTest, TheTotalLineAddsTheTimeTakenAndIsLeftOutWithoutAny) {
  store({.content = "report a", .taken = 30min});
  store({.content = "report b", .daysBack = 1, .taken = 1h + 15min});
  store({.content = "report c", .daysBack = 2});
  store({.content = "note", .daysBack = 3});
  search(keyword("report"));
  auto page = openPage();
  ASSERT_EQ(page->results()->shown(), Shown::items);
  ASSERT_TRUE(page->results()->totalLabel()->isVisibleTo(page.get()));
  EXPECT_EQ(page->results()->totalLabel()->text().toStdString(), "Total Time 1h45m");

  search(keyword("note"));
  ASSERT_EQ(page->results()->shown(), Shown::items);
  EXPECT_FALSE(page->results()->totalLabel()->isVisibleTo(page.get()));
}

TEST_F(SearchPageTest, ResultRowsHaveNoDoneToggleAndEnterOpensTheTask) {
  const model::UuidBytes first = store({.content = "report a"});
  for (int i = 1; i < 12; ++i) {
    store({.content = "report " + std::to_string(i), .daysBack = i});
  }
  search(keyword("report"));
  auto page = openPage();
  pages::DayTaskList* list = page->results()->list();
  EXPECT_EQ(list->model()->rowAt(0).state.leading, engine::RowLeading::none);
  EXPECT_TRUE(list->model()->rowAt(0).state.swipe.empty());
  EXPECT_FALSE(list->model()->rowAt(0).state.menu.empty()) << "the row menu stays";

  // The keyboard walks down the rows; the page scrolls the current one into view.
  QAbstractItemView* view = list->view();
  view->setFocus();
  // Row 11 is the last of the twelve, the one furthest below the top.
  view->setCurrentIndex(list->model()->index(11));
  fixture.settle();
  QScrollBar* bar = page->scrollArea()->verticalScrollBar();
  EXPECT_GT(bar->value(), 0);
  const QRect row = view->visualRect(list->model()->index(11));
  // The rectangle is in the coordinates of the list's own viewport, but it is the page's scroll
  // area that moves. Mapping the point up to that viewport tells where the row really appears.
  const int bottom = view->viewport()->mapTo(page->scrollArea()->viewport(), row.bottomLeft()).y();
  EXPECT_LE(bottom, page->scrollArea()->viewport()->height());

  // Back to the first row: it shows below the header, which collapsed instead of covering it.
  view->setCurrentIndex(list->model()->index(0));
  fixture.settle();
  const int top = view->viewport()
                      ->mapTo(page->scrollArea()->viewport(),
                              view->visualRect(list->model()->index(0)).topLeft())
                      .y();
  // The header lies over the top of the scroll area, so a row at y = 0 would be inside the
  // viewport and still covered. It has to start at or below the header's lower edge.
  EXPECT_GE(top, page->header()->height());

  // Compared with the count afterwards, so the check does not depend on how many entries the
  // router starts with.
  const std::size_t before = fixture.router.entries().size();
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(fixture.router.entries().size(), before + 1) << "the task page opened";
  EXPECT_TRUE(fixture.router.entries().back().page);
  (void)first;
}

// The number in each pair is a row, not the number in a title. Removing row 1 of 0, 1, 2, 3 leaves
// "report 2" in its place; the rows are then 0, 2, 3, so row 2 is "report 3", the last one, and
// the current row has to move up.
TEST_F(SearchPageTest, AResultDeletedFromItsMenuHandsTheKeyboardToTheNextRowOrThePrevious) {
  for (int i = 0; i < 4; ++i) {
    store({.content = "report " + std::to_string(i), .daysBack = i});
  }
  search(keyword("report"));
  auto page = openPage();
  pages::DayTaskList* list = page->results()->list();
  QAbstractItemView* view = list->view();
  // "report 1" in the middle goes to "report 2"; then "report 3" at the end goes to "report 2".
  for (const auto& [deleted, current] : {std::pair{1, "report 2"}, std::pair{2, "report 2"}}) {
    SCOPED_TRACE(deleted);
    // The offscreen platform leaves no window active once a menu has closed.
    page->activateWindow();
    // Keyboard focus takes effect only in an active window, so the focus and the keys below have
    // to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(list->model()->index(deleted));
    const std::size_t rows = titles(*page).size();
    // The next lines run while the menu is open, so the menu has to be shown without blocking in
    // an event loop of its own.
    QTest::keyClick(view, Qt::Key_Menu);
    QMenu* menu = list->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->activeAction(), nullptr) << "the first entry is current";
    // Walks to the entry by its text, so the test does not depend on where Delete stands in the
    // menu.
    while (menu->activeAction()->text() != QStringLiteral("Delete")) {
      QAction* before = menu->activeAction();
      QTest::keyClick(menu, Qt::Key_Down);
      ASSERT_NE(menu->activeAction(), before) << "the menu has no Delete";
    }
    QTest::keyClick(menu, Qt::Key_Return);
    fixture.settle();
    ASSERT_EQ(titles(*page).size(), rows - 1);
    EXPECT_EQ(view->currentIndex().data().toString().toStdString(), current);
    // Asks the page's window for its focus widget, which is kept even while the window is
    // inactive. QApplication::focusWidget() could be null here once the menu has closed.
    EXPECT_EQ(page->focusWidget(), view) << "the rows keep the keyboard";
  }
}

TEST_F(SearchPageTest, ConfirmSearchesTheEditedQueryAndClearResetsItOnThePage) {
  store({.content = "report live"});
  store({.content = "report trashed", .daysBack = 1, .deleted = true});
  model::SearchModel start;
  // Random ids belong to no stored task, so this part compares queries and not rows.
  start.pgrId = model::UuidBytes::random();
  start.planPk = model::UuidBytes::random();
  fixture.container.notifier(engine::searchProvider).set(start);
  auto page = openPage();
  pages::FilterBar* bar = page->header()->filterBar();
  bar->keywordField()->setText(QStringLiteral("report"));
  bar->toggleShowDeleted();
  // Typing and toggling change only the draft in the bar; the provider must still hold the
  // starting query.
  EXPECT_EQ(query(), start) << "nothing is applied before Confirm";
  QTest::mouseClick(child<QPushButton>(bar, "filterConfirm"), Qt::LeftButton);
  fixture.settle();
  // Built from the starting query, so the comparison fails if Confirm drops the fields that the
  // bar has no control for.
  model::SearchModel confirmed = start;
  confirmed.keyword = "report";
  confirmed.includeDeleted = true;
  EXPECT_EQ(query(), confirmed) << "the plan and account of the query are kept";
  EXPECT_EQ(page->results()->query(), confirmed);
  // The header shows a bar made for the new query.
  pages::FilterBar* rebuilt = page->header()->filterBar();
  EXPECT_EQ(rebuilt->keywordField()->text().toStdString(), "report");
  EXPECT_TRUE(rebuilt->draft().includeDeleted);

  // Without plan and account both tasks are found; Enter in the field confirms too.
  fixture.container.notifier(engine::searchProvider).set(keyword("report"));
  fixture.settle();
  // Each applied query replaces the filter bar, so the pointer has to be fetched again after every
  // search. Using an earlier one would reach a widget that the header no longer shows.
  rebuilt = page->header()->filterBar();
  rebuilt->toggleShowDeleted();
  QTest::keyClick(rebuilt->keywordField(), Qt::Key_Return);
  fixture.settle();
  EXPECT_EQ(titles(*page), (std::vector<std::string>{"report live", "report trashed"}));

  QTest::mouseClick(child<QPushButton>(page->header()->filterBar(), "filterClear"), Qt::LeftButton);
  fixture.settle();
  // Clear must reset three places together: the provider, the results and the draft in the new
  // bar.
  EXPECT_EQ(query(), model::SearchModel{});
  EXPECT_EQ(page->results()->shown(), Shown::nothing);
  EXPECT_TRUE(page->header()->filterBar()->keywordField()->text().isEmpty());
  EXPECT_FALSE(page->header()->filterBar()->draft().includeDeleted);
  EXPECT_EQ(fixture.router.entries().size(), 1u) << "the page stays";
}

TEST_F(SearchPageTest, ConfirmWithTheSameQuerySearchesAgainFromTheFirstPage) {
  // Days start at 1 so that day 0 stays free: the task stored later is then the newest and must
  // come first.
  for (int i = 0; i < 25; ++i) {
    store({.content = "report " + std::to_string(i), .daysBack = i + 1});
  }
  search(keyword("report"));
  auto page = openPage();
  page->results()->loadMore();
  fixture.settle();
  ASSERT_EQ(titles(*page).size(), 25u);

  // Stored behind the page's back, as another window or an import would.
  store({.content = "report new"});
  pages::FilterBar* bar = page->header()->filterBar();
  QTest::mouseClick(child<QPushButton>(bar, "filterConfirm"), Qt::LeftButton);
  fixture.settle();
  // The query is equal before and after Confirm, so a search that ran only on a changed value
  // would miss the new task. Now 26 tasks match, and the first page shows 20 of them with more on
  // offer.
  EXPECT_EQ(query(), keyword("report"));
  const std::vector<std::string> shown = titles(*page);
  ASSERT_EQ(shown.size(), 20u) << "paging starts again";
  EXPECT_EQ(shown.front(), "report new");
  EXPECT_TRUE(offersMore(*page));
}

TEST_F(SearchPageTest, ATaskDeletedFromTheResultsLeavesThemAndTheLoadedPagesStay) {
  for (int i = 0; i < 25; ++i) {
    store({.content = "report " + std::to_string(i), .daysBack = i});
  }
  search(keyword("report"));
  auto page = openPage();
  page->results()->loadMore();
  fixture.settle();
  pages::DayTaskList* list = page->results()->list();
  // Row 21 lies beyond the first page of twenty, so a reload of that page alone would lose its
  // neighbours and fail the comparison. Looking the item up by its id and getting 21 back also
  // shows that the model gives each task one row, with none in between.
  const int row = list->model()->rowOfItem(list->model()->rowAt(21).item->uuid());
  ASSERT_EQ(row, 21);
  list->runAction(row, engine::RowAction::remove);
  fixture.settle();
  std::vector<std::string> expected;
  for (int i = 0; i < 25; ++i) {
    if (i != 21) {
      expected.push_back("report " + std::to_string(i));
    }
  }
  EXPECT_EQ(titles(*page), expected);
  EXPECT_TRUE(saysNoMore(*page));

  // Copied from the results: the copy joins them.
  list->runAction(0, engine::RowAction::copy);
  fixture.settle();
  EXPECT_EQ(titles(*page).size(), 25u);
}

TEST_F(SearchPageTest, ASearchOfAPlanOrAnAccountNamesThemAboveTheFilterBar) {
  model::SearchModel ofPlan;
  // No stored task is needed: the label is made from the query, whether or not anything is found.
  ofPlan.planPk = model::UuidBytes::random();
  search(ofPlan);
  auto page = openPage();
  QLabel* criteria = page->header()->criteriaLabel();
  ASSERT_TRUE(criteria->isVisibleTo(page.get()));
  EXPECT_EQ(criteria->text().toStdString(), "Tasks of Plan " + ofPlan.planPk->toString());

  model::SearchModel ofAccount;
  ofAccount.pgrId = model::UuidBytes::random();
  ofAccount.keyword = "milk";
  search(ofAccount);
  criteria = page->header()->criteriaLabel();
  // The keyword is set too but must not appear in this line, which names just the account.
  EXPECT_EQ(criteria->text().toStdString(), "Progress Account #" + ofAccount.pgrId->toString());

  search(keyword("milk"));
  EXPECT_FALSE(page->header()->criteriaLabel()->isVisibleTo(page.get()));
}

// The scroll range must reach at least 600, because QScrollBar::setValue() clamps to its maximum.
// With a shorter range the step back to 550 would be less than the 50 pixels expected below.
TEST_F(SearchPageTest, TheHeaderShrinksFloatsBackAndSwitchesToTheBanner) {
  for (int i = 0; i < 15; ++i) {
    store({.content = "report " + std::to_string(i), .daysBack = i});
  }
  search(keyword("report"));
  auto page = openPage();
  pages::CollapsingHeaderDelegate* header = page->header();
  QScrollBar* bar = page->scrollArea()->verticalScrollBar();
  const int full = header->maxExtent();
  EXPECT_GE(full, pages::CollapsingHeaderDelegate::kExpandedHeight);
  EXPECT_EQ(header->height(), full);
  EXPECT_FALSE(header->showsBanner());

  bar->setValue(60);
  EXPECT_EQ(header->height(), full - 60);
  // The height shrinks pixel for pixel with the scroll offset, and the opacity falls by the
  // offset's share of the full height. For a full height of 240, an offset of 60 would leave 180
  // pixels and an opacity of 0.75.
  EXPECT_NEAR(header->barOpacity(), 1.0 - 60.0 / full, 1e-9);
  EXPECT_FALSE(header->compactBar()->isVisibleTo(page.get()));
  EXPECT_FALSE(
      header->filterBar()->parentWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));

  bar->setValue(600);
  EXPECT_EQ(header->height(), header->minExtent());
  EXPECT_TRUE(header->showsBanner());
  EXPECT_TRUE(header->compactBar()->isVisibleTo(page.get()));
  // The container of the filter bar must stop taking the mouse once the banner has replaced it;
  // otherwise faded controls would still catch clicks.
  EXPECT_TRUE(header->filterBar()->parentWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));

  // Scrolling back brings it back at once, far from the top.
  bar->setValue(550);
  // The header grows by the distance scrolled back, 600 - 550 = 50, and not by how near the top
  // is.
  EXPECT_EQ(header->height(), header->minExtent() + 50);
  bar->setValue(0);
  EXPECT_EQ(header->height(), full);

  // The wheel turned over the header (where its controls leave it) scrolls the results.
  const QPointF at(header->width() / 2.0, header->height() - 4.0);
  // An angle delta of -120 is one notch of an ordinary wheel, turned towards the user. The pixel
  // delta is left empty, as for a mouse without fine scrolling.
  QWheelEvent wheel(at, header->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // sendEvent() delivers at once, so the checks need no settling. The bar stood at 0 before, so
  // any value above it comes from this event.
  QApplication::sendEvent(header, &wheel);
  EXPECT_GT(bar->value(), 0);
  EXPECT_LT(header->height(), full);
}

TEST_F(SearchPageTest, TheBannerShowsTheSearchAndItsCloseClearsTheSearchNotTheFilter) {
  // Sets a value for each kind of chip, so the comparison below fixes their order and kinds as
  // well as their texts.
  model::SearchModel everything;
  everything.planPk = model::UuidBytes::random();
  everything.pgrId = model::UuidBytes::random();
  everything.keyword = "milk";
  everything.tags = std::vector<std::string>{"home", "shop"};
  everything.includeDeleted = true;
  everything.includeChildren = true;
  search(everything);
  // The day filter has the same type as the search but lives in another provider. Giving it a
  // value of its own shows that the close button resets the search alone.
  fixture.container.notifier(engine::filterProvider).set(keyword("day filter"));
  auto page = openPage();
  pages::FilterBanner* banner = page->header()->banner();
  using Chip = pages::BannerChip;
  EXPECT_EQ(banner->chips(),
            (std::vector<Chip>{
                {QString::fromStdString("Tasks of Plan " + everything.planPk->toString()),
                 Chip::Kind::plain},
                {QString::fromStdString("Progress Account #" + everything.pgrId->toString()),
                 Chip::Kind::plain},
                {QStringLiteral("Filter result for \"milk\""), Chip::Kind::plain},
                {QStringLiteral("home"), Chip::Kind::tag},
                {QStringLiteral("shop"), Chip::Kind::tag},
                {QStringLiteral("Show Deleted"), Chip::Kind::warning},
                {QStringLiteral("Show Children"), Chip::Kind::plain}}));
  ASSERT_NE(banner->clearButton(), nullptr);
  QTest::mouseClick(banner->clearButton(), Qt::LeftButton);
  fixture.settle();
  EXPECT_EQ(query(), model::SearchModel{});
  EXPECT_EQ(fixture.container.read(engine::filterProvider), keyword("day filter"));
  EXPECT_EQ(page->results()->shown(), Shown::nothing);
  // The banner itself is kept across the change of query, but its button is made for an active
  // one, so a pointer to the button must not be held over the click.
  EXPECT_EQ(banner->clearButton(), nullptr) << "an inactive query has no close";
}

TEST_F(SearchPageTest, AFailedFirstPageShowsTheErrorAndAFailedFurtherPageSaysSo) {
  for (int i = 0; i < 25; ++i) {
    store({.content = "report " + std::to_string(i), .daysBack = i});
  }
  search(keyword("report"));
  auto page = openPage();
  ASSERT_EQ(titles(*page).size(), 20u);
  // Renaming the table makes each later query fail, while the twenty rows already loaded stay in
  // the model.
  fixture.database->execute("ALTER TABLE independent_tasks RENAME TO moved_tasks");

  QTest::mouseClick(page->results()->loadMoreButton(), Qt::LeftButton);
  fixture.settle();
  ASSERT_EQ(fixture.snackbars.shown.size(), 1u);
  // rfind() with position 0 matches only at the start, so this is a test for the prefix.
  EXPECT_EQ(fixture.snackbars.shown[0].rfind("Error: ", 0), 0u) << fixture.snackbars.shown[0];
  EXPECT_EQ(titles(*page).size(), 20u) << "the pages loaded stay";
  EXPECT_TRUE(offersMore(*page)) << "and the next can be asked for again";

  // A different keyword starts over at a first page. With no rows to keep, its failure takes the
  // place of the results instead of going to a snackbar.
  search(keyword("reports"));
  ASSERT_EQ(page->results()->shown(), Shown::failure);
  EXPECT_TRUE(page->results()->messageLabel()->text().startsWith(QStringLiteral("Error: ")))
      << page->results()->messageLabel()->text().toStdString();
}

TEST_F(SearchPageTest, TabGoesFromTheFilterBarToTheRowsAndLoadMoreAndShowsThem) {
  for (int i = 0; i < 25; ++i) {
    store({.content = "report " + std::to_string(i), .daysBack = i});
  }
  search(keyword("report"));
  auto page = openPage();
  page->setFocus();
  // Starts with the widget that the page passed its focus to; seven Tabs then give eight names.
  // The list counts as one stop, so Tab has to leave it rather than step through the rows.
  std::vector<std::string> chain{QApplication::focusWidget()->objectName().toStdString()};
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    chain.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(chain,
            (std::vector<std::string>{"filterKeyword", "filterKeywordClear", "filterShowDeleted",
                                      "filterShowChildren", "filterClear", "filterConfirm",
                                      "dayTaskListView", "searchLoadMore"}));
  // Load more, at the end of twenty rows, was scrolled into view.
  QWidget* viewport = page->scrollArea()->viewport();
  QPushButton* more = page->results()->loadMoreButton();
  // The button's lower edge in viewport coordinates: a value above the viewport's height would
  // mean it is still cut off below.
  const int bottom = more->mapTo(viewport, QPoint(0, more->height())).y();
  EXPECT_LE(bottom, viewport->height());
  EXPECT_GT(page->scrollArea()->verticalScrollBar()->value(), 0);

  // Back into the header: it opens whole over the rows.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  // The first Backtab went from the button to the rows, the second into the header, which
  // scrolling had collapsed. It has to open fully or the focused button would be hidden.
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "filterConfirm");
  EXPECT_EQ(page->header()->height(), page->header()->maxExtent());
}

// In the window the page is one child among others: the filter bar made anew for a confirmed
// query must not take Tab round and round inside the header.
TEST_F(SearchPageTest, AfterASearchTypedAndConfirmedTabReachesTheRowsAndEnterOpensOne) {
  for (int i = 0; i < 25; ++i) {
    store({.content = "report " + std::to_string(i), .daysBack = i});
  }
  QWidget window;
  window.resize(1150, 750);
  auto* column = new QVBoxLayout(&window);
  // The window owns the page as its parent, so there is no unique_ptr here, and the window goes
  // before the fixture does.
  auto* page = new pages::SearchPage(fixture.context, &window);
  column->addWidget(page);
  window.show();
  fixture.settle();
  page->setFocus();
  ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "filterKeyword");
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("report"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  fixture.settle();
  ASSERT_EQ(titles(*page).size(), 20U);
  // The field that had the focus was replaced along with its bar, so the header has to give the
  // focus to the new keyword field.
  ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "filterKeyword");
  // Backtab goes to the back button, not round to the keyword again.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "pageBackButton");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "filterKeyword");

  std::vector<std::string> chain;
  // Stops at the rows, which six Tabs should reach. The limit of eight ends the loop if Tab keeps
  // circling inside the header, and the chain then shows where it went.
  for (int i = 0;
       i < 8 && QApplication::focusWidget()->objectName() != QStringLiteral("dayTaskListView");
       ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    chain.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(chain, (std::vector<std::string>{"filterKeywordClear", "filterShowDeleted",
                                             "filterShowChildren", "filterClear", "filterConfirm",
                                             "dayTaskListView"}));
  QAbstractItemView* view = page->results()->list()->view();
  ASSERT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(view->currentIndex().row(), 0) << "the list takes the focus on its first result";
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(view->currentIndex().row(), 1);

  const std::size_t before = fixture.router.entries().size();
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_EQ(fixture.router.entries().size(), before + 1) << "the task page opened";
  EXPECT_TRUE(fixture.router.entries().back().page);
}

// There must be more than twenty matches, or there is no button to reach and no new row for Down
// to enter.
struct LoadMoreKeyCase {
  const char* name;
  Qt::Key key;
  int matches;
  std::size_t rowsAfter;
  bool offersMoreAfter;
};

void PrintTo(const LoadMoreKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class SearchLoadMoreKeyTest : public SearchPageTest,
                              public ::testing::WithParamInterface<LoadMoreKeyCase> {};

TEST_P(SearchLoadMoreKeyTest, TabReachesLoadMoreAndTheKeyLoadsThePageKeepingTheKeyboardOnTheRows) {
  const LoadMoreKeyCase& c = GetParam();
  for (int i = 0; i < c.matches; ++i) {
    store({.content = "report " + std::to_string(i), .daysBack = i});
  }
  search(keyword("report"));
  auto page = openPage();
  QAbstractItemView* view = page->results()->list()->view();
  view->setFocus(Qt::TabFocusReason);
  QTest::keyClick(view, Qt::Key_Tab);
  QPushButton* more = page->results()->loadMoreButton();
  ASSERT_EQ(QApplication::focusWidget(), more);

  // The key goes to the button itself, so each of the three keys has to trigger it without a mouse
  // click.
  QTest::keyClick(more, c.key);
  fixture.settle();
  EXPECT_EQ(titles(*page).size(), c.rowsAfter);
  EXPECT_EQ(offersMore(*page), c.offersMoreAfter);
  // The button was disabled while the page loaded (or went away after the last one): the
  // keyboard waits on the last row it had, and Down goes on into the new ones.
  ASSERT_EQ(QApplication::focusWidget(), view);
  // Rows count from 0, so 19 is the last row of the first page and 20 the first row of the new
  // one.
  EXPECT_EQ(view->currentIndex().row(), 19);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(view->currentIndex().row(), 20);
}

// Return is the main key and Enter the one on the keypad, and Qt reports them as different codes.
// Of 45 matches, 40 are shown after the second page with more to come; of 25, all are shown and
// the button goes.
INSTANTIATE_TEST_SUITE_P(
    Keys, SearchLoadMoreKeyTest,
    ::testing::Values(LoadMoreKeyCase{"ReturnWithAFurtherPage", Qt::Key_Return, 45, 40, true},
                      LoadMoreKeyCase{"EnterOnTheLastPage", Qt::Key_Enter, 25, 25, false},
                      LoadMoreKeyCase{"SpaceWithAFurtherPage", Qt::Key_Space, 45, 40, true}),
    [](const ::testing::TestParamInfo<LoadMoreKeyCase>& testCase) {
      return std::string(testCase.param.name);
    });

TEST_F(SearchPageTest, EscapeGoesBackFromTheKeywordFieldAndTheRows) {
  store({.content = "report"});
  search(keyword("report"));
  auto page = openPage();
  QAbstractItemView* view = page->results()->list()->view();
  // The casts give both entries the one type that the braced list needs. The header's focus proxy
  // stands for the field that receives the keyboard.
  for (QWidget* target :
       {static_cast<QWidget*>(page->header()->focusProxy()), static_cast<QWidget*>(view)}) {
    SCOPED_TRACE(target->objectName().toStdString());
    // Each pass pushes an entry of its own for Escape to take off again, so the second target
    // starts from the same stack as the first.
    fixture.router.push(std::string(pages::routes::kSearch));
    const std::size_t before = fixture.router.entries().size();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_EQ(fixture.router.entries().size(), before - 1);
  }
}

TEST_F(SearchPageTest, TheSearchRouteMakesThePage) {
  pages::RouteTable table;
  app::registerAppRoutes(table);
  const std::optional<pages::RouteMatch> match = table.match(std::string(pages::routes::kSearch));
  ASSERT_TRUE(match);
  // The factory returns a raw pointer to a page without a parent, so the unique_ptr takes
  // ownership. The match has to be checked first, because it is dereferenced here.
  std::unique_ptr<QWidget> page(table.factory(*match)(fixture.context, *match));
  // Checks the actual class of the widget, since the factory's return type does not tell which
  // page the route made.
  EXPECT_NE(qobject_cast<pages::SearchPage*>(page.get()), nullptr);
}

}  // namespace
}  // namespace qm::test
