// Tab and Shift+Tab round every page, sheet and picker the navigation menu, the ⋮ menus and
// Settings open, in English and in Chinese, at the program's width and shrunk to the narrowest
// window, and where the keyboard lands after a navigation:
// every stop is in view, enabled and shows its ring, in screen order from the first one.
#include "tests/pages/common/tabcycle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "data/appdatabase.h"
#include "data/planinfosdao.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "pages/common/uimetrics.h"
#include "tests/scenarios/scenariofixture.h"

namespace qm::test::scenarios {
namespace {

using Names = std::vector<std::string>;

// A daily plan that makes today's one task, so that the lists have a row.
class Keyboard : public ScenarioFixture {
 protected:
  // The plan goes into the data file before the program starts, and the wait makes sure its task
  // is listed before a test presses a key. Its details show up in the expected stops: "at" gives
  // the editors a time to clear, and "tag" gives the plan editor a chip.
  void startWithStretch() {
    writeDataFile(profile, [](data::AppDatabase& file) {
      model::Plan plan =
          model::Plan::create(model::PlanModel::fromJson(nlohmann::ordered_json::parse(
              R"({"desc":"Stretch","trigger":[{"pattern":"DateRP","every":"day"}],"at":"08:30",)"
              R"("tag":["home"],"off":false,"comment":""})")));
      plan.seq = 1000;
      data::PlanInfosDao(file).insertPlan(plan);
    });
    startProgram();
    ASSERT_TRUE(waitFor([this] { return dayRows().size() == 1; }))
        << testing::PrintToString(dayRows());
  }

  // Asks the application and not the main window, so the answer follows the keyboard into sheets,
  // dialogs and pickers too.
  static std::string focused() { return tabcycle_detail::nameOf(QApplication::focusWidget()); }

  // Presses Tab until the control of the name has the focus; false when it never comes.
  bool tabTo(const char* name) {
    // The focus is checked before each press, so a control that already has it takes no Tab at
    // all. The limit ends the loop when the name is not in the ring: the longest list of stops
    // below, the plan editor's, has 21, so 40 presses go round it at least once.
    for (int presses = 0; presses < 40 && focused() != name; ++presses) {
      press(Qt::Key_Tab);
    }
    return focused() == name;
  }

  // Opens the navigation menu with Ctrl+M and goes to the entry with the arrows and Return.
  void goWithTheMenu(const char* entry) {
    press(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(window().isMenuOpen()) << "Ctrl+M did not open the menu";
    // The limit ends the loop for an entry the menu lacks, and the ASSERT below then shows which
    // control was reached in its place.
    for (int presses = 0; presses < 12 && focused() != entry; ++presses) {
      press(Qt::Key_Down);
    }
    ASSERT_EQ(focused(), entry);
    press(Qt::Key_Return);
    // Callers press their next keys right after this returns. The menu has to be closed by then,
    // or it would take keys meant for the page.
    ASSERT_TRUE(waitFor([this] { return !window().isMenuOpen(); })) << "the entry did not go";
    pump();
  }

  // Opens the ⋮ menu of the button from the keyboard (Tab to it, Space) and takes the entry with
  // the arrows and Return.
  void chooseWithKeys(const char* menuButton, const char* entry) {
    ASSERT_TRUE(tabTo(menuButton)) << "Tab never reached " << menuButton;
    // A tool button's menu runs an event loop of its own while it is open: the keys go to it
    // from there.
    std::string reached;
    // Set up before Space is pressed, because that press does not return until the menu has
    // closed. The timer then fires inside the menu's own loop, while the menu is the active popup.
    // It writes to the local variable reached, so it has to run before this function returns.
    QTimer::singleShot(0, &window(), [&reached, entry] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // Without a popup no key is sent and reached stays empty, so the ASSERT at the end reports
      // the entry as missing.
      if (!menu) {
        return;
      }
      // No action is active until one is highlighted. The name is then empty, which matches no
      // entry, so the loop below presses Down.
      const auto active = [menu] {
        return menu->activeAction() ? menu->activeAction()->objectName().toStdString() : "";
      };
      for (int presses = 0; presses < 12 && active() != entry; ++presses) {
        QTest::keyClick(menu, Qt::Key_Down);
      }
      reached = active();
      // Escape closes the menu when the entry was not found. Left open, the menu would keep its
      // loop running, the press of Space would never return and the test would hang.
      QTest::keyClick(menu, reached == entry ? Qt::Key_Return : Qt::Key_Escape);
    });
    press(Qt::Key_Space);
    pump();
    ASSERT_EQ(reached, entry) << "the menu of " << menuButton << " has no " << entry;
  }

