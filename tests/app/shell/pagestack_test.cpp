/*
 * Checks how the window's stack of pages follows the router: go replaces the stack, push adds a
 * page over the kept one, and pop returns to it. Routes with small factories stand in for real
 * pages and record what was made. Further tests cover leaving an editor with unsaved changes,
 * where the keyboard starts on a new page, and what is shown when a page cannot be made. The last
 * group opens routes that load a stored item by its id. Pages leave the stack through deferred
 * deletion, which the tests deliver themselves before they check what is left.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringListModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/shell/idroutes.h"
#include "app/shell/notfoundpage.h"
#include "data/planinfosdao.h"
#include "data/taskprogressdao.h"
#include "engine/editcontroller.h"
#include "model/enums.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/progressdebtmodel.h"
#include "pages/common/entityeditor.h"
#include "pages/common/focusorder.h"
#include "pages/common/importdialog.h"
#include "pages/common/pageheader.h"
#include "pages/common/routepaths.h"
#include "tests/app/shell/shellfixture.h"

namespace qm::app {
namespace {

// An object given to deleteLater lives until its DeferredDelete event is delivered. This delivers
// those events now, for all objects.
void dropDeletedPages() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives an empty string when the page has no title label, so a comparison fails with a readable
// message instead of a crash.
std::string titleOf(QWidget* page) {
  auto* title = page->findChild<QLabel*>(QStringLiteral("pageTitle"));
  return title ? title->text().toStdString() : std::string();
}

std::string messageOf(QWidget* page) {
  auto* message = page->findChild<QLabel*>(QStringLiteral("notFoundMessage"));
  return message ? message->text().toStdString() : std::string();
}

// The draft of one text, for an editor page.
class NoteController final
    : public engine::DraftController<std::string, engine::EntityEditController> {
 public:
  NoteController() : DraftController("note") {}
  // The answer decides whether leaving the editor asks first, so a test raises the question merely
  // by setting another value.
  bool hasChanges() const override { return draftDiffers(); }
  std::vector<std::string> validate() const override { return {}; }
  model::DraftType draftType() const override { return model::DraftType::task; }
  bool isDeleted() const override { return false; }
  bool canCopy() const override { return false; }
  std::unique_ptr<engine::EntityEditController> copyController() const override {
    // A fresh note that takes nothing over from this one; canCopy is false, so the editor is told
    // not to offer a copy.
    return std::make_unique<NoteController>();
  }
  void markSaved() override {}
};

class PageStackTest : public ::testing::Test {
 protected:
  // "/edit": an editor frame over the note, which closes itself by going back.
  void addEditorRoute(NoteController& note) {
    shell.routes.add("edit", "/edit",
                     [&note](pages::RouteContext& context, const pages::RouteMatch&) -> QWidget* {
                       // The close callback runs after this factory has returned, so it keeps the
                       // router's address and no reference to the context parameter.
                       pages::Router* router = &context.router;
                       pages::EntityEditorInput input;
                       input.title = "Edit";
                       // The page works on the caller's note through a pointer, so the note has to
                       // live until the page is deleted.
                       input.controller = &note;
                       input.onClose = [router](std::optional<bool>) { router->pop(); };
                       return new pages::EntityEditor(context.page, std::move(input));
                     });
  }

  test::ShellFixture shell;
};

TEST_F(PageStackTest, ALocationWithoutAPageShowsTheWindowsNotFoundPageWithTheMenuButton) {
  shell.attach();
  QWidget* page = shell.currentPage();
  ASSERT_NE(qobject_cast<NotFoundPage*>(page), nullptr);
  EXPECT_EQ(titleOf(page), "Page Not Found");
  EXPECT_EQ(messageOf(page), "There is no page at /");
  EXPECT_NE(page->findChild<QToolButton*>(QStringLiteral("pageMenuButton")), nullptr);
  EXPECT_EQ(page->findChild<QToolButton*>(QStringLiteral("pageBackButton")), nullptr);
}

TEST_F(PageStackTest, PushKeepsThePageBelowAndPopReturnsToIt) {
  shell.addTestRoute("plans", "/plans");
  shell.addTestRoute("settings", "/settings");
  shell.router.go("/plans");
  shell.attach();
  // A QPointer turns null when its page is deleted, so the comparison after the pop cannot match a
  // stale address.
  QPointer<QWidget> below = shell.currentPage();
  shell.router.push("/settings");
  EXPECT_EQ(shell.window.pages()->count(), 2);
  EXPECT_EQ(shell.currentPage()->objectName(), QStringLiteral("testPage-settings"));
  // One flag per page made, telling whether it was the root: true for the plans at the bottom,
  // false for the settings above.
  EXPECT_EQ(shell.contexts, (std::vector<bool>{true, false})) << "a pushed page is not the root";
  shell.router.pop();
  dropDeletedPages();
  EXPECT_EQ(shell.currentPage(), below.data()) << "the page below was kept, not made again";
  // Two entries for the whole trip: coming back to the plans added no third.
  EXPECT_EQ(shell.made, (std::vector<std::string>{"plans /plans", "settings /settings"}));
  // With one entry left, pop has nothing to return to and changes nothing.
  shell.router.pop();
  EXPECT_EQ(shell.currentPage(), below.data()) << "the bottom page stays";
}

TEST_F(PageStackTest, GoReplacesTheWholeStack) {
  shell.addTestRoute("plans", "/plans");
  shell.addTestRoute("settings", "/settings");
  shell.attach();
  shell.router.push("/settings");
  QPointer<QWidget> pushed = shell.currentPage();
  shell.router.go("/plans");
  // The pushed page is still alive right after go; its pointer turns null once the deletion is
  // delivered.
  dropDeletedPages();
  EXPECT_TRUE(pushed.isNull());
  EXPECT_EQ(shell.window.pages()->count(), 1);
  EXPECT_EQ(shell.router.entries().size(), 1U);
  EXPECT_EQ(shell.currentPage()->objectName(), QStringLiteral("testPage-plans"));
}

TEST_F(PageStackTest, APushedPageHasTheBackButtonAndAltLeftGoesBackToo) {
  shell.addTestRoute("plans", "/plans");
  shell.router.go("/plans");
  shell.attach();
  shell.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window));
  // No route matches this location, so the page pushed is the not-found page, whose header has the
  // arrow here because it is not the root.
  shell.router.push("/nowhere");
  QWidget* page = shell.currentPage();
  auto* back = page->findChild<QToolButton*>(QStringLiteral("pageBackButton"));
  ASSERT_NE(back, nullptr);
  back->click();
  EXPECT_EQ(shell.router.location(), "/plans");
  shell.router.push("/nowhere");
  // Sent to the window, not to the page or its arrow, so this goes through the window's own
  // shortcut.
  QTest::keyClick(&shell.window, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(shell.router.location(), "/plans");
}

TEST_F(PageStackTest, AltLeftAsksAnEditorWithUnsavedChangesInsteadOfLeaving) {
  shell.addTestRoute("plans", "/plans");
  shell.router.go("/plans");
  NoteController note;
  addEditorRoute(note);
  shell.attach();
  shell.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window));

  shell.router.push("/edit");
  QTest::keyClick(&shell.window, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(shell.router.location(), "/plans") << "nothing to lose: it leaves at once";

  shell.router.push("/edit");
  // Changes the draft through the controller, without a text field; that is enough for hasChanges
  // to answer true.
  note.setValue("changed note");
  QTest::keyClick(&shell.window, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(shell.router.location(), "/edit");
  EXPECT_NE(shell.window.findChild<QWidget*>(QStringLiteral("unsavedChangesDialog")), nullptr);
  // The editor page points at the note, a local that is destroyed before the fixture's shell. The
  // page is therefore taken off and deleted while the note still exists.
  shell.router.pop();
  dropDeletedPages();
}

TEST_F(PageStackTest, TheMenuAsksAnEditorWithUnsavedChangesBeforeLeavingIt) {
  shell.addTestRoute("progress", "/progress");
  shell.addTestRoute("plans", "/plans");
  shell.router.go("/plans");
  NoteController note;
  addEditorRoute(note);
  shell.attach();
  shell.router.push("/edit");
  note.setValue("changed note");
  // An assertion inside this lambda ends the lambda only, so the checks after each call decide the
  // test.
  const auto tapProgress = [this] {
    shell.window.openMenu();
    auto* entry = shell.window.findChild<QAbstractButton*>(QStringLiteral("menuEntry-progress"));
    ASSERT_NE(entry, nullptr);
    entry->click();
    dropDeletedPages();
  };
  tapProgress();
  EXPECT_EQ(shell.router.location(), "/edit") << "the question comes first";
  // The destination is remembered while the question is open: Discard carries on to "/progress"
  // without a second tap in the menu.
  auto* discard = shell.window.findChild<QAbstractButton*>(QStringLiteral("unsavedChangesDiscard"));
  ASSERT_NE(discard, nullptr);
  discard->click();
  dropDeletedPages();
  EXPECT_EQ(shell.router.location(), "/progress");
  // The menu replaces the stack, so the plans below the editor are gone as well.
  EXPECT_EQ(shell.router.entries().size(), 1U);
}

// How a page holds its editor frame: the frame is the page, fills a page of its own, or sits
// behind the page's focus proxy.
enum class FrameHolding { page, filling, proxy };

TEST_F(PageStackTest, APushedEditorStartsOnItsFirstFieldAndSpaceThereDoesNotLeave) {
  shell.addTestRoute("plans", "/plans");
  shell.router.go("/plans");
  NoteController note;
  // The route holds this by reference, so one route builds all three kinds of page, depending on
  // the value set before each push.
  FrameHolding holding = FrameHolding::page;
  shell.routes.add(
      "edit", "/edit",
      [&note, &holding](pages::RouteContext& context, const pages::RouteMatch&) -> QWidget* {
        pages::Router* router = &context.router;
        auto* body = new QWidget;
        auto* field = new QLineEdit(body);
        field->setObjectName(QStringLiteral("noteField"));
        (new QVBoxLayout(body))->addWidget(field);
        // textEdited is emitted for typing but not for setText, so the note receives just what the
        // keys below put in.
        QObject::connect(field, &QLineEdit::textEdited, body,
                         [&note](const QString& text) { note.setValue(text.toStdString()); });
        pages::EntityEditorInput input;
        input.title = "Edit";
        input.controller = &note;
        input.body = body;
        input.onClose = [router](std::optional<bool>) { router->pop(); };
        auto* frame = new pages::EntityEditor(context.page, std::move(input));
        // Here the frame is returned as the page. In the two other cases a plain widget holds it,
        // which gives the search for the first field one more level to pass through.
        if (holding == FrameHolding::page) {
          return frame;
        }
        auto* page = new QWidget;
        (new QVBoxLayout(page))->addWidget(frame);
        if (holding == FrameHolding::proxy) {
          // A page with a focus proxy hands its focus on to the frame, yet the start still has to
          // be the field inside and not the frame.
          page->setFocusProxy(frame);
        }
        return page;
      });
  shell.attach();
  shell.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window));

  for (const FrameHolding kind : {FrameHolding::page, FrameHolding::filling, FrameHolding::proxy}) {
    SCOPED_TRACE(static_cast<int>(kind));
    holding = kind;
    // Each push builds a new, empty field, so the note is emptied as well and the text of the
    // round before cannot count for this one.
    note.setValue("");
    note.markSaved();
    shell.router.push("/edit");
    QCoreApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName().toStdString(), "noteField");
    QTest::keyClicks(focused, QStringLiteral("Stretch"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The space at the end is the key pressed last. Had the arrow held the focus, that key would
    // have left the page.
    EXPECT_EQ(note.value(), "Stretch ");
    EXPECT_EQ(shell.router.location(), "/edit") << "Space went into the field, not to Back";
    shell.router.pop();
    auto* discard =
        shell.window.findChild<QAbstractButton*>(QStringLiteral("unsavedChangesDiscard"));
    // If leaving raised the question about unsaved changes, it is answered with Discard. Either
    // way the round has to end on "/plans", from where the next one pushes.
    if (discard) {
      discard->click();
    }
    dropDeletedPages();
    ASSERT_EQ(shell.router.location(), "/plans");
  }
}

// A page whose list starts empty, as a list waits for its query: a button above it and the list
// it names as its start.
struct LoadingListPage {
  // Builds a new page on each call and points model at that page's model, through which the test
  // later fills the list.
  QWidget* make(pages::RouteContext& context) {
    auto* page = new pages::PageHeader(context, "Loading");
    page->setObjectName(QStringLiteral("loadingPage"));
    auto* other = new QToolButton(page);
    other->setObjectName(QStringLiteral("otherButton"));
    other->setFocusPolicy(Qt::StrongFocus);
    page->layout()->addWidget(other);
    auto* list = new QListView(page);
    list->setObjectName(QStringLiteral("loadingList"));
    // Owned by the list, so it goes when the page is deleted.
    model = new QStringListModel(list);
    list->setModel(model);
    page->layout()->addWidget(list);
    // Called while the list has no rows, which is the case under test: the start is named before
    // it can take the keyboard.
    pages::startFocusOn(page, list);
    return page;
  }
  // Turns null together with its page, so a test cannot fill the model of a page that is gone.
  QPointer<QStringListModel> model;
};

TEST_F(PageStackTest, AStartThatIsStillLoadingTakesTheKeyboardOnceItCanUnlessTheUserMovedOn) {
  shell.addTestRoute("plans", "/plans");
  shell.router.go("/plans");
  LoadingListPage loading;
  shell.routes.add("loading", "/loading",
                   [&loading](pages::RouteContext& context, const pages::RouteMatch&) {
                     return loading.make(context);
                   });
  shell.attach();
  shell.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window));

  for (const bool userMoves : {false, true}) {
    SCOPED_TRACE(userMoves ? "the user moved first" : "the list came first");
    shell.router.go("/loading");
    QCoreApplication::processEvents();
    // Meanwhile the first control of the page has it, with its ring.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName().toStdString(), "pageMenuButton");
    // Tab and then Backtab end on the button they started from. The focus looks untouched, but the
    // user has moved, and that must keep the list from taking the keyboard later.
    if (userMoves) {
      QTest::keyClick(focused, Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    }
    ASSERT_TRUE(loading.model);
    // The first row arrives, as from a finished query; from now on the list can take the focus.
    loading.model->setStringList({QStringLiteral("Stretch")});
    QCoreApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(),
              userMoves ? "pageMenuButton" : "loadingList");
    // Leaves the page and has it deleted, so the next round starts with a new page and an empty
    // list.
    shell.router.go("/plans");
    dropDeletedPages();
  }
}

TEST_F(PageStackTest, APushedTextImportPageStartsInItsTextField) {
  shell.addTestRoute("plans", "/plans");
  shell.router.go("/plans");
  shell.attach();
  shell.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window));
  std::string imported;
  shell.router.pushPage(
      [&imported](pages::RouteContext& page, const pages::RouteMatch&) -> QWidget* {
        pages::ImportDialogInput input;
        input.title = "Import Multiple";
        input.confirmLabel = "Confirm";
        // Reports the result before it returns, so the dialog can close itself without the test
        // waiting for anything.
        input.onImport = [&imported](const std::string& text, pages::ImportCompletion done) {
          imported = text;
          done("success", nullptr);
        };
        pages::Router* router = &page.router;
        input.onClose = [router](std::optional<std::string>) { router->pop(); };
        return new pages::ImportDialog(page.page, nullptr, std::move(input));
      });
  QCoreApplication::processEvents();
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->objectName().toStdString(), "importTextField");
  QTest::keyClicks(focused, QStringLiteral("one two"));
  // Ctrl+Enter confirms; a plain Enter is left to the text field for a new line.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
  dropDeletedPages();
  EXPECT_EQ(imported, "one two");
  EXPECT_EQ(shell.router.location(), "/plans");
}

TEST_F(PageStackTest, AFactoryThatFailsShowsItsFailureInsteadOfThePage) {
  shell.routes.add("broken", "/broken",
                   [](pages::RouteContext&, const pages::RouteMatch&) -> QWidget* {
                     throw std::runtime_error("no page today");
                   });
  // The router only records the location here. The factory runs, and throws, when the shell is
  // attached, and the failure must not leave attach.
  shell.router.go("/broken");
  shell.attach();
  EXPECT_EQ(titleOf(shell.currentPage()), "Error");
  // The message is the exception's own text behind a fixed "Error: ".
  EXPECT_EQ(messageOf(shell.currentPage()), "Error: no page today");
}

TEST_F(PageStackTest, APageWithoutALocationIsShownOverTheLocationBelow) {
  shell.addTestRoute("plans", "/plans");
  shell.router.go("/plans");
  shell.attach();
  shell.router.pushPage(
      [](pages::RouteContext& context, const pages::RouteMatch& match) -> QWidget* {
        // A page pushed without a location is handed the one below it, so the message reads "over
        // /plans".
        return new NotFoundPage(context, "Detail", "over " + match.location);
      });
  EXPECT_EQ(shell.router.location(), "/plans");
  EXPECT_EQ(messageOf(shell.currentPage()), "over /plans");
}

TEST_F(PageStackTest, AnotherLanguageMakesEveryPageAnew) {
  shell.addTestRoute("plans", "/plans");
  shell.router.go("/plans");
  shell.attach();
  shell.router.push("/nowhere");
  shell.window.setLocalizations(services::lookupAppLocalizations("zh"));
  // The not-found page has no test route and is not counted here, so both entries are the plans
  // page: once at the start and once for the new language.
  EXPECT_EQ(shell.made.size(), 2U) << "the page below was made again too";
  // The page made anew at the bottom is told again that it is the root, just as the pushed one
  // keeps its back arrow.
  EXPECT_EQ(shell.contexts.back(), true);
  EXPECT_EQ(titleOf(shell.currentPage()), "页面未找到");
  EXPECT_NE(shell.currentPage()->findChild<QToolButton*>(QStringLiteral("pageBackButton")),
            nullptr);
}

// ---- Routes that load an item by id -----------------------------------------------------------

class IdRoutesTest : public PageStackTest {
 protected:
  // Registers the routes under their real patterns. Each wrapper turns the id in the location into
  // what its inner factory needs, or shows a not-found page instead of calling it. The inner
  // factories put what they received into the message, where a test can read it.
  void SetUp() override {
    shell.routes.add("planEdit", std::string(pages::routes::kPlanEdit),
                     planEditRoute([this](pages::RouteContext& context, const pages::RouteMatch&,
                                          const model::Plan& plan) -> QWidget* {
                       // Set only when the inner factory runs, so an empty value later proves that
                       // it was not called.
                       shownPlan = plan.uuid;
                       return new NotFoundPage(context, "Plan page", plan.uuid.toString());
                     }));
    shell.routes.add("progressEdit", std::string(pages::routes::kProgressEdit),
                     progressEditRoute([](pages::RouteContext& context, const pages::RouteMatch&,
                                          const model::ProgressDebtModel& account) -> QWidget* {
                       return new NotFoundPage(context, "Account page", account.name);
                     }));
    shell.routes.add("progressLogs", std::string(pages::routes::kProgressLogs),
                     progressLogsRoute([](pages::RouteContext& context,
                                          const pages::routes::ProgressLogsArguments& arguments) {
                       return new NotFoundPage(context, "Logs page",
                                               arguments.unit.value_or("no unit"));
                     }));
  }

  model::UuidBytes storePlan() {
    data::PlanInfosDao plans(*shell.database);
    return plans.insertPlan(model::Plan::create(model::PlanModel::create(model::Json("Read"))));
  }

  // The first call sets the location before attaching, so the first page made is already the
  // wanted one. Later calls just go there, and the window follows.
  void open(const std::string& location) {
    shell.router.go(location);
    if (!shell.window.pages()) {
      shell.attach();
    }
  }

  std::optional<model::UuidBytes> shownPlan;
};

TEST_F(IdRoutesTest, AStoredPlanOpensItsPage) {
  const model::UuidBytes plan = storePlan();
  open(pages::routes::planEditLocation(plan));
  EXPECT_EQ(titleOf(shell.currentPage()), "Plan page");
  EXPECT_EQ(shownPlan, plan);
}

TEST_F(IdRoutesTest, AnIdOfNoPlanOrNoIdAtAllShowsPlanNotFound) {
  // With one plan stored, a lookup that took any plan there is would be noticed.
  storePlan();
  // The first id is well formed but belongs to no plan, "abc" is too short, and the last is longer
  // but made of asterisks. The three end on the same page.
  for (const std::string& location :
       {pages::routes::planEditLocation(model::UuidBytes::random()), std::string("/plan/abc/edit"),
        "/plan/" + std::string(22, '*') + "/edit"}) {
    open(location);
    EXPECT_EQ(titleOf(shell.currentPage()), "Plan Not Found") << location;
    EXPECT_EQ(messageOf(shell.currentPage()), "Plan not found") << location;
  }
  EXPECT_EQ(shownPlan, std::nullopt);
}

TEST_F(IdRoutesTest, TheNotFoundTextsStayEnglishInChinese) {
  open("/plan/abc/edit");
  // The page is made again in Chinese and still has the English title, unlike the window's own
  // not-found page, which is translated.
  shell.window.setLocalizations(services::lookupAppLocalizations("zh"));
  EXPECT_EQ(titleOf(shell.currentPage()), "Plan Not Found");
}

TEST_F(IdRoutesTest, AnAccountOpensByItsIdAndAnUnknownOneIsNotFound) {
  model::ProgressDebtModel account;
  account.name = "Reading";
  // The account is stored under a new id, which is the one that has to go into the location.
  const model::UuidBytes id = shell.database->taskProgressDao().insertSituation(account);
  open(pages::routes::progressEditLocation(id));
  EXPECT_EQ(titleOf(shell.currentPage()), "Account page");
  EXPECT_EQ(messageOf(shell.currentPage()), "Reading");
  open(pages::routes::progressEditLocation(model::UuidBytes::random()));
  EXPECT_EQ(titleOf(shell.currentPage()), "Progress Debt Not Found");
  EXPECT_EQ(messageOf(shell.currentPage()), "Progress debt not found");
}

TEST_F(IdRoutesTest, TheLogsRouteNeedsAReadableIdOnly) {
  // No account has this id, and the page opens all the same: the route does not look the account
  // up. The unit "km" travels inside the location and comes back out of it.
  open(pages::routes::progressLogsLocation(model::UuidBytes::random(),
                                           model::ProgressDebtMode::count, std::string("km")));
  EXPECT_EQ(titleOf(shell.currentPage()), "Logs page");
  EXPECT_EQ(messageOf(shell.currentPage()), "km");
  // The mode is readable here, so it is the id alone that leads to the not-found page.
  open("/progress/nonsense/logs?mode=count");
  EXPECT_EQ(titleOf(shell.currentPage()), "Progress Debt Not Found");
}

}  // namespace
}  // namespace qm::app
