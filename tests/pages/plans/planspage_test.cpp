/*
 * Drives the plans page and the widgets it opens against a fixture database, and checks both what
 * the widgets show and what the tables hold afterwards. Tests store categories and plans through
 * the DAOs, set the selected category or the filter through providers, and act through page
 * methods, keys or mouse events. The work runs asynchronously, so f.settle() stands between an
 * action and the checks on its result. A page comes either from makePage(), which builds it
 * directly, or from a route on the page stack, which the tests of keyboard focus use. Answers to
 * confirmation dialogs have to be queued before the action that asks.
 */
#include "pages/plans/planspage.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main/approutes.h"
#include "app/shell/pagestack.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "data/potentialtasksdao.h"
#include "engine/planeditcontroller.h"
#include "engine/planproviders.h"
#include "engine/providers.h"
#include "model/plan.h"
#include "model/plancatg.h"
#include "pages/common/busyindicator.h"
#include "pages/common/entityeditor.h"
#include "pages/common/filterbanner.h"
#include "pages/common/importdialog.h"
#include "pages/common/listheader.h"
#include "pages/common/multiselectbar.h"
#include "pages/common/routepaths.h"
#include "pages/common/routetable.h"
#include "pages/common/typography.h"
#include "pages/plans/categorydialog.h"
#include "pages/plans/categoryeditor.h"
#include "pages/plans/categoryplanlist.h"
#include "pages/plans/categoryplansview.h"
#include "pages/plans/categorysectionheader.h"
#include "pages/plans/planeditpage.h"
#include "pages/plans/planlistmodel.h"
#include "pages/plans/planlistview.h"
#include "pages/plans/planrowdelegate.h"
#include "pages/plans/plantree.h"
#include "pages/tasks/newitempage.h"
#include "tests/pages/common/dayfixture.h"

namespace qm::pages {
namespace {

using model::Json;
using model::Plan;
using model::PlanCatg;
using model::PlanModel;
using model::UuidBytes;
using Names = std::vector<std::string>;
using Scripted = ScriptedDialogPresenter::Scripted;

// Shared by the three ways to exceed the limit, which differ only in their prefix: row actions put
// "Error: " before it, an import "Import failed: ", and the new plan form shows it bare.
constexpr const char* kLimitText = "PlanLimitExceededException: exceeded limit";

// Base of the fixtures here. The locale is a constructor argument because the texts depend on it
// from the start; derived fixtures pass "zh" or a test parameter. The stack is built before a test
// adds its routes, so a route counts from the moment it is added to the table, not from the
// construction of the stack.
struct PlansPageTest : testing::Test {
  explicit PlansPageTest(std::string_view locale = "en") : f(locale) {
    stack = std::make_unique<app::PageStack>(
        routes, f.router,
        [this](bool isRoot) {
          // Works on a copy, so setting isRoot for one page leaves the fixture's own context as it
          // was.
          pages::RouteContext context = f.context;
          context.isRoot = isRoot;
          return context;
        },
        &f.host);
  }

  // Builds the page outside the page stack and settles, so its lists are loaded on return. Data,
  // selection and filter may be set up before or after the call, since the page follows later
  // changes. A second call replaces the page and leaves pointers into the first one dangling.
  PlansPage& makePage() {
    page = std::make_unique<PlansPage>(f.context);
    page->resize(f.host.size());
    f.host.show();
    page->show();
    f.settle();
    return *page;
  }

  // Returns the row as read back from the database rather than the local value, so that tests
  // select exactly what is stored, uuid included.
  PlanCatg addCategory(const std::string& name, std::int64_t seq) {
    PlanCatg category;
    category.name = name;
    category.seq = seq;
    category.uuid = data::PlanCategoriesDao(*f.database).insertCategory(category);
    return *data::PlanCategoriesDao(*f.database).getCategory(category.uuid);
  }

  // Without a category the plan is an uncategorized one, and with a parent it is a sub-plan. Lists
  // are ordered by seq, so callers choose rows through it: seq 10 comes before seq 20 whichever
  // was inserted first. Later calls need the returned uuid to find the plan again.
  UuidBytes addPlan(const std::string& desc, std::int64_t seq,
                    std::optional<UuidBytes> category = std::nullopt,
                    std::optional<UuidBytes> parent = std::nullopt) {
    Plan plan = Plan::create(PlanModel::create(Json(desc)), UuidBytes::zero(), seq, parent,
                             std::nullopt, model::DateTime(), category);
    return data::PlanInfosDao(*f.database).insertPlan(plan);
  }

  // An empty value goes back to the page without a selected category. The call also works before
  // makePage(), in which case the page starts with this selection.
  void select(const std::optional<PlanCatg>& category) {
    f.container.notifier(engine::selectedCatgProvider).set(category);
    f.settle();
  }

  // Replaces the whole filter instead of adding to it: fields left at their defaults are switched
  // off, and a default SearchModel clears the filter.
  void setFilter(const model::SearchModel& filter) {
    f.container.notifier(engine::filterProvider).set(filter);
    f.settle();
  }

  // The list of the category page shown now.
  PlanTree* shownTree() const {
    // The cast gives null while the overview is shown, because that is a CategoryPlanList with one
    // tree per section. Tests then take the tree from sections() instead.
    auto* view = qobject_cast<CategoryPlansView*>(page->shownList());
    return view ? view->tree() : nullptr;
  }

  // Titles in row order, so one comparison checks the content, the order and the number of rows.
  static Names titles(const PlanTree* tree) {
    Names out;
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
      out.push_back(tree->model()->rowAt(row).state.title);
    }
    return out;
  }

  // The values that identify the entries, not their labels, which makes the expectations
  // independent of the locale.
  Names menuValues() const {
    Names out;
    for (const engine::PlansMenuEntry& entry : page->menuEntries()) {
      out.push_back(entry.value);
    }
    return out;
  }

  // Reads the database and not the widgets, to prove that a change was stored and not merely
  // displayed. An empty category asks for the plans that have none.
  std::vector<std::string> storedDescriptions(std::optional<UuidBytes> category) {
    std::vector<std::string> out;
    for (const Plan& plan : data::PlanInfosDao(*f.database).getPlansOfCategory(category)) {
      out.push_back(plan.behavior());
    }
    return out;
  }

  // Adds uncategorized plans to reach the limit of 100. Their seq starts at 100000, far above the
  // values the tests use, so a test's own plan at seq 10 stays in row 0.
  void fill(int count) {
    for (int i = 0; i < count; ++i) {
      addPlan("stored " + std::to_string(i), 100000 + i);
    }
  }

