/*
 * Checks the menu in the window's drawer: which entries it offers, where a tap leads, and what a
 * tap changes in the shared state. The entries depend on the routes that are registered and, for
 * categories, on a list that arrives through the scheduler. Most tests therefore add routes,
 * attach the shell, open the menu, run the scheduler where categories matter, tap an entry by its
 * object name, and then read the router's locations. The fixture's helpers look the menu up anew
 * on each call, because a closed menu is deleted.
 */
#include "app/shell/navigationmenu.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "data/plancategoriesdao.h"
#include "engine/planproviders.h"
#include "engine/providers.h"
#include "model/plancatg.h"
#include "pages/common/overlays.h"
#include "pages/common/routepaths.h"
#include "tests/app/shell/shellfixture.h"

namespace qm::app {
namespace {

using Names = std::vector<std::string>;

class NavigationMenuTest : public ::testing::Test {
 protected:
  // Every destination of the menu with a page (a label naming its route).
  void addEveryDestination() {
    shell.addTestRoute("home", "/");
    shell.addTestRoute("myTask", "/my-task");
    shell.addTestRoute("progress", "/progress");
    shell.addTestRoute("plans", "/plans");
    shell.addTestRoute("category", "/category/:categoryId");
    shell.addTestRoute("search", "/search");
    shell.addTestRoute("settings", "/settings");
  }