  // Adds the category "Work" from the plans page's menu and goes to it with the navigation menu.
  void goToANewCategory() {
    goWithTheMenu("menuEntry-plans");
    chooseWithKeys("plansMenuButton", "plansMenu-add_category");
    // The editor has to put the focus in the name field by itself, since the name is typed without
    // a Tab before it.
    ASSERT_TRUE(waitFor([] { return focused() == "categoryNameField"; })) << focused();
    type(QStringLiteral("Work"));
    ASSERT_TRUE(tabTo("editorSaveButton"));
    press(Qt::Key_Space);
    // Saving leads back to the plans page. Ctrl+M pressed earlier could still reach the editor.
    ASSERT_TRUE(waitFor([this] { return pageName() == "plansPage"; })) << pageName();
    press(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(window().isMenuOpen()) << "Ctrl+M did not open the menu";
    // The end of the entry's name is not known beforehand, so goWithTheMenu, which needs the full
    // name, can't be used. rfind with position 0 looks at the start of the text only: it gives 0
    // when the name begins with the prefix and npos otherwise.
    for (int presses = 0; presses < 12 && focused().rfind("menuEntry-category-", 0) != 0;
         ++presses) {
      press(Qt::Key_Down);
    }
    ASSERT_EQ(focused().rfind("menuEntry-category-", 0), 0U) << focused();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return !window().isMenuOpen(); })) << "the entry did not go";
    pump();
  }

  // The fault of the focused control, empty when a user sees where the keyboard is.
  static std::string focusFault() {
    // The control is measured against its own top-level window, which is the dialog itself when
    // the focus is in a dialog.
    QWidget* now = QApplication::focusWidget();
    return tabcycle_detail::faultOf(now, now ? now->window() : nullptr);
  }
};

// Declared ahead because the two types need each other: CycleCase takes the fixture in prepare,
// and the fixture's parameter holds a CycleCase. A reference to a type not yet defined is enough
// for the signature of prepare.
class TabCycleTest;

// One place to walk round. prepare runs when the program already shows My Day with its one task.
// The name it returns must be the first of stops, and stops does not repeat it at the end,
// although the walk comes back to it. name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct CycleCase {
  std::string name;
  // Brings the program where the walk starts and names the control it starts from.
  std::function<const char*(TabCycleTest&)> prepare;
  // The stops from the start, in the order they stand on the screen.
  Names stops;
  // GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
  // failure would show the bytes of the struct and not the name of the case.
  friend void PrintTo(const CycleCase& value, std::ostream* out) { *out << value.name; }
};

// A page in a language at a width: Chinese labels take other widths, and at the narrowest window
// rows wrap and cards stack, which must not change the order Tab takes.
enum class Width { wide, shrunk };
// A free function next to the enum, as an enum can't hold a friend. GoogleTest finds it through
// the namespace and uses it for the third part of the parameter tuple.
void PrintTo(Width width, std::ostream* out) {
  *out << (width == Width::shrunk ? "shrunk to 360 px" : "1150 px");
}
using CycleInLanguage = std::tuple<CycleCase, std::string, Width>;

// Adds the parameter to a fixture that already derives from testing::Test, hence
// WithParamInterface and not TestWithParam. The prepare functions are lambdas outside the class
// and can't call protected members, so the using declarations below make the helpers public. A
// case that needs another protected helper has to have it added there.
class TabCycleTest : public Keyboard, public testing::WithParamInterface<CycleInLanguage> {
 public:
  // What prepare needs of the fixture.
  using Keyboard::answerDialog;
  using Keyboard::chooseWithKeys;
  using Keyboard::dayRows;
  using Keyboard::find;
  using Keyboard::goToANewCategory;
  using Keyboard::goWithTheMenu;
  using Keyboard::keyOnRow;
  using Keyboard::pageName;
  using Keyboard::press;
  using Keyboard::pump;
  using Keyboard::tabTo;
  using Keyboard::type;
  using Keyboard::waitFor;

  // Adds the account "Reading" on the progress page by keys.
  void addAnAccount() {
    goWithTheMenu("menuEntry-progress");
    // EXPECT lets the steps go on after a failure, but the failure is still recorded and the test
    // fails.
    EXPECT_TRUE(tabTo("progressAddButton"));
    press(Qt::Key_Space);
    // Typed without a Tab before it, so the sheet has to open with the focus in its name field.
    type(QStringLiteral("Reading"));
    press(Qt::Key_Return);
  }