  // The order of these members matters: they are destroyed from the last to the first, so the page
  // and the stack go while the routes, router, host and database they were given still exist.
  test::day::DayPageFixture f;
  pages::RouteTable routes;
  std::unique_ptr<app::PageStack> stack;
  std::unique_ptr<PlansPage> page;
};

// ---- The page: title, shown list and menu per route and category ------------------------------

struct PageCase {
  const char* name;
  bool withCategories;
  // 0: none selected; 1: the first category; 2: a category that is not stored.
  int selected;
  // Whether the selected category gets a plan. For a case with no stored selection the plan is
  // added without a category.
  bool plansInShown;
  std::string title;
  // "overview", "uncategorized" or "category".
  std::string shown;
  Names menu;
};

// googletest prints the parameter through this operator, so a failing case is reported by its
// name.
std::ostream& operator<<(std::ostream& out, const PageCase& c) {
  return out << c.name;
}

class PlansPageCases : public PlansPageTest, public testing::WithParamInterface<PageCase> {};

TEST_P(PlansPageCases, TitleShownListAndMenu) {
  const PageCase& c = GetParam();
  // Stays empty without categories, and is dereferenced when the first category is selected. A row
  // with selected 1 therefore needs withCategories to be true.
  std::optional<PlanCatg> work;
  if (c.withCategories) {
    work = addCategory("Work", 1);
    addCategory("Home", 2);
    // Stored without a category, whatever its text says. It is the plan that gives the overview
    // case its select_multiple and export entries, and it must not count for the menu of a
    // selected category.
    addPlan("in home", 10, std::nullopt);
  }
  if (c.plansInShown) {
    addPlan("shown plan", 20,
            c.selected == 1 ? std::optional<UuidBytes>(work->uuid) : std::nullopt);
  }
  if (c.selected == 1) {
    select(work);
  } else if (c.selected == 2) {
    // Never inserted, and its random uuid matches no stored category. The page gets only the value
    // in the provider, as when a selected category has disappeared.
    PlanCatg gone;
    gone.uuid = UuidBytes::random();
    gone.name = "Gone";
    select(gone);
  }
  makePage();
  EXPECT_EQ(page->titleLabel()->text().toStdString(), c.title);
  QWidget* shown = page->shownList();
  if (c.shown == "overview") {
    EXPECT_NE(qobject_cast<CategoryPlanList*>(shown), nullptr);
    EXPECT_EQ(page->body()->currentIndex(), 0);
  } else {
    auto* view = qobject_cast<CategoryPlansView*>(shown);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->category().has_value(), c.shown == "category");
  }
  // The body holds the overview at index 0 and one list per category, so Work and Home make 3.
  // Without categories a single list of the uncategorized plans remains.
  EXPECT_EQ(page->body()->count(), c.withCategories ? 3 : 1) << "one list per category";
  EXPECT_EQ(menuValues(), c.menu);
}

// The title and the first menu entry follow the selected value itself, even if it is not stored:
// "Gone" still gives "My Plans (Gone)" and edit_category, though the overview is shown. The
// entries select_multiple and export appear only if the selection has plans; with nothing
// selected, the plans without category decide.
const PageCase kPageCases[] = {
    {"no categories, no plans",
     false,
     0,
     false,
     "My Plans",
     "uncategorized",
     {"add_category", "rebuild", "import"}},
    {"no categories, plans without one",
     false,
     0,
     true,
     "My Plans",
     "uncategorized",
     {"add_category", "select_multiple", "rebuild", "import", "export"}},
    {"the overview looks only at the plans without category",
     true,
     0,
     false,
     "My Plans",
     "overview",
     {"add_category", "select_multiple", "rebuild", "import", "export"}},
    {"a category with plans",
     true,
     1,
     true,
     "My Plans (Work)",
     "category",
     {"edit_category", "select_multiple", "rebuild", "import", "export"}},
    {"a category without plans",
     true,
     1,
     false,
     "My Plans (Work)",
     "category",
     {"edit_category", "rebuild", "import"}},
    {"a category that is gone shows the overview",
     true,
     2,
     false,
     "My Plans (Gone)",
     "overview",
     {"edit_category", "rebuild", "import"}},
};

INSTANTIATE_TEST_SUITE_P(Routes, PlansPageCases, testing::ValuesIn(kPageCases));

// Selects after the page exists, so it covers the switch between lists, where the parameterized
// cases cover the first build.
TEST_F(PlansPageTest, TheShownListFollowsTheSelectedCategory) {
  const PlanCatg work = addCategory("Work", 1);
  const PlanCatg home = addCategory("Home", 2);
  addPlan("report", 10, work.uuid);
  addPlan("dishes", 20, home.uuid);
  makePage();
  select(home);
  // Index 0 is the overview, 1 is Work with seq 1, and 2 is Home with seq 2.
  EXPECT_EQ(page->body()->currentIndex(), 2);
  EXPECT_EQ(titles(shownTree()), Names{"dishes"});
  EXPECT_EQ(page->titleLabel()->text().toStdString(), "My Plans (Home)");
  select(std::nullopt);
  auto* overview = qobject_cast<CategoryPlanList*>(page->shownList());
  ASSERT_NE(overview, nullptr);
  // The uncategorized section comes first and is there even without plans; the categories follow
  // in the order of their seq.
  ASSERT_EQ(overview->sections().size(), 3U);
  EXPECT_EQ(overview->sections()[0].header->text().toStdString(), "Uncategorized");
  EXPECT_EQ(overview->sections()[1].header->text().toStdString(), "Work");
  EXPECT_EQ(titles(overview->sections()[1].tree), Names{"report"});
  // An empty section keeps its footer and counts 0, and the part about sub-plans is left out when
  // there are none.
  EXPECT_EQ(overview->sections()[0].tree->footer()->titleLabel()->text().toStdString(), "0 Plan");
}

// The hint appears at most once on the overview, and only when there is no plan at all. On the
// page of one category it depends on that category alone, and an active filter suppresses it.
TEST_F(PlansPageTest, AnEmptyListSaysHowToAddAPlanUnlessOtherPlansOrTheFilterExplainIt) {
  const std::string hint = "Press Ctrl+N or the + button to add a plan";
  const PlanCatg work = addCategory("Work", 1);
  makePage();
  auto* overview = qobject_cast<CategoryPlanList*>(page->shownList());
  ASSERT_NE(overview, nullptr);
  const auto hintOf = [](PlanTree* tree) {
    QLabel* label = tree->footer()->hintLabel();
    // isHidden() asks only about the label's own state. A visibility check would also fail because
    // of a hidden ancestor and report a hint as missing that the list did set.
    return label->isHidden() ? std::string("hidden") : label->text().toStdString();
  };
  EXPECT_EQ(hintOf(overview->sections()[0].tree), hint) << "no plan anywhere";
  EXPECT_EQ(hintOf(overview->sections()[1].tree), "hidden") << "once is enough";
  select(work);
  EXPECT_EQ(hintOf(shownTree()), hint) << "the category has none";

  // Written straight to the database, with no call on the page: the list has to notice the change
  // and withdraw the hint by itself.
  addPlan("report", 10, work.uuid);
  f.settle();
  EXPECT_EQ(hintOf(shownTree()), "hidden");
  select(std::nullopt);
  overview = qobject_cast<CategoryPlanList*>(page->shownList());
  ASSERT_NE(overview, nullptr);
  EXPECT_EQ(hintOf(overview->sections()[0].tree), "hidden") << "Uncategorized beside Work's plan";

  // A filter that leaves nothing says so in its banner, not with this advice.
  setFilter(model::SearchModel{.keyword = "nothing"});
  select(work);
  EXPECT_EQ(shownTree()->model()->rowCount(), 0);
  EXPECT_EQ(hintOf(shownTree()), "hidden");
}

// ---- Footer ------------------------------------------------------------------------------------

class PlanFooter : public PlansPageTest, public testing::WithParamInterface<const char*> {
 public:
  // googletest sets the parameter before it constructs the fixture, so GetParam() can already be
  // passed to the base as the locale.
  PlanFooter() : PlansPageTest(GetParam()) {}
};

// The footer splits the listed rows by kind: the 5 rows are 3 plans and 2 sub-plans. Running it in
// two languages checks the translated words as well as the numbers.
TEST_P(PlanFooter, CountsThePlansAndTheirSubPlans) {
  const PlanCatg work = addCategory("Work", 1);
  const UuidBytes parent = addPlan("parent", 10, work.uuid);
  addPlan("second", 20, work.uuid);
  addPlan("third", 30, work.uuid);
  addPlan("child one", 40, work.uuid, parent);
  addPlan("child two", 50, work.uuid, parent);
  model::SearchModel children;
  // Without this flag the sub-plans are left out of the rows, though the footer would still count
  // them.
  children.includeChildren = true;
  setFilter(children);
  select(work);
  makePage();
  ASSERT_EQ(shownTree()->model()->rowCount(), 5) << "the sub-plans are listed too";
  EXPECT_EQ(shownTree()->footer()->titleLabel()->text().toStdString(),
            std::string(GetParam()) == "zh" ? "3 计划 · 2 子计划" : "3 Plan · 2 Sub Plans");
}

