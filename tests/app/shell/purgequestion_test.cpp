// Every way to delete an item for good asks the one "Del Forever" question first, on every list
// that shows deleted items: the row's menu, the row's button, the Delete key and the item's own
// page. The pages are the program's own, made by its route table over scripted dialogs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/main/approutes.h"
#include "app/shell/pagestack.h"
#include "data/planinfosdao.h"
#include "engine/providers.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/searchmodel.h"
#include "pages/common/routepaths.h"
#include "pages/common/routetable.h"
#include "pages/common/scripteddialogpresenter.h"
#include "pages/plans/planlistmodel.h"
#include "pages/plans/planlistview.h"
#include "pages/plans/planrowdelegate.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daylistview.h"
#include "pages/tasks/taskrowdelegate.h"
#include "tests/pages/common/dayfixture.h"

namespace qm::test {
namespace {

using Scripted = pages::ScriptedDialogPresenter::Scripted;

// The list decides three things for a case: which provider receives the filter in the constructor,
// which route openListOn goes to, and which table the item lives in. My Day and search both show
// tasks, so the storage helpers only tell plans from the rest.
enum class PurgeList { myDay, search, plans };
enum class PurgeDoor { rowMenu, deleteKey, rowButton, editor };

// The name ends up as the suffix of the generated test's name, so it must be unique in the suite
// and hold only letters, digits or underscores.
struct PurgeCase {
  const char* name;
  PurgeList list;
  PurgeDoor door;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of by
// its raw bytes.
void PrintTo(const PurgeCase& c, std::ostream* out) {
  *out << c.name;
}

// One scripted reply to the question, and whether the item must be missing from storage
// afterwards.
struct PurgeAnswer {
  const char* name;
  Scripted answer;
  bool purged;
};

class PurgeQuestion : public testing::TestWithParam<PurgeCase> {
 protected:
  PurgeQuestion() {
    app::registerAppRoutes(routes);
    // The stack calls this function for a page's context: each call copies the fixture's context
    // and changes only isRoot, so the pages share the fixture's services.
    stack = std::make_unique<app::PageStack>(
        routes, f.router,
        [this](bool isRoot) {
          pages::RouteContext context = f.context;
          context.isRoot = isRoot;
          return context;
        },
        &f.host);
    stack->resize(f.host.size());
    f.host.show();
    model::SearchModel deleted;
    deleted.includeDeleted = true;
    const PurgeList list = GetParam().list;
    // Only the search page's case sets searchProvider; My Day and plans both go by filterProvider.
    // This happens before openListOn opens a page, so the list is first built with deleted items
    // included.
    f.container
        .notifier(list == PurgeList::search ? engine::searchProvider : engine::filterProvider)
        .set(deleted);
  }

  // A deleted item of the list, and the text its question names it by.
  model::UuidBytes addDeleted(const std::string& text) {
    // The sequence grows with each item, so the rounds of one test add tasks at 1024, 2048 and
    // 3072, or plans at 10, 20 and 30.
    if (GetParam().list != PurgeList::plans) {
      return f.addTask({.content = text, .seq = seq += 1024, .deleted = true});
    }
    const model::Plan plan = model::Plan::create(model::PlanModel::create(model::Json(text)),
                                                 model::UuidBytes::zero(), seq += 10);
    const model::UuidBytes uuid = data::PlanInfosDao(*f.database).insertPlan(plan);
    // This must leave the plan readable by its uuid: the rounds that answer no expect stored() to
    // find it still.
    data::PlanInfosDao(*f.database).deletePlan(uuid);
    return uuid;
  }

  // Asks storage and not the list, so an item that merely vanished from view does not count as
  // purged.
  bool stored(const model::UuidBytes& uuid) {
    if (GetParam().list != PurgeList::plans) {
      return f.storedTask(uuid).has_value();
    }
    return data::PlanInfosDao(*f.database).getPlanByUuid(uuid).has_value();
  }

