/*
 * Runs the settings page inside the application's own window, router and routes, and checks what
 * its choices do there: the palette, the background picture, leaving by back key or menu, and the
 * change of language. Choosing a language replaces the page, so the tests fetch page() again after
 * f.settle() and do not use the old pointer. Unsaved input crosses that change through
 * settingsDraftCarryProvider, which must be empty again once the new page has taken it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/main/approutes.h"
#include "app/shell/appbackground.h"
#include "app/shell/approot.h"
#include "app/shell/mainwindow.h"
#include "app/shell/pagestack.h"
#include "engine/settingseditcontroller.h"
#include "pages/common/colorscheme.h"
#include "pages/common/integerfield.h"
#include "pages/common/router.h"
#include "pages/common/routetable.h"
#include "pages/common/theme.h"
#include "pages/settings/appearancesection.h"
#include "pages/settings/languageregionsection.h"
#include "pages/settings/settingscontrols.h"
#include "pages/settings/settingsdraftcarry.h"
#include "pages/settings/settingspage.h"
#include "services/settingsproviders.h"
#include "tests/pages/settings/settingsfixture.h"

namespace qm::pages {
namespace {

using test::settings::imageBytes;

// The running window with the application's routes and its theme and language following the
// settings, the settings page pushed over the licences.
struct SettingsWindowTest : ::testing::Test {
  // The routes are registered before MainApp receives the table, and /settings is pushed once
  // MainApp exists to show it. f.settle() then completes the change of page, so a test starts with
  // the page in place.
  SettingsWindowTest() {
    app::registerAppRoutes(routes);
    window.resize(1150, 750);
    window.show();
    root = std::make_unique<app::MainApp>(f.container, window, routes, router, f.files, "en-US");
    router.push("/settings");
    f.settle();
  }
  // MainApp goes first, so that nothing follows the settings any more when the theme is put back.
  // The theme belongs to the whole application, and a dark or green one would leak into the next
  // test.
  ~SettingsWindowTest() override {
    root.reset();
    applyTheme(colorSchemeFrom(0xFF2196F3, false));
  }

  // Asks the stack each time instead of keeping a pointer. The result is null when another page is
  // on top, hence the checks before its use.
  SettingsPage* page() const { return qobject_cast<SettingsPage*>(window.pages()->currentPage()); }

  // The order of the members matters: the window is built from the fixture's scheduler and
  // clipboard, and root refers to all the others. Destruction runs the other way round, so the
  // users go before what they use.
  test::settings::SettingsFixture f;
  pages::RouteTable routes;
  // The entry below the settings page, and so the place where leaving it must lead.
  pages::Router router{"/settings/license"};
  app::MainWindow window{f.scheduler, f.clipboard};
  std::unique_ptr<app::MainApp> root;
};

TEST_F(SettingsWindowTest, TheSettingsRouteShowsTheSettingsPage) {
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(router.location(), "/settings");
}

TEST_F(SettingsWindowTest, ThemeModeAndColourApplyToTheRunningWindowAtOnce) {
  ASSERT_NE(page(), nullptr);
  EXPECT_FALSE(activeColorScheme().dark);
  QTest::mouseClick(page()->appearance()->themeMode()->segment("dark"), Qt::LeftButton);
  EXPECT_TRUE(activeColorScheme().dark);
  // The expected colour is computed from the default blue seed in dark mode, which shows that the
  // scheme reached Qt's palette and not just the stored setting.
  EXPECT_EQ(QApplication::palette().color(QPalette::Window),
            toQColor(colorSchemeFrom(0xFF2196F3, true).surface));

  ColorSwatch* green = nullptr;
  // Looks the swatch up by its colour, so the test does not depend on the order of the palette.
  for (ColorSwatch* swatch : page()->appearance()->swatches()) {
    if (swatch->argb() == 0xFF4CAF50) {
      green = swatch;
    }
  }
  ASSERT_NE(green, nullptr);
  QTest::mouseClick(green, Qt::LeftButton);
  // The new colour keeps the dark mode chosen before, and the last step likewise keeps the green:
  // each choice changes only its own half of the scheme.
  EXPECT_EQ(activeColorScheme(), colorSchemeFrom(0xFF4CAF50, true));
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight),
            toQColor(colorSchemeFrom(0xFF4CAF50, true).primary));

  QTest::mouseClick(page()->appearance()->themeMode()->segment("light"), Qt::LeftButton);
  EXPECT_EQ(activeColorScheme(), colorSchemeFrom(0xFF4CAF50, false));
}

TEST_F(SettingsWindowTest, TheWindowShowsTheBackgroundOfTheMode) {
  const std::filesystem::path lightFile = f.cache / "background_1.png";
  const std::filesystem::path darkFile = f.cache / "background_2.png";
  // Opening an output stream does not create missing folders; without this the writes would fail
  // silently.
  std::filesystem::create_directories(f.cache);
  for (const auto& [file, format] : {std::pair{lightFile, "PNG"}, std::pair{darkFile, "PNG"}}) {
    const QByteArray bytes = imageBytes(format);
    // Binary mode keeps the image bytes from being altered by newline translation on platforms
    // that do it.
    std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
  }
  ASSERT_NE(page(), nullptr);
  page()->controller().setBackgroundImage(lightFile.string());
  page()->controller().setBackgroundImageDark(darkFile.string());
  // Both pictures are set by now, but the window is in light mode and shows only the light one.
  EXPECT_EQ(window.background()->shownImage(), lightFile.string());
  QTest::mouseClick(page()->appearance()->themeMode()->segment("dark"), Qt::LeftButton);
  f.settle();
  EXPECT_EQ(window.background()->shownImage(), darkFile.string());
}

TEST_F(SettingsWindowTest, TheBackKeyAsksThePageBeforeUnsavedChangesAreLost) {
  ASSERT_NE(page(), nullptr);
  test::settings::SettingsFixture::type(page()->languageRegion()->latitude(), "12");
  auto* back = window.findChild<QShortcut*>(QStringLiteral("backShortcut"));
  ASSERT_NE(back, nullptr);
  // Emits the shortcut's signal directly, so this covers what the window does on back and not
  // which key triggers it.
  emit back->activated();
  f.settle();
  EXPECT_EQ(router.location(), "/settings") << "held back";
  QDialog* asked = window.findChild<QDialog*>(QStringLiteral("unsavedChangesDialog"));
  ASSERT_NE(asked, nullptr);
  EXPECT_TRUE(asked->isVisible());
  // Rejecting the dialog means staying, with the draft still unsaved.
  asked->reject();
  f.settle();
  EXPECT_EQ(router.location(), "/settings");

  // Without changes the key leaves at once.
  page()->cancel();
  f.settle();
  // Leaving uncovers the entry that the router was built with.
  EXPECT_EQ(router.location(), "/settings/license");
}

TEST_F(SettingsWindowTest, TheMenuAsksThePageBeforeUnsavedChangesAreLost) {
  ASSERT_NE(page(), nullptr);
  test::settings::SettingsFixture::type(page()->languageRegion()->latitude(), "12");
  window.openMenu();
  auto* entry = window.findChild<QAbstractButton*>(QStringLiteral("menuEntry-myDay"));
  ASSERT_NE(entry, nullptr);
  // The entry asks for another route, and the page must be able to hold that back just as it does
  // for the back key.
  entry->click();
  f.settle();
  EXPECT_EQ(router.location(), "/settings") << "held back";
  QDialog* asked = window.findChild<QDialog*>(QStringLiteral("unsavedChangesDialog"));
  ASSERT_NE(asked, nullptr);
  EXPECT_TRUE(asked->isVisible());
}

TEST_F(SettingsWindowTest, ChoosingTheLanguageRemakesThePageInItWithTheDraftKept) {
  ASSERT_NE(page(), nullptr);
  test::settings::SettingsFixture::type(page()->languageRegion()->latitude(), "12.5");
  QTest::mouseClick(page()->languageRegion()->language()->segment("zh"), Qt::LeftButton);
  f.settle();
  // The page from before has been replaced, so everything below is read from the new one.
  SettingsPage* remade = page();
  ASSERT_NE(remade, nullptr);
  EXPECT_EQ(remade->findChild<QLabel*>(QStringLiteral("settingsTitle"))->text().toStdString(),
            "设置");
  EXPECT_EQ(f.storedString("settings_locale"), "zh");
  EXPECT_EQ(remade->languageRegion()->language()->selected(), "zh");
  EXPECT_TRUE(remade->controller().hasChanges()) << "the typed latitude is still to be saved";
  EXPECT_EQ(remade->languageRegion()->latitude()->text().toStdString(), "12.5");
  // Choosing the language stores that choice alone; the typed 12.5 has moved to the new page's
  // draft and waits for save().
  EXPECT_FALSE(f.store->contains("settings_location_lat"));
  remade->save();
  EXPECT_EQ(f.store->getDouble("settings_location_lat"), 12.5);
  // The carried draft was taken out on arrival. Were it left behind, a settings page opened later
  // could start with old input.
  EXPECT_EQ(f.container.read(settingsDraftCarryProvider), std::nullopt);
}

// The user scrolled the list a little and chooses the language by keyboard: the page made anew
// in it stays where it was, with the focus on the segment pressed.
TEST_F(SettingsWindowTest, ChoosingTheLanguageByKeyboardKeepsTheScrollAndTheFocus) {
  // The low window makes the list longer than its view, so there is something to scroll.
  window.resize(1150, 420);
  f.settle();
  ASSERT_NE(page(), nullptr);
  auto* scroll = page()->findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
  // A scroll bar clamps its value, so with a smaller maximum the position 40 could not be set.
  ASSERT_GT(scroll->verticalScrollBar()->maximum(), 40);
  scroll->verticalScrollBar()->setValue(40);
  QWidget* chinese = page()->languageRegion()->language()->segment("zh");
  chinese->setFocus(Qt::TabFocusReason);
  QTest::keyClick(chinese, Qt::Key_Space);
  f.settle();

  SettingsPage* remade = page();
  ASSERT_NE(remade, nullptr);
  ASSERT_EQ(f.storedString("settings_locale"), "zh");
  EXPECT_EQ(remade->findChild<QScrollArea*>(QStringLiteral("settingsScroll"))
                ->verticalScrollBar()
                ->value(),
            40);
  // Compares with the segment of the new page: the old widget that had the focus is gone, so the
  // focus must have been given again.
  EXPECT_EQ(QApplication::focusWidget(), remade->languageRegion()->language()->segment("zh"));

  // And back to English with the arrow and Space from there: the place holds again.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  // The arrow moves only the focus; the language changes with the Space that follows.
  ASSERT_EQ(QApplication::focusWidget(), page()->languageRegion()->language()->segment("en"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  f.settle();
  EXPECT_EQ(f.storedString("settings_locale"), "en");
  EXPECT_EQ(page()
                ->findChild<QScrollArea*>(QStringLiteral("settingsScroll"))
                ->verticalScrollBar()
                ->value(),
            40);
  EXPECT_EQ(QApplication::focusWidget(), page()->languageRegion()->language()->segment("en"));
  // Both changes of language carried a state across, and neither left one behind.
  EXPECT_EQ(f.container.read(settingsDraftCarryProvider), std::nullopt);
}

}  // namespace
}  // namespace qm::pages