INSTANTIATE_TEST_SUITE_P(Languages, PlanFooter, testing::Values("en", "zh"));

// ---- Rows
// ----------------------------------------------------------------------------------------

TEST_F(PlansPageTest, OpenedByItsRouteThePageGivesTheFocusToItsFirstList) {
  // One plan without a category and one in Work, so the page opens on the overview with several
  // lists and the focus has to pick one of them.
  const UuidBytes work = addCategory("Work", 1).uuid;
  addPlan("Stretch", 10);
  addPlan("Report", 20, work);
  routes.add(std::string(pages::routes::kPlansName), std::string(pages::routes::kPlans),
             [](pages::RouteContext& context, const pages::RouteMatch&) -> QWidget* {
               return new PlansPage(context);
             });
  f.host.show();
  f.host.activateWindow();
  // The application has a focus widget only while one of its windows is active, so the check on
  // the focus would mean nothing before this wait succeeds.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.host));
  f.router.go(std::string(pages::routes::kPlans));
  f.settle();
  // The route created this page and the stack holds it. The fixture's own page member is null
  // here, so shownTree() cannot be used.
  auto* shown = qobject_cast<PlansPage*>(stack->currentPage());
  ASSERT_NE(shown, nullptr);
  auto* overview = qobject_cast<CategoryPlanList*>(shown->shownList());
  ASSERT_NE(overview, nullptr);
  // The lists load after the page is shown, so the header had the focus first.
  EXPECT_NE(qobject_cast<PlanListView*>(QApplication::focusWidget()), nullptr)
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : std::string("no focus"));
}

TEST_F(PlansPageTest, ARowShowsItsStatusAndTagsAndOpensThePlanEditor) {
  Plan plan = Plan::create(PlanModel::create(Json("Stretch"), {"gym"}));
  // A weekly trigger on Tuesday, which the status role has to spell out in words.
  plan.model.trigger = {model::TriggerModel::dateRP(std::vector<std::string>{"Tues"})};
  const UuidBytes uuid = data::PlanInfosDao(*f.database).insertPlan(plan);
  makePage();
  PlanTree* tree = shownTree();
  ASSERT_NE(tree, nullptr);
  // Checks the model's contract now and on later model signals; in Fatal mode a violation aborts
  // the run instead of adding a failure.
  QAbstractItemModelTester tester(tree->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  const QModelIndex row = tree->model()->index(0);
  EXPECT_EQ(row.data(PlanListModel::StatusRole).toString().toStdString(), "every week on Tuesday");
  EXPECT_EQ(row.data(PlanListModel::TagsRole).toString().toStdString(), "tags: gym");
  // The order is part of the behaviour: the Delete key runs the first action of the row.
  EXPECT_EQ(row.data(PlanListModel::ActionsRole).toStringList(),
            (QStringList{QStringLiteral("Delete"), QStringLiteral("Copy")}));

  tree->view()->setFocus();
  tree->view()->setCurrentIndex(row);
  QTest::keyClick(tree->view(), Qt::Key_Return);
  // The router's location is enough here; this test adds no route that would build the editor.
  EXPECT_EQ(f.router.location(), pages::routes::planEditLocation(uuid));
}

// A description and tags of 100,000 characters each take the two lines a row gives each, as a
// description of three lines does.
TEST_F(PlansPageTest, ARowOfTextsAtTheLengthBoundIsAsHighAsAnyTwoLineRow) {
  const std::string sentence = "Read one more chapter of the long novel before bed. ";
  std::string longest;
  // The sentence has 52 characters, so the loop stops after 1924 copies with 100,048, and the
  // resize below cuts it to exactly 100,000.
  while (longest.size() < 100'000) {
    longest += sentence;
  }
  longest.resize(100'000);
  data::PlanInfosDao(*f.database)
      .insertPlan(Plan::create(PlanModel::create(Json(longest), {longest}), {}, 10));
  // Row 1 is the yardstick: its description is also too long for two lines, but it has no tags.
  // Its seq of 20 puts it after the long plan at 10.
  addPlan(sentence + sentence + sentence + sentence + sentence, 20);
  makePage();
  PlanTree* tree = shownTree();
  ASSERT_EQ(tree->model()->rowCount(), 2);
  const int width = tree->view()->viewport()->width();
  // Both heights are taken for the same width, since wrapping depends on it. The long row may
  // exceed the other by one caption line for its tags and by nothing for its description.
  EXPECT_EQ(PlanRowDelegate::rowHeight(tree->model()->rowAt(0), width),
            PlanRowDelegate::rowHeight(tree->model()->rowAt(1), width) +
                QFontMetrics(typeFont(TypeRole::caption)).lineSpacing())
      << "the first row's tags take a second line";
  // Uses the rectangle the view really gave the row, so the layout is checked as painted and not
  // only the calculated height.
  const PlanRowGeometry shown = PlanRowDelegate::geometry(
      tree->view()->visualRect(tree->model()->index(0)), tree->model()->rowAt(0), false);
  EXPECT_EQ(shown.title.height(), 2 * QFontMetrics(typeFont(TypeRole::body)).lineSpacing());
}

struct ChinesePlansPageTest : PlansPageTest {
  ChinesePlansPageTest() : PlansPageTest("zh") {}
};

TEST_F(ChinesePlansPageTest, ARowsStatusIsInChinese) {
  // The sub-plan is built by hand because its parentId needs the uuid that storing the parent
  // returns. The parent therefore has to be inserted first.
  Plan sub = Plan::create(PlanModel::create(Json("子项")));
  const UuidBytes parent = addPlan("父项", 10);
  sub.link.parentId = parent;
  sub.seq = 20;
  data::PlanInfosDao(*f.database).insertPlan(sub);
  model::SearchModel children;
  children.includeChildren = true;
  setFilter(children);
  makePage();
  PlanTree* tree = shownTree();
  ASSERT_EQ(tree->model()->rowCount(), 2);
  // Having a sub-plan is enough to change the parent's status: neither plan was given a trigger of
  // its own.
  EXPECT_EQ(tree->model()->index(0).data(PlanListModel::StatusRole).toString().toStdString(),
            "由子计划触发");
  EXPECT_EQ(tree->model()->index(1).data(PlanListModel::StatusRole).toString().toStdString(),
            "在父计划被触发时");
  EXPECT_EQ(tree->model()->index(0).data(PlanListModel::ActionsRole).toStringList(),
            (QStringList{QStringLiteral("删除"), QStringLiteral("复制")}));
}

// Follows one clone through copy, delete, restore, delete and purge. Each step relies on the rows
// the previous one left, so the row numbers hold only in this order.
TEST_F(PlansPageTest, TheRowActionsChangeTheRows) {
  addPlan("walk", 10);
  addPlan("read", 20);
  makePage();
  PlanTree* tree = shownTree();
  tree->runAction(0, engine::RowAction::copy);
  f.settle();
  // The copy goes directly after its original, between seq 10 and seq 20, and not to the end of
  // the list.
  EXPECT_EQ(titles(tree), (Names{"walk", "Clone - walk", "read"}));

  tree->runAction(1, engine::RowAction::remove);
  f.settle();
  EXPECT_EQ(titles(tree), (Names{"walk", "read"}));

  // Delete only marks the plan. Once the filter includes deleted plans, the clone is back at its
  // old place, struck through and with other actions.
  model::SearchModel deleted;
  deleted.includeDeleted = true;
  setFilter(deleted);
  ASSERT_EQ(titles(tree), (Names{"walk", "Clone - walk", "read"}));
  const PlanListModel::Row& gone = tree->model()->rowAt(1);
  EXPECT_TRUE(gone.state.struckThrough);
  EXPECT_EQ(tree->model()->index(1).data(PlanListModel::ActionsRole).toStringList(),
            (QStringList{QStringLiteral("Del Forever"), QStringLiteral("Restore")}));

  tree->runAction(1, engine::RowAction::restore);
  f.settle();
  EXPECT_FALSE(tree->model()->rowAt(1).state.struckThrough);
  // Purging is offered for deleted plans only, so the plan just restored has to be deleted again
  // first.
  tree->runAction(1, engine::RowAction::remove);
  f.settle();
  // The purge asks for confirmation, and the scripted presenter needs its answer before the
  // question comes.
  f.dialogs.queue(Scripted::button("true"));
  tree->runAction(1, engine::RowAction::purge);
  f.settle();
  EXPECT_EQ(f.dialogs.last().title, "Del Forever");
  EXPECT_EQ(titles(tree), (Names{"walk", "read"}));
  EXPECT_TRUE(f.snackbars.shown.empty()) << "the actions that work say nothing";

  // The keyboard's Delete is the row's first action.
  tree->view()->setFocus();
  tree->view()->setCurrentIndex(tree->model()->index(0));
  QTest::keyClick(tree->view(), Qt::Key_Delete);
  f.settle();
  // The filter still includes deleted plans, so the row stays in the list and shows the deletion
  // as struck through.
  EXPECT_TRUE(tree->model()->rowAt(0).state.struckThrough);
}

// The plans page as its route shows it, in an active window.
struct PlansPageKeyboardTest : PlansPageTest {
  // May be called repeatedly in one test, as the loops do. The routed flag keeps the route from
  // being added twice; a derived fixture that registers routes itself sets it beforehand. Failures
  // are reported with EXPECT because ASSERT macros need a function that returns void.
  PlansPage& openByRoute() {
    if (!routed) {
      routed = true;
      routes.add(std::string(pages::routes::kPlansName), std::string(pages::routes::kPlans),
                 [](pages::RouteContext& context, const pages::RouteMatch&) -> QWidget* {
                   return new PlansPage(context);
                 });
    }
    stack->resize(f.host.size());
    f.host.show();
    f.host.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f.host));
    f.router.go(std::string(pages::routes::kPlans));
    f.settle();
    auto* shown = qobject_cast<PlansPage*>(stack->currentPage());
    EXPECT_NE(shown, nullptr);
    return *shown;
  }

  // Null when something other than a plan list has the focus. Tests ask again after each step that
  // can move the focus or rebuild the lists, rather than keep an old pointer.
  static PlanListView* focusedList() {
    return qobject_cast<PlanListView*>(QApplication::focusWidget());
  }

  bool routed = false;
};