  // The list's page shown, in an active window, with the keyboard on the item's row.
  QAbstractItemView* openListOn(const model::UuidBytes& uuid) {
    const PurgeList list = GetParam().list;
    f.router.go(std::string(list == PurgeList::myDay    ? pages::routes::kHome
                            : list == PurgeList::search ? pages::routes::kSearch
                                                        : pages::routes::kPlans));
    f.settle();
    f.host.activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, and the walk
    // with Tab in pressTheEditorsPurge depends on it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f.host));
    QAbstractItemView* view = nullptr;
    int row = -1;
    // The stack can hold more than one item view. Hidden ones are skipped, a view of another type
    // leaves the row at -1, and the first visible list that knows the uuid wins.
    for (QAbstractItemView* shown : stack->findChildren<QAbstractItemView*>()) {
      if (!shown->isVisible()) {
        continue;
      }
      if (auto* days = qobject_cast<pages::DayListView*>(shown)) {
        row = static_cast<const pages::DayListModel*>(days->model())->rowOfItem(uuid);
      } else if (auto* plans = qobject_cast<pages::PlanListView*>(shown)) {
        row = plans->planModel()->rowOfPlan(uuid);
      }
      if (row >= 0) {
        view = shown;
        break;
      }
    }
    if (!view) {
      // A fatal assertion needs a function returning void, so this records the failure and returns
      // null for the test to assert on.
      ADD_FAILURE() << "no row of the item is shown";
      return nullptr;
    }
    view->setFocus(Qt::TabFocusReason);
    // Each door starts from this current row: the keys act on it, and clickFirstRowButton reads it
    // back.
    view->setCurrentIndex(view->model()->index(row, 0));
    return view;
  }

  // The point is in viewport coordinates, the same that visualRect gives; an item view takes its
  // mouse events through its viewport, not through itself.
  static void clickAt(QAbstractItemView* view, const QPoint& point) {
    // The plan rows show their buttons while the pointer is over them.
    QCursor::setPos(view->viewport()->mapToGlobal(point));
    QTest::mouseMove(view->viewport(), point);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }

  // The first button at the row's end: "Del Forever" for an item in the trash.
  void clickFirstRowButton(QAbstractItemView* view) {
    const QModelIndex current = view->currentIndex();
    const QRect rect = view->visualRect(current);
    if (auto* days = qobject_cast<pages::DayListView*>(view)) {
      const auto& row =
          static_cast<const pages::DayListModel*>(days->model())->rowAt(current.row());
      ASSERT_FALSE(row.state.swipe.empty());
      // Proves that the action at position 0 is the purge before the click below relies on that
      // position.
      ASSERT_EQ(row.state.swipe.front().action, engine::RowAction::purge);
      // The place comes from the delegate's own geometry, so the click follows the button if the
      // row's layout changes.
      clickAt(view, pages::TaskRowDelegate::geometry(rect, row, true).actions.at(0).center());
      return;
    }
    auto* plans = qobject_cast<pages::PlanListView*>(view);
    ASSERT_NE(plans, nullptr);
    const auto& row = plans->planModel()->rowAt(current.row());
    ASSERT_FALSE(row.state.actions.empty());
    ASSERT_EQ(row.state.actions.front().action, engine::RowAction::purge);
    clickAt(view, pages::PlanRowDelegate::geometry(rect, row, true).actions.at(0).center());
  }

  // Enter opens the item's page; Tab walks to its "Del Forever" and Enter presses it.
  void pressTheEditorsPurge(QAbstractItemView* view) {
    QTest::keyClick(view, Qt::Key_Return);
    f.settle();
    QPushButton* purge = nullptr;
    for (QPushButton* button : stack->currentPage()->findChildren<QPushButton*>(
             QStringLiteral("editorDeleteForeverButton"))) {
      if (button->isVisible()) {
        purge = button;
      }
    }
    ASSERT_NE(purge, nullptr) << "the page offers no Del Forever";
    // The bound ends the walk when Tab goes round without reaching the button; the assertion after
    // the loop then reports it.
    for (int tab = 0; tab < 100 && QApplication::focusWidget() != purge; ++tab) {
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), purge) << "Tab does not reach Del Forever";
    QTest::keyClick(purge, Qt::Key_Return);
  }