  // Delivers the pending deletions at once, so that a later search by object name cannot find the
  // menu that was just closed.
  void closeMenu() {
    shell.window.closeMenu();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  NavigationMenu* openMenu() {
    shell.window.openMenu();
    return menu();
  }
  // Asks the window first, since a closed menu may still be among its children until its deletion
  // is delivered.
  NavigationMenu* menu() const {
    return shell.window.isMenuOpen()
               ? shell.window.findChild<NavigationMenu*>(QStringLiteral("navigationMenu"))
               : nullptr;
  }
  QAbstractButton* entry(const char* name) const {
    NavigationMenu* open = menu();
    return open ? open->findChild<QAbstractButton*>(QString::fromUtf8(name)) : nullptr;
  }
  // A missing entry ends this helper, not the test. The click closes the menu, whose deletion is
  // then carried out before the test goes on.
  void tap(const char* name) {
    QAbstractButton* button = entry(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // From the bottom of the stack to the top, so the last location is that of the current page.
  std::vector<std::string> locations() const {
    std::vector<std::string> all;
    for (const pages::Router::Entry& e : shell.router.entries()) {
      all.push_back(e.location);
    }
    return all;
  }
  bool dayIsUnspecified() { return shell.container.read(engine::dateIsUnspecifiedProvider); }

  test::ShellFixture shell;
};

TEST_F(NavigationMenuTest, OnlyDestinationsWithAPageHaveAnEntry) {
  shell.addTestRoute("progress", "/progress");
  shell.addTestRoute("settings", "/settings");
  shell.attach();
  EXPECT_EQ(openMenu()->entryNames(), (Names{"menuEntry-progress", "menuEntry-settings"}));

  // Routes added after the shell was attached count too, as the next menu is built from the routes
  // there are by then. My Day comes first although its route was added after two others: the order
  // is the menu's own.
  closeMenu();
  shell.addTestRoute("home", "/");
  shell.addTestRoute("search", "/search");
  EXPECT_EQ(openMenu()->entryNames(), (Names{"menuEntry-myDay", "menuEntry-progress",
                                             "menuEntry-search", "menuEntry-settings"}));
}

TEST_F(NavigationMenuTest, TheTitleAndEntriesFollowTheLanguage) {
  addEveryDestination();
  for (const auto& [locale, title, myDay] :
       {std::tuple{"en", "Quillmor", "My Day"}, std::tuple{"zh", "墨桐日笺", "我的一天"}}) {
    SCOPED_TRACE(locale);
    // Closes the menu of the round before, so each language is read from a menu opened in that
    // language.
    closeMenu();
    if (shell.window.pages()) {
      shell.window.setLocalizations(services::lookupAppLocalizations(locale));
    } else {
      shell.attach(locale);
    }
    openMenu();
    auto* label = menu()->findChild<QLabel*>(QStringLiteral("navigationMenuTitle"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8(title));
    EXPECT_EQ(entry("menuEntry-myDay")->text(), QString::fromUtf8(myDay));
  }
}

TEST_F(NavigationMenuTest, MainDestinationsReplaceTheStackAndSearchAndSettingsArePushed) {
  addEveryDestination();
  shell.attach();
  struct Case {
    const char* entry;
    std::vector<std::string> stack;
  };
  // The cases run in order on one window, and each starts from the stack the one before left.
  // Search and settings pile up over "/progress" to three entries, then My Plans replaces all
  // three by one.
  const Case cases[] = {
      {"menuEntry-progress", {"/progress"}},
      {"menuEntry-search", {"/progress", "/search"}},
      {"menuEntry-settings", {"/progress", "/search", "/settings"}},
      {"menuEntry-plans", {"/plans"}},
      {"menuEntry-myTask", {"/my-task"}},
      {"menuEntry-myDay", {"/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    openMenu();
    tap(c.entry);
    EXPECT_EQ(locations(), c.stack);
    EXPECT_FALSE(shell.window.isMenuOpen());
  }
  // The last tap led home, so the page made last is the home page at "/".
  EXPECT_EQ(shell.made.back(), "home /");
}

TEST_F(NavigationMenuTest, TheEntryOfTheCurrentLocationIsSelectedAndATapOnItOnlyCloses) {
  addEveryDestination();
  shell.attach();
  openMenu();
  EXPECT_TRUE(static_cast<MenuEntryButton*>(entry("menuEntry-myDay"))->isSelected());
  EXPECT_FALSE(static_cast<MenuEntryButton*>(entry("menuEntry-myTask"))->isSelected());

  // The day kind stays as it was, though My Day would set it to false.
  shell.container.notifier(engine::dateIsUnspecifiedProvider).set(true);
  // Remembered to show that the tap made no page: going to "/" again would leave the same location
  // but add to this list.
  const std::size_t made = shell.made.size();
  tap("menuEntry-myDay");
  EXPECT_FALSE(shell.window.isMenuOpen());
  EXPECT_EQ(locations(), Names{"/"});
  EXPECT_EQ(shell.made.size(), made);
  EXPECT_TRUE(dayIsUnspecified());

  // A pushed page that is current is not pushed again.
  openMenu();
  tap("menuEntry-settings");
  openMenu();
  tap("menuEntry-settings");
  EXPECT_EQ(locations(), (Names{"/", "/settings"}));
}

TEST_F(NavigationMenuTest, TheDayEntriesSetWhatTheDayPageLists) {
  addEveryDestination();
  shell.attach();
  openMenu();
  // The two day entries differ in this flag as well as in their location: My Task sets it to true,
  // My Day back to false.
  tap("menuEntry-myTask");
  EXPECT_TRUE(dayIsUnspecified());
  openMenu();
  tap("menuEntry-myDay");
  EXPECT_FALSE(dayIsUnspecified());
}

TEST_F(NavigationMenuTest, EachCategoryHasAnEntryThatSelectsItAndMyPlansClearsIt) {
  addEveryDestination();
  // Both categories are stored before the shell is attached; insertCategory returns the id under
  // which each was stored.
  data::PlanCategoriesDao dao(*shell.database);
  model::PlanCatg work;
  work.name = "Work <b>&amp;</b>";
  work.seq = 2;
  work.uuid = dao.insertCategory(work);
  model::PlanCatg home;
  home.name = "Home";
  home.seq = 3;
  home.uuid = dao.insertCategory(home);
  shell.attach();
  // Listened to by the menu: the list arrives on the scheduler.
  openMenu();
  shell.scheduler.runPending();
  // Entry names are built from the category's id, not from its name, so they do not depend on the
  // markup in "Work".
  const std::string workEntry = "menuEntry-category-" + work.uuid.toRouteId();
  const std::string homeEntry = "menuEntry-category-" + home.uuid.toRouteId();
  const Names names = menu()->entryNames();
  // Gives the position of a name, or names.size() when it is not there.
  const auto at = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  // A missing name would get the position after the last one and could still satisfy some of the
  // order checks below, so presence is settled first.
  ASSERT_LT(at(workEntry), static_cast<long>(names.size()));
  ASSERT_LT(at(homeEntry), static_cast<long>(names.size()));
  EXPECT_LT(at("menuEntry-plans"), at(workEntry));
  EXPECT_LT(at(workEntry), at(homeEntry));
  EXPECT_LT(at(homeEntry), at("menuEntry-search"));
  // The name is shown as it is, markup included.
  EXPECT_EQ(entry(workEntry.c_str())->text(), QStringLiteral("Work <b>&amp;</b>"));

  tap(workEntry.c_str());
  EXPECT_EQ(locations(), Names{pages::routes::categoryLocation(work.uuid)});
  const auto selected = shell.container.read(engine::selectedCatgProvider);
  ASSERT_TRUE(selected.has_value());
  EXPECT_EQ(selected->uuid, work.uuid);

  openMenu();
  // This is a new menu with a new listener, so the scheduler has to run again before the category
  // entry exists.
  shell.scheduler.runPending();
  EXPECT_TRUE(static_cast<MenuEntryButton*>(entry(workEntry.c_str()))->isSelected());
  tap("menuEntry-plans");
  EXPECT_EQ(locations(), Names{"/plans"});
  // The entry for all plans must clear the category chosen before, or it would remain selected in
  // the shared state.
  EXPECT_EQ(shell.container.read(engine::selectedCatgProvider), std::nullopt);
}

TEST_F(NavigationMenuTest, WithoutTheCategoryPageNoCategoryIsListed) {
  shell.addTestRoute("plans", "/plans");
  model::PlanCatg work;
  // The category is in the database, so its absence from the menu comes from the missing route and
  // not from an empty list.
  work.name = "Work";
  data::PlanCategoriesDao(*shell.database).insertCategory(work);
  shell.attach();
  openMenu();
  shell.scheduler.runPending();
  EXPECT_EQ(menu()->entryNames(), Names{"menuEntry-plans"});
}

TEST_F(NavigationMenuTest, TheMenuFillsTheDrawersHeightAsTheWindowChanges) {
  addEveryDestination();
  shell.attach();
  shell.window.show();
  openMenu();
  QCoreApplication::processEvents();
  // Every entry shows without scrolling, and the menu grows with the window.
  auto* scroll = menu()->findChild<QScrollArea*>(QStringLiteral("navigationMenuScroll"));
  ASSERT_NE(scroll, nullptr);
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  // More than half of the window's height shows that the menu is stretched by the drawer and has
  // not kept some small default size.
  EXPECT_GT(menu()->height(), shell.window.height() / 2);
  const int before = menu()->height();
  shell.window.resize(1150, 900);
  QCoreApplication::processEvents();
  // The menu gains exactly what the window gains, which takes the window to be 750 high before:
  // 900 - 750 = 150.
  EXPECT_EQ(menu()->height(), before + 150);
}

TEST_F(NavigationMenuTest, TheKeyboardOpensTheMenuMovesInItAndEscapeClosesIt) {
  addEveryDestination();
  shell.attach();
  shell.window.show();
  shell.window.activateWindow();
  // Without an active window there is no focus widget, and the keys below would have nowhere to
  // go.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&shell.window));

  QTest::keyClick(&shell.window, Qt::Key_M, Qt::ControlModifier);
  ASSERT_TRUE(shell.window.isMenuOpen());
  // Sent to the focus widget and not to the window, so it also needs the menu to have taken the
  // keyboard when it opened.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(shell.window.isMenuOpen());

  // Down moves to the next entry; Enter goes there.
  openMenu();
  QAbstractButton* progress = entry("menuEntry-progress");
  progress->setFocus();
  QTest::keyClick(progress, Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), entry("menuEntry-plans"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The click is animated for a moment.
  QTest::qWait(300);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(locations(), Names{"/plans"});
  EXPECT_FALSE(shell.window.isMenuOpen());
}

}  // namespace
}  // namespace qm::app