// The three answers run against one open page. Each round adds its own "walk", moves it to the
// trash and must leave nothing of it behind for the next round.
TEST_F(PlansPageKeyboardTest, DeleteOnAPlanInTheTrashAsksBeforePurgingIt) {
  struct Case {
    const char* name;
    Scripted answer;
    bool purged;
  };
  const Case cases[] = {
      {"Escape keeps it", Scripted::dismiss(), false},
      {"Cancel keeps it", Scripted::button("false"), false},
      {"Del Forever purges it", Scripted::button("true"), true},
  };
  // A second, live row at seq 100. With "walk" at seq 10, the Home key lands on the plan in the
  // trash.
  addPlan("stays", 100);
  openByRoute();
  model::SearchModel deleted;
  deleted.includeDeleted = true;
  setFilter(deleted);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UuidBytes walk = addPlan("walk", 10);
    data::PlanInfosDao(*f.database).deletePlan(walk);
    f.settle();
    PlanListView* list = focusedList();
    ASSERT_NE(list, nullptr) << (QApplication::focusWidget()
                                     ? QApplication::focusWidget()->objectName().toStdString()
                                     : "none");
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(list->currentIndex().row(), 0);
    // The presenter keeps the records of earlier rounds, so the check is for exactly one more
    // question than before.
    const std::size_t asked = f.dialogs.records().size();
    f.dialogs.queue(c.answer);
    QTest::keyClick(list, Qt::Key_Delete);
    f.settle();
    ASSERT_EQ(f.dialogs.records().size(), asked + 1);
    const auto& question = f.dialogs.records().back();
    EXPECT_EQ(question.title, "Del Forever");
    EXPECT_EQ(question.message, "walk");
    ASSERT_EQ(question.buttons.size(), 2U);
    // The buttons are answered by value and checked by label: "false" belongs to Cancel and "true"
    // to Del Forever.
    EXPECT_EQ(question.buttons[0].label, "Cancel");
    EXPECT_EQ(question.buttons[1].label, "Del Forever");
    EXPECT_EQ(data::PlanInfosDao(*f.database).getPlanByUuid(walk).has_value(), !c.purged);
    // A plan that was kept is purged directly, otherwise the next round would have two rows called
    // "walk" and Home might reach the old one.
    if (!c.purged) {
      data::PlanInfosDao(*f.database).purgePlan(walk);
      f.settle();
    }
  }
}

// From a, b, c: deleting b leaves a, c with c current; deleting c leaves a, b with b current, as
// no row follows; deleting a leaves b, c with b current.
TEST_F(PlansPageKeyboardTest, AfterADeleteTheNextRowTakesTheKeyboardOrThePreviousOneAtTheEnd) {
  struct Case {
    const char* name;
    // Of the rows shown, "a" to "c".
    int deleted;
    const char* current;
  };
  const Case cases[] = {{"in the middle", 1, "c"}, {"at the end", 2, "b"}, {"the first", 0, "b"}};
  // With a category stored, the page is the overview with nested lists, where the focus could also
  // slip away to another section.
  addCategory("Work", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<UuidBytes> rows;
    std::int64_t seq = 0;
    for (const char* desc : {"a", "b", "c"}) {
      rows.push_back(addPlan(desc, seq += 10));
    }
    openByRoute();
    PlanListView* list = focusedList();
    ASSERT_NE(list, nullptr);
    // Home followed by as many Down presses as the row's number reaches the row by keys alone,
    // wherever the previous round left the current row.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < c.deleted; ++i) {
      QTest::keyClick(list, Qt::Key_Down);
    }
    QTest::keyClick(list, Qt::Key_Delete);
    f.settle();
    list = focusedList();
    ASSERT_NE(list, nullptr) << "the list kept the keyboard";
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->currentIndex().data().toString().toStdString(), c.current);
    // Purges the deleted plan along with the other two, so that each round starts from an empty
    // list.
    for (const UuidBytes& row : rows) {
      data::PlanInfosDao(*f.database).purgePlan(row);
    }
    f.settle();
  }
}

TEST_F(PlansPageKeyboardTest, TheNewPlanButtonNamesItsKeyInItsTooltip) {
  PlansPage& shown = openByRoute();
  auto* add = shown.findChild<QWidget*>(QStringLiteral("plansAddButton"));
  ASSERT_NE(add, nullptr);
  EXPECT_TRUE(add->toolTip().contains(QStringLiteral("New Plan (Ctrl+N)")))
      << add->toolTip().toStdString();
}