  // Adds the account "Reading" and opens its editor by keys.
  void openANewAccount() {
    addAnAccount();
    // Called without a key, keyOnRow opens the row, as it does for tasks and plans in the cases
    // below.
    EXPECT_TRUE(keyOnRow("progressAccountView", "Reading"));
    pump();
  }
};

// Walks the ring of stops once in each direction from the control prepare names, and holds the
// result against the case's list, the places on the screen and the way back. The order of the
// steps matters: the language is set before the program starts, and the window is shrunk before
// prepare opens anything, so that pages, sheets and pickers are laid out at the width under test.
TEST_P(TabCycleTest, EveryStopIsShownWithItsRingInScreenOrderBothWays) {
  const auto& [c, language, width] = GetParam();
  // Written to the preferences before the program starts, so that even the first page is built
  // with the labels of this language.
  profile.preferences->setString("settings_locale", language);
  startWithStretch();
  if (width == Width::shrunk) {
    window().resize(pages::ui::kWindowMinWidth, window().height());
    pump();
    // A window can't get narrower than its contents allow. If a widget held it open, the walk
    // would run at a greater width and say nothing about the narrowest one, so the width is
    // checked after the resize.
    ASSERT_EQ(window().width(), pages::ui::kWindowMinWidth);
  }
  const char* start = c.prepare(*this);
  // A failed ASSERT in a helper leaves only that helper: prepare goes on and still returns its
  // name. Without this check the walk would start on the wrong page and report stops that have
  // nothing to do with the real failure.
  ASSERT_FALSE(HasFatalFailure());
  QWidget* first = find(start);
  ASSERT_NE(first, nullptr) << "no visible " << start;
  // The checks after the walk are all EXPECT, so that one run shows every way in which the ring
  // differs.
  const TabCycle cycle = walkTabCycle(first);
  EXPECT_TRUE(cycle.forwardCloses) << "Tab never came back to " << start;
  EXPECT_TRUE(cycle.backwardCloses) << "Shift+Tab never came back to " << start;
  EXPECT_EQ(cycle.forward, c.stops);
  EXPECT_EQ(screenOrderFaults(cycle), Names{}) << "Tab goes against the screen there";
  // The two lists are compared as they stand, so the walk has to report the stops of Shift+Tab in
  // the order of Tab, beginning with the same control.
  EXPECT_EQ(cycle.backward, cycle.forward) << "Shift+Tab takes another way back";
  EXPECT_EQ(cycle.faults, Names{});
}