  void goThrough(PurgeDoor door, QAbstractItemView* view) {
    switch (door) {
      case PurgeDoor::rowMenu: {
        QTest::keyClick(view, Qt::Key_Menu);
        // The menu has to open without blocking, because keyClick returns only after the key has
        // been handled.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the Menu key opens no menu";
        ASSERT_NE(menu->activeAction(), nullptr);
        ASSERT_EQ(menu->activeAction()->text(), QStringLiteral("Del Forever"))
            << "the menu starts on its first entry";
        QTest::keyClick(menu, Qt::Key_Return);
        break;
      }
      case PurgeDoor::deleteKey:
        QTest::keyClick(view, Qt::Key_Delete);
        break;
      case PurgeDoor::rowButton:
        // A failed assertion in a helper leaves only that helper, so the test itself has to look
        // at HasFatalFailure() afterwards.
        clickFirstRowButton(view);
        break;
      case PurgeDoor::editor:
        pressTheEditorsPurge(view);
        break;
    }
    f.settle();
  }

  // Members are destroyed in reverse order, so the stack goes first, while the routes and the
  // fixture it refers to still exist.
  day::DayPageFixture f;
  pages::RouteTable routes;
  std::unique_ptr<app::PageStack> stack;
  std::int64_t seq = 0;
};

TEST_P(PurgeQuestion, AsksFirstAndOnlyYesPurges) {
  const PurgeAnswer answers[] = {
      {"Escape keeps it", Scripted::dismiss(), false},
      {"Cancel keeps it", Scripted::button("false"), false},
      {"Del Forever purges it", Scripted::button("true"), true},
  };
  for (const PurgeAnswer& a : answers) {
    SCOPED_TRACE(a.name);
    const model::UuidBytes gone = addDeleted("gone");
    f.settle();
    QAbstractItemView* view = openListOn(gone);
    ASSERT_NE(view, nullptr);
    // The records pile up over the three rounds, so each round compares with its own starting
    // count.
    const std::size_t asked = f.dialogs.records().size();
    // The answer must be waiting before the door is used, since the question is answered while
    // goThrough runs.
    f.dialogs.queue(a.answer);
    goThrough(GetParam().door, view);
    if (HasFatalFailure()) {
      return;
    }
    ASSERT_EQ(f.dialogs.records().size(), asked + 1) << "one question, before anything goes";
    const auto& question = f.dialogs.records().back();
    EXPECT_EQ(question.objectName, "confirmDialog");
    EXPECT_EQ(question.title, "Del Forever");
    EXPECT_EQ(question.message, "gone");
    ASSERT_EQ(question.buttons.size(), 2U);
    EXPECT_EQ(question.buttons[0].label, "Cancel");
    EXPECT_EQ(question.buttons[1].label, "Del Forever");
    EXPECT_EQ(f.dialogs.openCount(), 0U);
    EXPECT_EQ(stored(gone), !a.purged);
  }
}

// Ten cases with three answers each. Search is entered through the row's menu and the item's page
// only; the other two lists go through all four doors.
INSTANTIATE_TEST_SUITE_P(
    DoorsAndLists, PurgeQuestion,
    testing::Values(PurgeCase{"MenuThenEnterOnMyDay", PurgeList::myDay, PurgeDoor::rowMenu},
                    PurgeCase{"DeleteKeyOnMyDay", PurgeList::myDay, PurgeDoor::deleteKey},
                    PurgeCase{"RowButtonOnMyDay", PurgeList::myDay, PurgeDoor::rowButton},
                    PurgeCase{"TaskPageFromMyDay", PurgeList::myDay, PurgeDoor::editor},
                    PurgeCase{"MenuThenEnterInSearch", PurgeList::search, PurgeDoor::rowMenu},
                    PurgeCase{"TaskPageFromSearch", PurgeList::search, PurgeDoor::editor},
                    PurgeCase{"MenuThenEnterOnPlans", PurgeList::plans, PurgeDoor::rowMenu},
                    PurgeCase{"DeleteKeyOnPlans", PurgeList::plans, PurgeDoor::deleteKey},
                    PurgeCase{"RowButtonOnPlans", PurgeList::plans, PurgeDoor::rowButton},
                    PurgeCase{"PlanPageFromPlans", PurgeList::plans, PurgeDoor::editor}),
    [](const testing::TestParamInfo<PurgeCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qm::test