TEST_F(PlansPageKeyboardTest, ReturnAndTheKeypadEnterOpenTheMenuAsSpaceDoes) {
  PlansPage& shown = openByRoute();
  // The keypad's Enter is a key of its own in Qt and arrives with the keypad modifier, so handling
  // Return does not cover it.
  for (const auto& [key, modifiers] :
       {std::pair{Qt::Key_Space, Qt::NoModifier}, std::pair{Qt::Key_Return, Qt::NoModifier},
        std::pair{Qt::Key_Enter, Qt::KeypadModifier}}) {
    SCOPED_TRACE(key);
    shown.menuButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(shown.menuButton(), key, modifiers);
    f.settle();
    auto* menu = f.host.findChild<QMenu*>(QStringLiteral("plansMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // Closes the menu again, or the visibility check of the next key would pass on the menu left
    // open by this one.
    menu->hide();
  }
}

// The current row belongs to a plan and not to a row number. It has to survive opening an editor
// and going back, and the insertion of a row above it.
TEST_F(PlansPageKeyboardTest, TheFocusedListKeepsACurrentRowOnThePlanLastActedOn) {
  const UuidBytes work = addCategory("Work", 1).uuid;
  const UuidBytes walk = addPlan("walk", 10);
  const UuidBytes read = addPlan("read", 20);
  addPlan("report", 30, work);
  openByRoute();
  PlanListView* list = focusedList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->currentIndex().row(), 0) << "the rows came after the focus";
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(f.router.location(), pages::routes::planEditLocation(walk));
  f.router.pop();
  f.settle();

  list = focusedList();
  ASSERT_NE(list, nullptr);
  // Moves from "walk" to "read", which makes "read" the plan last acted on before the new plan
  // form opens.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
  f.settle();
  ASSERT_TRUE(f.sheet.isOpen());
  // The keys go to whatever widget has the focus, so the text arrives only if the sheet put the
  // focus in its input field. Ctrl+Return then submits the form.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Stretch"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
  f.settle();
  ASSERT_FALSE(f.sheet.isOpen());
  // "Stretch" is stored first, which shifts "read" from row 1 to row 2. A list that kept only the
  // number 1 would now open "walk".
  ASSERT_EQ(storedDescriptions(std::nullopt), (Names{"Stretch", "walk", "read"}));
  list = focusedList();
  ASSERT_NE(list, nullptr) << "the focus went back to the list";
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(f.router.location(), pages::routes::planEditLocation(read))
      << "the new plan came first, the keyboard stays on the plan it was on";
}

// The plan and category editors opened by keys through the application's own routes.
struct EditorKeyboardTest : PlansPageKeyboardTest {
  EditorKeyboardTest() {
    // Set before openByRoute() runs, because the application's routes registered below already
    // include the plans page.
    routed = true;
    app::registerAppRoutes(routes);
  }

  // Opens the plans menu with Return and chooses its first entry, current from the start.
  void chooseFirstMenuEntry(PlansPage& shown) {
    // The first entry depends on the selection: add_category when nothing is selected,
    // edit_category otherwise. An ASSERT that fails in here ends only this helper, not the calling
    // test.
    shown.menuButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(shown.menuButton(), Qt::Key_Return);
    f.settle();
    auto* menu = f.host.findChild<QMenu*>(QStringLiteral("plansMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->activeAction(), menu->actions().value(0));
    QTest::keyClick(menu, Qt::Key_Return);
    f.settle();
  }

  // Types at once where the focus is, then a Space, which must not press Back.
  static void typeAtOnce(const QString& text) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  }
};

TEST_F(EditorKeyboardTest, ThePlanEditorOpensWithTheKeyboardInItsDescription) {
  const UuidBytes walk = addPlan("walk", 10);
  openByRoute();
  ASSERT_NE(focusedList(), nullptr);
  QTest::keyClick(focusedList(), Qt::Key_Return);
  f.settle();
  auto* editor = qobject_cast<PlanEditPage*>(stack->currentPage());
  ASSERT_NE(editor, nullptr);
  typeAtOnce(QStringLiteral("brisk"));
  // Reads the controller's plan, so the keys must have reached the model and not just a field. The
  // search includes the trailing space and accepts the text at whatever position the cursor had in
  // "walk".
  EXPECT_NE(editor->controller().value().behavior().find("brisk "), std::string::npos)
      << editor->controller().value().behavior();
  // The location is still the editor's, so the Space did not trigger Back.
  EXPECT_EQ(f.router.location(), pages::routes::planEditLocation(walk));
}

TEST_F(EditorKeyboardTest, TheCategoryEditorsOpenWithTheKeyboardInTheName) {
  // Adding comes first because selecting a category turns the first menu entry into edit_category
  // for the rest of the test.
  for (const bool adding : {true, false}) {
    SCOPED_TRACE(adding ? "Add Category" : "Edit Category");
    if (!adding) {
      select(addCategory("Work", 1));
    }
    PlansPage& shown = openByRoute();
    chooseFirstMenuEntry(shown);
    auto* dialog = qobject_cast<CategoryDialog*>(stack->currentPage());
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->editor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), dialog->editor()->nameField());
    typeAtOnce(QStringLiteral("Home"));
    // The typed text follows the stored name: the field opens with its cursor at the end and
    // without a selection that typing would replace.
    EXPECT_EQ(dialog->editor()->nameField()->text().toStdString(), adding ? "Home " : "WorkHome ");
    EXPECT_EQ(stack->currentPage(), dialog) << "Space went into the name, not to Back";
  }
}

TEST_F(PlansPageKeyboardTest, TheKeyboardsCurrentRowIsScrolledIntoView) {
  const PlanCatg work = addCategory("Work", 1);
  // Even numbers go without a category and odd ones to Work, so each list has 15 rows and its last
  // row is 14.
  for (int i = 0; i < 30; ++i) {
    addPlan("plan " + std::to_string(i), 10 + i,
            i % 2 == 0 ? std::nullopt : std::optional<UuidBytes>(work.uuid));
  }
  // The overview nests a list per category; the page of one category has one list.
  for (const bool overview : {true, false}) {
    SCOPED_TRACE(overview);
    if (!overview) {
      select(work);
    }
    PlansPage& shown = openByRoute();
    PlanListView* list = focusedList();
    ASSERT_NE(list, nullptr);
    QScrollArea* area = nullptr;
    // The list sits inside a surrounding scroll area that moves it, so the nearest QScrollArea
    // among its ancestors is the one that decides what is visible.
    for (QWidget* w = list->parentWidget(); w && !area; w = w->parentWidget()) {
      area = qobject_cast<QScrollArea*>(w);
    }
    ASSERT_NE(area, nullptr);
    auto* add = shown.findChild<QWidget*>(QStringLiteral("plansAddButton"));
    ASSERT_NE(add, nullptr);
    // True if the current row lies completely within the visible part of the area and the floating
    // add button does not cover it.
    const auto shownWhole = [&] {
      const QRect row = list->visualRect(list->currentIndex());
      const QRect inArea(list->viewport()->mapTo(area->viewport(), row.topLeft()), row.size());
      // Goes through global coordinates because mapTo() accepts only an ancestor as its target,
      // and the viewport need not be one of the button's.
      const QRect button(area->viewport()->mapFromGlobal(add->mapToGlobal(QPoint(0, 0))),
                         add->size());
      return area->viewport()->rect().contains(inArea) && !inArea.intersects(button);
    };
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex().row(), 14);
    EXPECT_TRUE(shownWhole()) << "End";
    // Five steps up from row 14 lead to row 9, which must be in view as well.
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(list, Qt::Key_Up);
    }
    EXPECT_TRUE(shownWhole()) << "Up";
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_TRUE(shownWhole()) << "Home";
  }
}