// Each case begins on My Day, where startWithStretch leaves the program. One list of stops serves
// both languages and both widths, so a control that changes its place in the ring when the page
// gets narrow fails the case. Names need not be unique within a list: two stops with the same name
// are written twice.
const CycleCase kCycleCases[] = {
        CycleCase{"MyDay",
                  [](TabCycleTest&) { return "pageMenuButton"; },
                  {"pageMenuButton", "myDayDayLine", "filterButton", "myDayMenuButton",
                   "dayTaskListView", "listHeaderNextDay", "addTaskBar"}},
        CycleCase{"MyDayFiltered",
                  [](TabCycleTest& f) {
                    EXPECT_TRUE(f.tabTo("filterButton"));
                    f.press(Qt::Key_Space);
                    // "str" also finds "Stretch", so the list keeps its row and stays a stop. The
                    // only difference from MyDay is the banner's clear button in front of the
                    // list.
                    f.type(QStringLiteral("str"));
                    f.press(Qt::Key_Return);
                    return "pageMenuButton";
                  },
                  {"pageMenuButton", "myDayDayLine", "filterButton", "myDayMenuButton",
                   "filterBannerClear", "dayTaskListView", "listHeaderNextDay", "addTaskBar"}},
        CycleCase{"MyTaskWithoutTasks",
                  [](TabCycleTest& f) {
                    // The plan's task does not show on this page, and the list without rows is no
                    // stop. Compared with MyDay, the day line, the list and the footer's button
                    // are gone.
                    f.goWithTheMenu("menuEntry-myTask");
                    return "pageMenuButton";
                  },
                  {"pageMenuButton", "filterButton", "myDayMenuButton", "addTaskBar"}},
        CycleCase{"NavigationMenu",
                  [](TabCycleTest& f) {
                    // The entries are the whole ring: while the menu is open, Tab must not get to
                    // the page behind it.
                    f.press(Qt::Key_M, Qt::ControlModifier);
                    return "menuEntry-myDay";
                  },
                  {"menuEntry-myDay", "menuEntry-myTask", "menuEntry-progress", "menuEntry-plans",
                   "menuEntry-search", "menuEntry-settings"}},
        CycleCase{"NewTaskSheet",
                  [](TabCycleTest& f) {
                    // The walk starts at the first control on the screen, not at the one that has
                    // the focus when the sheet opens. Text typed right after Ctrl+N goes to the
                    // task's text, which is the third stop.
                    f.press(Qt::Key_N, Qt::ControlModifier);
                    return "newItemCancel";
                  },
                  {"newItemCancel", "newItemAdd", "newItemText", "reminderSwitchSwitch",
                   "startTimeField", "durationField", "dateField", "dateFieldClear"}},
        CycleCase{"FilterSheet",
                  [](TabCycleTest& f) {
                    EXPECT_TRUE(f.tabTo("filterButton"));
                    // No keyword is typed, so there is nothing to clear. With "Str" typed, as in
                    // SearchWithAKeyword, filterKeywordClear follows the field.
                    f.press(Qt::Key_Space);
                    return "filterKeyword";
                  },
                  {"filterKeyword", "moreSectionHeader", "filterShowDeleted", "filterShowChildren",
                   "filterClear", "filterConfirm"}},
        CycleCase{"TaskPage",
                  [](TabCycleTest& f) {
                    // The task has the plan's time, 08:30, so startTimeClear is a stop here. The
                    // sheet for a new task has the same time field without it.
                    EXPECT_TRUE(f.keyOnRow("dayTaskListView", "Stretch"));
                    f.pump();
                    return "editorBackButton";
                  },
                  {"editorBackButton", "editorCancelButton", "editorSaveButton", "contentFieldText",
                   "taskCompletedSwitch", "reminderSwitchSwitch", "startTimeField",
                   "startTimeClear", "durationField", "dateField", "dateFieldClear",
                   "relationshipSectionHeader", "styleSectionHeader", "taskDetailsMoreHeader",
                   "editorDeleteButton", "editorCopyButton"}},
        CycleCase{"DeleteQuestion",
                  [](TabCycleTest& f) {
                    EXPECT_TRUE(f.keyOnRow("dayTaskListView", "Stretch"));
                    f.pump();
                    EXPECT_TRUE(f.tabTo("editorDeleteButton"));
                    // The question's two buttons are the whole ring, so Tab must not return to the
                    // task page beneath it. Cancel comes first.
                    f.press(Qt::Key_Space);
                    return "confirmDialogCancel";
                  },
                  {"confirmDialogCancel", "confirmDialogConfirm"}},
        CycleCase{"PlansPage",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-plans");
                    return "pageMenuButton";
                  },
                  {"pageMenuButton", "filterButton", "plansMenuButton", "planListView",
                   "plansAddButton"}},
        CycleCase{"PlanEditor",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-plans");
                    // The stops below follow from the plan that was stored: triggerCard0 is its
                    // one daily trigger, and tagChip its one tag, "home". tagEditorAdd stands
                    // there twice because two stops in a row have that name.
                    EXPECT_TRUE(f.keyOnRow("planListView", "Stretch"));
                    f.pump();
                    return "editorBackButton";
                  },
                  {"editorBackButton",
                   "editorCancelButton",
                   "editorSaveButton",
                   "editorMenuButton",
                   "descriptionText",
                   "planAddTrigger",
                   "triggerCard0",
                   "startTimeField",
                   "startTimeClear",
                   "durationField",
                   "tagEditorAdd",
                   "tagEditorAdd",
                   "tagChip",
                   "planCategory",
                   "planComment",
                   "planControlsSectionHeader",
                   "relationshipSectionHeader",
                   "styleSectionHeader",
                   "planDetailsMoreHeader",
                   "editorDeleteButton",
                   "editorCopyButton"}},
        CycleCase{"ProgressPageWithAnAccount",
                  [](TabCycleTest& f) {
                    // Without an account the list is no place for the keyboard, as the landing
                    // case for Progress shows. The one added here makes progressAccountView a
                    // stop.
                    f.addAnAccount();
                    return "pageMenuButton";
                  },
                  {"pageMenuButton", "progressAddButton", "progressAccountView"}},
        CycleCase{"AccountEditor",
                  [](TabCycleTest& f) {
                    f.openANewAccount();
                    return "editorBackButton";
                  },
                  {"editorBackButton", "editorCancelButton", "editorSaveButton", "editorMenuButton",
                   "progressEditorName", "progressEditorDescription", "progressMinusButton",
                   "progressPlusButton", "progressRecentChanges", "progressDetailsMoreHeader",
                   "editorDeleteButton", "editorCopyButton"}},
        CycleCase{"SearchWithAKeyword",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-search");
                    // The menu leaves the focus in the keyword field, so the text needs no Tab
                    // before it. Return is not pressed, so there are no results yet and the ring
                    // ends with filterConfirm.
                    f.type(QStringLiteral("Str"));
                    return "pageBackButton";
                  },
                  {"pageBackButton", "filterKeyword", "filterKeywordClear", "moreSectionHeader",
                   "filterShowDeleted", "filterShowChildren", "filterClear", "filterConfirm"}},
        CycleCase{"SearchResults",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-search");
                    f.type(QStringLiteral("Str"));
                    // Return runs the search, and the list with the task it finds becomes one more
                    // stop at the end.
                    f.press(Qt::Key_Return);
                    return "pageBackButton";
                  },
                  {"pageBackButton", "filterKeyword", "filterKeywordClear", "moreSectionHeader",
                   "filterShowDeleted", "filterShowChildren", "filterClear", "filterConfirm",
                   "dayTaskListView"}},
        CycleCase{"AnAccountsModes",
                  [](TabCycleTest& f) {
                    f.openANewAccount();
                    // The list of modes is a single stop, however many modes it offers.
                    f.chooseWithKeys("editorMenuButton", "editorMenu-switch_mode");
                    return "dialogList";
                  },
                  {"dialogList", "dialogCancel"}},
        CycleCase{"Licences",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-settings");
                    EXPECT_TRUE(f.tabTo("licensesRow"));
                    f.press(Qt::Key_Return);
                    return "pageBackButton";
                  },
                  {"pageBackButton", "licensesList"}},
        CycleCase{"LicenceText",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-settings");
                    EXPECT_TRUE(f.tabTo("licensesRow"));
                    f.press(Qt::Key_Return);
                    // The first Return opens the list of licences, which takes the focus. The
                    // second opens the entry that is current there, without an arrow key in
                    // between.
                    f.press(Qt::Key_Return);
                    return "pageBackButton";
                  },
                  {"pageBackButton", "licenseDetailText"}},
        CycleCase{"ImportTasks",
                  [](TabCycleTest& f) {
                    f.chooseWithKeys("myDayMenuButton", "myDayMenu-import");
                    return "importBackButton";
                  },
                  {"importBackButton", "importConfirmButton", "importTextField"}},
        CycleCase{
            "MultiSelectTasks",
            [](TabCycleTest& f) {
              f.chooseWithKeys("myDayMenuButton", "myDayMenu-multi-select");
              // A row chosen, so that the actions below the list take the keyboard.
              f.press(Qt::Key_Space);
              return "multiSelectBackButton";
            },
            {"multiSelectBackButton", "multiSelectAllButton", "dayTaskListView",
             "multiSelectNoDateButton", "multiSelectSpecifyDateButton", "multiSelectDeleteButton"}},
        CycleCase{"ImportPlan",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-plans");
                    f.chooseWithKeys("plansMenuButton", "plansMenu-import");
                    return "importBackButton";
                  },
                  {"importBackButton", "importConfirmButton", "importTextField"}},
        CycleCase{"AddCategory",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-plans");
                    f.chooseWithKeys("plansMenuButton", "plansMenu-add_category");
                    return "editorBackButton";
                  },
                  {"editorBackButton", "editorCancelButton", "editorSaveButton",
                   "categoryNameField", "categoryDescriptionField", "categorySequenceField"}},
        CycleCase{"MultiSelectPlans",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-plans");
                    f.chooseWithKeys("plansMenuButton", "plansMenu-select_multiple");
                    // As with tasks, a row has to be chosen before the action below the list
                    // becomes a stop. Plans have Delete alone where tasks have three actions.
                    f.press(Qt::Key_Space);
                    return "multiSelectBackButton";
                  },
                  {"multiSelectBackButton", "multiSelectAllButton", "planListView",
                   "multiSelectDeleteButton"}},
        CycleCase{"NewPlanSheet",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-plans");
                    // The same keys as in NewTaskSheet, but on the plans page they open the sheet
                    // for a plan, which has a category and neither a start time nor a date.
                    f.press(Qt::Key_N, Qt::ControlModifier);
                    return "newItemCancel";
                  },
                  {"newItemCancel", "newItemAdd", "newItemText", "reminderSwitchSwitch",
                   "durationField", "newItemCategory"}},
        CycleCase{"ImportMultiple",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-plans");
                    EXPECT_TRUE(f.keyOnRow("planListView", "Stretch"));
                    f.pump();
                    // The entry switches the description to the mode that has
                    // descriptionEditButton, and that button opens the import page walked here.
                    f.chooseWithKeys("editorMenuButton", "editorMenu-toggleDescMode");
                    EXPECT_TRUE(f.tabTo("descriptionEditButton"));
                    f.press(Qt::Key_Space);
                    return "importBackButton";
                  },
                  {"importBackButton", "importConfirmButton", "importTextField"}},
        CycleCase{"NewAccountSheet",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-progress");
                    EXPECT_TRUE(f.tabTo("progressAddButton"));
                    f.press(Qt::Key_Space);
                    return "newItemCancel";
                  },
                  {"newItemCancel", "newItemAdd", "progressNameField", "progressModeTime",
                   "progressModeCount"}},
        CycleCase{"ChangeLog",
                  [](TabCycleTest& f) {
                    f.openANewAccount();
                    EXPECT_TRUE(f.tabTo("progressRecentChanges"));
                    // The change log is a page of its own above the account's editor, so none of
                    // the editor's stops may turn up in this ring.
                    f.press(Qt::Key_Return);
                    return "pageBackButton";
                  },
                  // The entries of the log are no stops: they do nothing.
                  {"pageBackButton"}},
        CycleCase{"ACategory",
                  [](TabCycleTest& f) {
                    f.goToANewCategory();
                    return "pageMenuButton";
                  },
                  // Without plans: the header and the add button.
                  {"pageMenuButton", "filterButton", "plansMenuButton", "plansAddButton"}},
        CycleCase{
            "EditCategory",
            [](TabCycleTest& f) {
              f.goToANewCategory();
              // A category that exists can be deleted, so this ring has the six stops of
              // AddCategory and editorDeleteButton after them.
              f.chooseWithKeys("plansMenuButton", "plansMenu-edit_category");
              return "editorBackButton";
            },
            {"editorBackButton", "editorCancelButton", "editorSaveButton", "categoryNameField",
             "categoryDescriptionField", "categorySequenceField", "editorDeleteButton"}},
        CycleCase{"APreviewOfTomorrow",
                  [](TabCycleTest& f) {
                    // Ctrl+PageDown asks before it goes to the next day, so the dialog has to be
                    // answered before Tab can look for the button that generates the preview.
                    f.press(Qt::Key_PageDown, Qt::ControlModifier);
                    f.answerDialog("viewDateConfirm");
                    EXPECT_TRUE(f.tabTo("listHeaderGenerate"));
                    f.press(Qt::Key_Space);
                    EXPECT_TRUE(f.waitFor([&f] { return f.dayRows().size() == 1; }));
                    EXPECT_TRUE(f.keyOnRow("dayTaskListView", "Stretch"));
                    // A preview opens pTaskDetailPage and not the taskDetailPage of today's task.
                    // Its ring is shorter: it has a link in the notice about converting, but no
                    // switches, duration, date or Copy.
                    EXPECT_TRUE(f.waitFor([&f] { return f.pageName() == "pTaskDetailPage"; }));
                    return "editorBackButton";
                  },
                  {"editorBackButton", "editorCancelButton", "editorSaveButton",
                   "convertNoticeLink", "contentFieldText", "startTimeField", "startTimeClear",
                   "taskDetailsMoreHeader", "editorDeleteButton"}},
        CycleCase{"TimeZonePicker",
                  [](TabCycleTest& f) {
                    f.goWithTheMenu("menuEntry-settings");
                    EXPECT_TRUE(f.tabTo("timezoneRow"));
                    // The picker opens above the settings page. Its list is one stop for all the
                    // time zones, between the search field and Cancel.
                    f.press(Qt::Key_Return);
                    return "timezoneSearch";
                  },
                  {"timezoneSearch", "timezoneList", "timezonePickerCancel"}},
        CycleCase{
            "DayStartPicker",
            [](TabCycleTest& f) {
              f.goWithTheMenu("menuEntry-settings");
              EXPECT_TRUE(f.tabTo("dayStartRow"));
              // Hours and minutes are two stops of their own, so both can be set without the
              // mouse.
              f.press(Qt::Key_Return);
              return "clockPickerHours";
            },
            {"clockPickerHours", "clockPickerMinutes", "clockPickerCancel", "clockPickerConfirm"}},
        CycleCase{
            "FullImport",
            [](TabCycleTest& f) {
              f.goWithTheMenu("menuEntry-settings");
              EXPECT_TRUE(f.tabTo("fullImportButton"));
              // Unlike the other import pages, this one can also read a file, so importFileButton
              // is an extra stop between Back and Import.
              f.press(Qt::Key_Space);
              return "importBackButton";
            },
            {"importBackButton", "importFileButton", "importConfirmButton", "importTextField"}}};