// Scrolled to its end, a list leaves room under its last row and its count for the floating add
// button, on the overview of every category and on the page of one.
TEST_F(PlansPageKeyboardTest, ScrolledToTheEndTheLastRowLiesClearOfTheAddButton) {
  const PlanCatg work = addCategory("Work", 1);
  for (int i = 0; i < 30; ++i) {
    addPlan("plan " + std::to_string(i), 10 + i,
            i % 2 == 0 ? std::nullopt : std::optional<UuidBytes>(work.uuid));
  }
  for (const bool overview : {true, false}) {
    SCOPED_TRACE(overview ? "the overview" : "one category");
    if (!overview) {
      select(work);
    }
    PlansPage& shown = openByRoute();
    auto* add = shown.findChild<QWidget*>(QStringLiteral("plansAddButton"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isVisible());
    QScrollArea* area = nullptr;
    // Hidden pages have scroll areas too, so only a visible one counts.
    for (auto* candidate : shown.findChildren<QScrollArea*>()) {
      if (candidate->isVisible()) {
        area = candidate;
      }
    }
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    // Guards the test itself: if all rows fitted, nothing would scroll and the checks below would
    // prove nothing about the room at the end.
    ASSERT_GT(bar->maximum(), 0) << "the rows fit the page: nothing to scroll";
    bar->setValue(bar->maximum());
    f.settle();

    // Brings rectangles from different widgets into the page's coordinates, so that they can be
    // compared with each other.
    const auto onPage = [&](const QWidget* widget, const QRect& rect) {
      return QRect(widget->mapTo(&shown, rect.topLeft()), rect.size());
    };
    const QRect button = onPage(add, add->rect());
    PlanListView* last = nullptr;
    // Each match overwrites the one before, which leaves the last visible list that has rows.
    // Empty sections are passed over, as they have no last row to check.
    for (auto* list : shown.findChildren<PlanListView*>()) {
      if (list->isVisible() && list->model()->rowCount() > 0) {
        last = list;
      }
    }
    ASSERT_NE(last, nullptr);
    const QModelIndex lastRow = last->model()->index(last->model()->rowCount() - 1, 0);
    const QRect row = onPage(last->viewport(), last->visualRect(lastRow));
    // bottom() is the last pixel row inside the rectangle, so being strictly less than the
    // button's top means no shared pixel.
    EXPECT_LT(row.bottom(), button.top()) << "the last row lies under the add button";
    for (auto* footer : shown.findChildren<ListHeader*>()) {
      if (footer->isVisible()) {
        // Only the plate that carries the count must stay clear; the footer widget around it may
        // reach under the button.
        auto* plate = footer->findChild<QWidget*>(QStringLiteral("listHeaderPlate"));
        ASSERT_NE(plate, nullptr);
        EXPECT_FALSE(onPage(plate, plate->rect()).intersects(button))
            << "the count lies under the add button";
      }
    }
  }
}

// Both ways to gain a live plan from a row are refused at the limit. "walk" is deleted before the
// 100 plans are added, and plans in the trash do not count, so there are 100 live plans and 101
// rows.
TEST_F(PlansPageTest, ARefusedRowActionSaysWhyAndLeavesTheRows) {
  const UuidBytes walk = addPlan("walk", 10);
  data::PlanInfosDao(*f.database).deletePlan(walk);
  fill(100);
  model::SearchModel deleted;
  deleted.includeDeleted = true;
  setFilter(deleted);
  makePage();
  PlanTree* tree = shownTree();
  ASSERT_EQ(tree->model()->rowAt(0).state.title, "walk");
  // Restoring "walk" would make 101 live plans, and copying row 1 further down would do the same.
  tree->runAction(0, engine::RowAction::restore);
  f.settle();
  EXPECT_EQ(f.snackbars.shown, Names{std::string("Error: ") + kLimitText});
  EXPECT_TRUE(tree->model()->rowAt(0).state.struckThrough);
  tree->runAction(1, engine::RowAction::copy);
  f.settle();
  EXPECT_EQ(f.snackbars.shown.back(), std::string("Error: ") + kLimitText);
  EXPECT_EQ(tree->model()->rowCount(), 101);
}

// ---- Reordering
// ----------------------------------------------------------------------------------

TEST_F(PlansPageTest, PlansMoveWhileNoFilterIsActiveOnly) {
  addPlan("a", 1000);
  addPlan("b", 2000);
  addPlan("c", 3000);
  makePage();
  PlanTree* tree = shownTree();
  PlanListView* view = tree->view();
  ASSERT_TRUE(tree->isReorderable());
  view->setFocus();
  view->setCurrentIndex(tree->model()->index(0));
  QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
  f.settle();
  EXPECT_EQ(storedDescriptions(std::nullopt), (Names{"b", "a", "c"}));
  EXPECT_EQ(view->currentIndex().row(), 1) << "the moved plan keeps the keyboard's place";

  model::SearchModel keyword;
  keyword.keyword = "a";
  setFilter(keyword);
  EXPECT_FALSE(tree->isReorderable());
  EXPECT_TRUE(tree->filterBanner()->isVisibleTo(tree));
  // Calls the tree directly, past the keys and the mouse, to show that the lock is in reorder()
  // itself. Moving rows of a filtered list would be ambiguous, as the plans between them are not
  // shown.
  tree->reorder(0, 2);
  f.settle();
  EXPECT_EQ(storedDescriptions(std::nullopt), (Names{"b", "a", "c"})) << "locked while filtered";

  setFilter(model::SearchModel{});
  EXPECT_TRUE(tree->isReorderable());
  EXPECT_FALSE(tree->filterBanner()->isVisibleTo(tree));
  const QPoint from = view->visualRect(tree->model()->index(2)).center();
  // Four pixels below the top edge of row 0, in its upper half, so that the drop goes before that
  // row: b, a, c becomes c, b, a.
  const QPoint to = view->visualRect(tree->model()->index(0)).topLeft() + QPoint(40, 4);
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
  // Built by hand so that the event carries the held left button. A move reports no button as its
  // cause, hence NoButton first and LeftButton as the state.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &move);
  EXPECT_TRUE(view->isDragging());
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
  f.settle();
  EXPECT_EQ(storedDescriptions(std::nullopt), (Names{"c", "b", "a"}));
}

TEST_F(PlansPageTest, TheOverviewListsEachCategoryNestedAndFiltered) {
  const PlanCatg work = addCategory("Work", 1);
  const UuidBytes parent = addPlan("report", 10, work.uuid);
  addPlan("draft", 20, work.uuid, parent);
  addPlan("walk", 30);
  makePage();
  auto* overview = qobject_cast<CategoryPlanList*>(page->shownList());
  ASSERT_NE(overview, nullptr);
  // The same tree is used before and after the filter is set: filtering changes the rows in place
  // and does not rebuild the sections.
  PlanTree* workTree = overview->sections()[1].tree;
  EXPECT_EQ(titles(workTree), Names{"report"});
  EXPECT_EQ(workTree->model()->rowAt(0).state.status, "Triggered by sub-plans");
  // Without includeChildren the sub-plan has no row of its own, yet the footer still counts it.
  EXPECT_EQ(workTree->footer()->titleLabel()->text().toStdString(), "1 Plan · 1 Sub Plans");
  EXPECT_TRUE(workTree->isReorderable());

  model::SearchModel keyword;
  keyword.keyword = "walk";
  setFilter(keyword);
  // On the overview the banner belongs to the whole list and not to the single sections.
  EXPECT_TRUE(overview->filterBanner()->isVisibleTo(overview));
  EXPECT_EQ(titles(overview->sections()[0].tree), Names{"walk"});
  EXPECT_TRUE(titles(workTree).empty());
  EXPECT_FALSE(workTree->isReorderable());
}

// ---- New plan ----------------------------------------------------------------------------------

TEST_F(PlansPageTest, ANewPlanGoesToTheShownCategoryWhenTheFormNamesNone) {
  const PlanCatg work = addCategory("Work", 1);
  addPlan("later", 5000, work.uuid);
  select(work);
  makePage();
  page->openNewPlan();
  auto* form = qobject_cast<NewItemPage*>(f.sheet.content());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->kind(), NewItemKind::plan);
  // The spaces around the text check that it is trimmed: "Stretch" is what has to be stored.
  form->lineField()->setText(QStringLiteral("  Stretch  "));
  form->submit();
  f.settle();
  EXPECT_FALSE(f.sheet.isOpen());
  EXPECT_EQ(storedDescriptions(work.uuid), (Names{"Stretch", "later"})) << "seq 1 sorts first";
  EXPECT_TRUE(f.snackbars.shown.empty());
}