// Every case runs four times: in two languages, each at two widths.
INSTANTIATE_TEST_SUITE_P(Pages, TabCycleTest,
                         testing::Combine(testing::ValuesIn(kCycleCases),
                                          testing::Values(std::string("en"), std::string("zh")),
                                          testing::Values(Width::wide, Width::shrunk)),
                         [](const testing::TestParamInfo<CycleInLanguage>& param) {
                           // Gives names such as MyDay_en and MyDay_zh_shrunkTo360. GoogleTest
                           // needs each name in the suite to be different, so the language and the
                           // width both have to be in it.
                           return std::get<0>(param.param).name + "_" + std::get<1>(param.param) +
                                  (std::get<2>(param.param) == Width::shrunk ? "_shrunkTo360" : "");
                         });

// The settings page is long: every one of its controls comes into view as Tab reaches it.
TEST_F(Keyboard, TheSettingsPageScrollsEachStopIntoViewBothWays) {
  startWithStretch();
  goWithTheMenu("menuEntry-settings");
  // No list of stops is written out for this page. The test checks that the ring closes both ways,
  // follows the screen and has the right controls near its two ends.
  const TabCycle cycle = walkTabCycle(find("settingsBackButton"));
  EXPECT_TRUE(cycle.forwardCloses);
  EXPECT_TRUE(cycle.backwardCloses);
  EXPECT_EQ(cycle.backward, cycle.forward);
  EXPECT_EQ(screenOrderFaults(cycle), Names{});
  EXPECT_EQ(cycle.faults, Names{});
  // Guards the index and the call of back() below, which are undefined on a list that is too
  // short.
  ASSERT_GE(cycle.forward.size(), 3U);
  // The start is at index 0, so index 1 is what the first Tab reaches. A scroll area that took the
  // focus would stand here, between the back button and the language.
  EXPECT_EQ(cycle.forward[1], "languageSegments-system") << "the scroll area is no stop";
  EXPECT_EQ(cycle.forward.back(), "licensesRow");
}