TEST_F(PlansPageTest, ANewPlanAtTheLimitSaysSoInTheSameWords) {
  // 100 plans are still allowed, so the form's plan would be the 101st.
  fill(100);
  makePage();
  page->openNewPlan();
  auto* form = qobject_cast<NewItemPage*>(f.sheet.content());
  ASSERT_NE(form, nullptr);
  form->lineField()->setText(QStringLiteral("one too many"));
  form->submit();
  f.settle();
  EXPECT_EQ(f.snackbars.shown, Names{kLimitText});
  EXPECT_EQ(storedDescriptions(std::nullopt).size(), 100U);
}

TEST_F(PlansPageTest, ANewPlanThatCannotBeStoredKeepsTheFormAndWhatWasTyped) {
  makePage();
  page->openNewPlan();
  auto* form = qobject_cast<NewItemPage*>(f.sheet.content());
  ASSERT_NE(form, nullptr);
  form->lineField()->setText(QStringLiteral("Stretch"));
  // Dropped after the form has opened, so that storing the plan is the step that fails.
  f.database->execute("DROP TABLE plan_infos");
  form->submit();
  f.settle();
  EXPECT_TRUE(f.sheet.isOpen());
  EXPECT_EQ(form->text().toStdString(), "Stretch");
  ASSERT_FALSE(f.snackbars.shown.empty());
  // Only the prefix is fixed; the rest of the message is the database's own wording.
  EXPECT_EQ(f.snackbars.shown.back().rfind("Error: ", 0), 0U) << f.snackbars.shown.back();
}

// ---- Category editor
// -----------------------------------------------------------------------------

struct CategoryEditorTest : PlansPageTest {
  // Opens the editor from a fresh plans page, for a new category when none is given. The dialog is
  // on the stack at once, but its editor exists only after settling, so the null check has to come
  // before f.settle(). The returned reference is good only as long as the dialog stays open.
  CategoryEditor& openEditor(const std::optional<UuidBytes>& category) {
    makePage();
    page->openCategoryEditor(category);
    auto* dialog = qobject_cast<CategoryDialog*>(stack->currentPage());
    EXPECT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->editor(), nullptr) << "the category loads after the first frame";
    f.settle();
    EXPECT_NE(dialog->editor(), nullptr);
    return *dialog->editor();
  }
};

TEST_F(CategoryEditorTest, AddCategoryStoresWhatWasTyped) {
  CategoryEditor& editor = openEditor(std::nullopt);
  editor.descriptionField()->setPlainText(QStringLiteral("no name yet"));
  editor.sequenceField()->setText(QStringLiteral("12a"));
  editor.frame()->save();
  f.settle();
  const std::vector<PlanCatg> stored = data::PlanCategoriesDao(*f.database).getCategories();
  ASSERT_EQ(stored.size(), 1U);
  EXPECT_EQ(stored[0].name, "") << "no validation";
  EXPECT_EQ(stored[0].desc, "no name yet");
  EXPECT_EQ(stored[0].seq, 0) << "a sequence that is no number is 0";
  // The open editor was a second entry on the router, so one entry means that it closed itself
  // after saving.
  EXPECT_EQ(f.router.entries().size(), 1U) << "the editor closed";
  // The overview at index 0 and the new category's list, where before the save there was a single
  // list.
  ASSERT_EQ(page->body()->count(), 2) << "the page has a list for the new category";
}

TEST_F(CategoryEditorTest, AnOverlongDescriptionPasteIsRefusedWithItsNotice) {
  CategoryEditor& editor = openEditor(std::nullopt);
  editor.descriptionField()->setPlainText(QStringLiteral("kept"));
  // One character more than 100,000. The paste must be refused as a whole: cutting it to the bound
  // would leave "kept" with a tail behind it.
  QGuiApplication::clipboard()->setText(QString(100'001, QLatin1Char('d')));
  editor.descriptionField()->paste();
  // The clipboard is shared by the whole process, so the large text is removed before other tests
  // run.
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(editor.descriptionField()->toPlainText(), QStringLiteral("kept"));
  auto* notice = editor.findChild<QLabel*>(QStringLiteral("categoryDescriptionOverlong"));
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisibleTo(&editor));
}

TEST_F(CategoryEditorTest, OnlyAStoredCategoryOffersDelete) {
  const PlanCatg work = addCategory("Work", 3);
  for (const bool adding : {true, false}) {
    SCOPED_TRACE(adding ? "Add Category" : "Edit Category");
    CategoryEditor& editor =
        openEditor(adding ? std::nullopt : std::optional<UuidBytes>(work.uuid));
    auto* remove = editor.findChild<QWidget*>(QStringLiteral("editorDeleteButton"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->isVisibleTo(&editor), !adding);
    // Closes the dialog, so that the next round finds its own one on top of the stack.
    f.router.pop();
    f.settle();
  }
}

TEST_F(CategoryEditorTest, ACategoryThatCannotBeLoadedShowsTheFailureInPlaceOfTheRing) {
  const PlanCatg work = addCategory("Work", 3);
  select(work);
  makePage();
  page->openCategoryEditor(work.uuid);
  auto* dialog = qobject_cast<CategoryDialog*>(stack->currentPage());
  ASSERT_NE(dialog, nullptr);
  // Falls between opening the dialog and settling. The dialog loads its category only after its
  // first frame, so it is already on the stack when the read fails.
  f.database->execute("DROP TABLE plan_categories");
  f.settle();
  EXPECT_EQ(dialog->editor(), nullptr);
  auto* error = dialog->findChild<QLabel*>(QStringLiteral("categoryDialogError"));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text().toStdString().rfind("Error: ", 0), 0U) << error->text().toStdString();
  auto* loading = dialog->findChild<QWidget*>(QStringLiteral("categoryDialogLoading"));
  ASSERT_NE(loading, nullptr);
  for (auto* ring : loading->findChildren<BusyIndicator*>()) {
    EXPECT_TRUE(ring->isHidden()) << "nothing is loading any more";
  }
}

TEST_F(CategoryEditorTest, EditCategoryRenamesIt) {
  const PlanCatg work = addCategory("Work", 3);
  select(work);
  CategoryEditor& editor = openEditor(work.uuid);
  EXPECT_EQ(editor.nameField()->text().toStdString(), "Work");
  EXPECT_EQ(editor.sequenceField()->text().toStdString(), "3");
  editor.nameField()->setText(QStringLiteral("Office"));
  // An empty field is a valid input here and overwrites the stored 3, rather than leaving it
  // unchanged.
  editor.sequenceField()->setText(QString());
  editor.frame()->save();
  f.settle();
  const std::optional<PlanCatg> stored =
      data::PlanCategoriesDao(*f.database).getCategory(work.uuid);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->name, "Office");
  EXPECT_EQ(stored->seq, 0) << "a cleared sequence is 0";
  // Still one category, so saving updated the stored row instead of inserting another.
  EXPECT_EQ(data::PlanCategoriesDao(*f.database).getCategories().size(), 1U);
  EXPECT_EQ(page->titleLabel()->text().toStdString(), "My Plans (Office)")
      << "the title takes the new name at once";
}

TEST_F(CategoryEditorTest, DeleteCategoryAsksByTheTypedNameAndDetachesItsPlans) {
  const PlanCatg work = addCategory("Work", 1);
  const UuidBytes report = addPlan("report", 10, work.uuid);
  // Deleted before its category is, because plans in the trash have to be detached too. Otherwise
  // a later restore would bring back a plan that points to a deleted category.
  const UuidBytes gone = addPlan("gone", 20, work.uuid);
  data::PlanInfosDao(*f.database).deletePlan(gone);
  select(work);
  CategoryEditor& editor = openEditor(work.uuid);
  // Typed but not saved. The question must name what the field shows, "Office", although the
  // stored name is still "Work".
  editor.nameField()->setText(QStringLiteral("Office"));
  f.dialogs.queue(Scripted::button("true"));
  editor.frame()->remove();
  f.settle();
  ASSERT_FALSE(f.dialogs.records().empty());
  EXPECT_EQ(f.dialogs.records().front().title, "Delete Category");
  EXPECT_EQ(f.dialogs.records().front().message, "Are you sure you want to delete \"Office\"?");

  const std::optional<PlanCatg> stored =
      data::PlanCategoriesDao(*f.database).getCategory(work.uuid);
  ASSERT_TRUE(stored.has_value()) << "the row stays, soft-deleted";
  EXPECT_TRUE(stored->deleted);
  for (const UuidBytes& uuid : {report, gone}) {
    const std::optional<Plan> plan = data::PlanInfosDao(*f.database).getPlanByUuid(uuid);
    EXPECT_EQ(plan->category, std::nullopt);
    // Detaching is a change like others: it marks the plan for the next synchronization and gives
    // it an update time.
    EXPECT_EQ(plan->sync.syncStatus, model::SyncStatus::pending);
    EXPECT_TRUE(plan->updatedAt.has_value());
  }
  // Deleting the category also clears the selection, and the title, the menu and the shown list
  // below follow from that.
  EXPECT_EQ(f.container.read(engine::selectedCatgProvider), std::nullopt);
  EXPECT_EQ(page->titleLabel()->text().toStdString(), "My Plans");
  EXPECT_EQ(menuValues().front(), "add_category");
  EXPECT_EQ(page->body()->count(), 1) << "without categories the plans without one are shown";
  EXPECT_EQ(titles(shownTree()), Names{"report"});
}

TEST(CategorySequence, ReadsADecimalIntegerOrZero) {
  EXPECT_EQ(categorySequenceOf(QStringLiteral("12")), 12);
  EXPECT_EQ(categorySequenceOf(QStringLiteral("-4")), -4);
  EXPECT_EQ(categorySequenceOf(QStringLiteral("12a")), 0);
  EXPECT_EQ(categorySequenceOf(QString()), 0);
  // Twenty digits are more than a signed 64-bit integer holds, whose maximum has nineteen. An
  // overflow gives 0 and is not clamped to the nearest value.
  EXPECT_EQ(categorySequenceOf(QStringLiteral("99999999999999999999")), 0);
}

// ---- Import and export
// ---------------------------------------------------------------------------

std::string planText(const std::string& desc) {
  // One plan in the JSON form that import reads and export writes. It comes from the model's own
  // serializer, so the tests do not repeat the format.
  return PlanModel::create(Json(desc)).toJsonString();
}

// The 99 stored plans have no category while the import goes to Work, so the limit counts across
// categories. Two more would make 101 and are refused together, whereas one makes exactly 100 and
// is accepted.
TEST_F(PlansPageTest, ImportTakesOneMorePlanAtNinetyNineAndRefusesTwoWhole) {
  const PlanCatg work = addCategory("Work", 1);
  fill(99);
  select(work);
  makePage();
  page->chooseMenuEntry("import");
  auto* import = qobject_cast<ImportDialog*>(stack->currentPage());
  ASSERT_NE(import, nullptr);
  import->field()->setPlainText(
      QString::fromStdString("[" + planText("one") + "," + planText("two") + "]"));
  import->importText();
  f.settle();
  ASSERT_TRUE(import->errorText().has_value());
  EXPECT_EQ(*import->errorText(), std::string("Import failed: ") + kLimitText);
  EXPECT_TRUE(storedDescriptions(work.uuid).empty()) << "nothing of the two was stored";
  EXPECT_EQ(f.router.entries().size(), 2U) << "the page stays with the text";

  import->field()->setPlainText(QString::fromStdString(planText("one")));
  import->importText();
  f.settle();
  EXPECT_EQ(storedDescriptions(work.uuid), Names{"one"}) << "into the shown category";
  EXPECT_EQ(f.router.entries().size(), 1U) << "success closes the page";
}

TEST_F(PlansPageTest, ExportPutsTheStoredDefinitionsOnTheClipboard) {
  const PlanCatg work = addCategory("Work", 1);
  addPlan("b", 20, work.uuid);
  // Inserted after "b" but with the lower seq, so the expected "a", "b" proves that the export
  // follows the list's order. The uncategorized plan must not appear in it.
  addPlan("a", 10, work.uuid);
  addPlan("elsewhere", 30);
  select(work);
  makePage();
  page->chooseMenuEntry("export");
  ASSERT_TRUE(f.clipboard.text().has_value());
  EXPECT_EQ(*f.clipboard.text(), "[" + planText("a") + "," + planText("b") + "]");
  EXPECT_EQ(f.snackbars.shown, Names{"Copied to clipboard"});
}

// ---- Multi-select and clearing -----------------------------------------------------------------

TEST_F(PlansPageTest, MultiSelectDeletesTheChosenPlansOfTheShownCategory) {
  addPlan("a", 10);
  addPlan("b", 20);
  makePage();
  page->chooseMenuEntry("select_multiple");
  auto* bar = qobject_cast<MultiSelectBar*>(stack->currentPage());
  ASSERT_NE(bar, nullptr);
  // The selection page loads its rows after it opens, so toggling a row has to wait for this.
  f.settle();
  auto* list = qobject_cast<CategoryPlansView*>(bar->list());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->tree()->model()->selectionMode());
  // Row 1 is "b", so "a" must be the plan that remains.
  list->tree()->toggle(1);
  f.settle();
  EXPECT_TRUE(list->tree()->model()->rowAt(1).state.chosen);
  EXPECT_EQ(bar->specifyDateButton(), nullptr) << "plans only delete";
  f.dialogs.queue(Scripted::button("true"));
  bar->askDelete();
  f.settle();
  EXPECT_EQ(f.dialogs.records().back().message, "Are you sure you want to delete 1 plan?");
  EXPECT_EQ(storedDescriptions(std::nullopt), Names{"a"});
  EXPECT_EQ(f.router.entries().size(), 1U);
}

TEST_F(PlansPageTest, ClearVirtualTasksDeletesEveryPotentialTaskAndItsOrderRow) {
  const UuidBytes plan = f.addDailyPlan("practise");
  model::PTask preview;
  preview.planPk = plan;
  preview.content = "practise";
  // Three days ahead of the fixture's Monday, so the preview is for a coming day and is entered
  // directly instead of being generated.
  preview.whichDay = test::day::monday().plusDays(3);
  preview.seq = 1024;
  data::PotentialTasksDao(*f.database).insertPotentialTasks({preview});
  makePage();
  page->chooseMenuEntry("rebuild");
  f.settle();
  EXPECT_EQ(f.database->queryScalar<std::int64_t>("SELECT count(*) FROM potential_tasks"), 0);
  // The order rows are counted separately, because entries left in global_orders would refer to
  // potential tasks that no longer exist.
  EXPECT_EQ(f.database->queryScalar<std::int64_t>(
                "SELECT count(*) FROM global_orders WHERE entity_type = 'pTask'"),
            0);
  // Unlike deleting plans or categories, this entry runs without asking for confirmation.
  EXPECT_TRUE(f.dialogs.records().empty());
}

}  // namespace
}  // namespace qm::pages