// Shift+Tab from the typed plan reaches ← through Import, as on the screen, and Enter there asks
// before the text is dropped.
TEST_F(Keyboard, LeavingImportPlanWithATypedPlanAsksFirst) {
  startWithStretch();
  goWithTheMenu("menuEntry-plans");
  chooseWithKeys("plansMenuButton", "plansMenu-import");
  ASSERT_EQ(focused(), "importTextField");
  type(QStringLiteral(R"({"desc":"Walk"})"));
  // The text field is the third and last stop of this page, so two steps back pass Import and end
  // on the back button.
  press(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(focused(), "importConfirmButton");
  press(Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(focused(), "importBackButton");
  press(Qt::Key_Return);
  QDialog* question = openDialog();
  ASSERT_NE(question, nullptr) << "the typed plan was dropped without a question";
  EXPECT_EQ(question->objectName(), QStringLiteral("unsavedChangesDialog"));
  // The question lies over the import page, which must stay open until there is an answer.
  EXPECT_EQ(pageName(), "importDialog");
  answerDialog("unsavedChangesDiscard");
  EXPECT_TRUE(waitFor([this] { return pageName() == "plansPage"; })) << pageName();
  // Discarding must not store the typed plan: "Walk" is missing and only the plan written at the
  // start is listed.
  EXPECT_EQ(planRows(), Names{"Stretch"});
}

// A menu entry and the control that must have the focus after it. Both are the object names of
// controls, held as string literals, so nothing has to free them.
struct LandingCase {
  const char* entry;
  // Where the keyboard is once the page shows: its list, its first field, or the header's first
  // button when the page has nothing else to start on.
  const char* focused;
  friend void PrintTo(const LandingCase& c, std::ostream* out) { *out << c.entry; }
};

// Adds only the parameter: the steps and helpers are those of Keyboard.
class LandingTest : public Keyboard, public testing::WithParamInterface<LandingCase> {};

TEST_P(LandingTest, TheMenuLeavesTheKeyboardOnAControlThatShowsItsRing) {
  startWithStretch();
  // From a page that is not the first one, so that the page shown last is really left.
  goWithTheMenu("menuEntry-plans");
  goWithTheMenu(GetParam().entry);
  // focused() returns a std::string, so this compares the texts of the names and not two pointers.
  EXPECT_EQ(focused(), GetParam().focused);
  // The right control is not enough: it also has to be in view and show its ring, or a user could
  // not tell where the keyboard is.
  EXPECT_EQ(focusFault(), "");
}

// My Task and Progress have no rows when the only plan is a daily one, so the keyboard lands on
// the first button of their header. There is no case for menuEntry-plans, because the test already
// stands on that page when it takes the entry.
INSTANTIATE_TEST_SUITE_P(Destinations, LandingTest,
                         testing::Values(LandingCase{"menuEntry-myDay", "dayTaskListView"},
                                         LandingCase{"menuEntry-myTask", "pageMenuButton"},
                                         LandingCase{"menuEntry-progress", "pageMenuButton"},
                                         LandingCase{"menuEntry-search", "filterKeyword"},
                                         LandingCase{"menuEntry-settings", "settingsBackButton"}),
                         [](const testing::TestParamInfo<LandingCase>& param) {
                           // "menuEntry-" has 10 characters, so "menuEntry-myDay" becomes "myDay".
                           // The hyphen has to go, as GoogleTest does not allow it in a test's
                           // name. An entry shorter than 10 characters would make substr throw.
                           return std::string(param.param.entry).substr(10);
                         });

// Covers two ways back, Alt+Left from a page opened in Settings and Escape from a task's page.
// Each has to return the focus to the control that opened the page, not to the first stop, or a
// keyboard user would start again from the top.
TEST_F(Keyboard, APageLeftForAnotherComesBackWithTheKeyboardWhereItWas) {
  startWithStretch();
  goWithTheMenu("menuEntry-settings");
  ASSERT_TRUE(tabTo("licensesRow"));
  press(Qt::Key_Return);
  ASSERT_EQ(pageName(), "licensesPage");
  EXPECT_EQ(focused(), "licensesList");
  press(Qt::Key_Left, Qt::AltModifier);
  ASSERT_EQ(pageName(), "settingsPage");
  EXPECT_EQ(focused(), "licensesRow") << "back on the row that opened the licences";
  // The row is the last stop of a long page, so it is out of sight if the page comes back scrolled
  // to its top.
  EXPECT_EQ(focusFault(), "") << "the row is scrolled into view with its ring";

  // My Day's task page, left with Escape, gives the list back on the same row.
  goWithTheMenu("menuEntry-myDay");
  ASSERT_TRUE(keyOnRow("dayTaskListView", "Stretch"));
  ASSERT_EQ(pageName(), "taskDetailPage");
  press(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([this] { return pageName() == "myDayPage"; })) << pageName();
  EXPECT_EQ(focused(), "dayTaskListView");
  EXPECT_EQ(focusFault(), "");
  const auto* view = find<QListView>("dayTaskListView");
  ASSERT_NE(view, nullptr);
  // The focus on the list does not say which row it is on. The current index does, and the arrow
  // keys go on from there.
  EXPECT_EQ(view->currentIndex().data(Qt::DisplayRole).toString(), QStringLiteral("Stretch"));
}

// A day that starts empty made its footer's controls before any task row: the first task added
// still comes before the footer in the Tab order, as on the screen.
TEST_F(Keyboard, TheFirstTaskOfAnEmptyDayComesBeforeItsFooter) {
  // startWithStretch is not used here, as its plan would put a row on the page before the footer's
  // controls are made.
  startProgram();
  // The empty day's footer, made before any task row.
  ASSERT_TRUE(waitFor([this] { return find("listHeaderNextDay") != nullptr; }));
  press(Qt::Key_N, Qt::ControlModifier);
  // The new sheet has the focus in its text field, so the task is typed and then added with
  // Return, without a Tab.
  type(QStringLiteral("Buy milk"));
  press(Qt::Key_Return);
  ASSERT_TRUE(waitFor([this] { return dayRows().size() == 1; }))
      << testing::PrintToString(dayRows());
  const TabCycle cycle = walkTabCycle(find("pageMenuButton"));
  EXPECT_TRUE(cycle.forwardCloses);
  EXPECT_EQ(cycle.backward, cycle.forward);
  EXPECT_EQ(cycle.faults, Names{});
  const auto list = std::find(cycle.forward.begin(), cycle.forward.end(), "dayTaskListView");
  // Has to stop the test when the list is missing: list would be the end iterator, and list + 1
  // below would go past it.
  ASSERT_NE(list, cycle.forward.end()) << testing::PrintToString(cycle.forward);
  // The end of a range is left out, so list + 1 keeps the list itself as the last name. Only the
  // part up to the list is compared: a footer control that came too early would stand in it and
  // break the equality, while the order after the list is left to the MyDay case.
  EXPECT_EQ(std::vector<std::string>(cycle.forward.begin(), list + 1),
            (Names{"pageMenuButton", "myDayDayLine", "filterButton", "myDayMenuButton",
                   "dayTaskListView"}))
      << testing::PrintToString(cycle.forward);
}

}  // namespace
}  // namespace qm::test::scenarios
