/*
 * Checks how the settings reach what the user sees: the language of the texts, the window's title,
 * the pages, the colour scheme and the background image. The locale and image choices are plain
 * functions, tried with tables of values. The tests of the root build an AppRoot over a
 * ShellFixture and share that fixture's window, router and container with it. An edit of the
 * settings then goes through the notifier in the container, the manual scheduler is run so that
 * queued work is done, and the window, the root or the background is looked at.
 */
#include "app/shell/approot.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/appbackground.h"
#include "app/shell/localization.h"
#include "model/settingsmodel.h"
#include "pages/common/theme.h"
#include "services/applocalizations.h"
#include "services/settingsnotifier.h"
#include "services/settingsproviders.h"
#include "tests/app/shell/shellfixture.h"

namespace qm::app {
namespace {

// The title the desktop shows for the window: Qt's platform windows append " — " and the
// application's display name to a title that does not already end with it.
QString desktopTitle(const QWidget& window) {
  const QString title = window.windowTitle();
  const QString name = QGuiApplication::applicationDisplayName();
  // With the display name still "Quillmor", a Chinese title comes out as "墨桐日笺 — Quillmor", while
  // the title "Quillmor" stays as it is. An empty display name adds nothing, since a string ends
  // with the empty one.
  return title.endsWith(name) ? title : title + QString::fromUtf8(" — ") + name;
}

TEST(LocalizationTest, TheDelegateSpeaksEnglishAndChineseByLanguageCode) {
  struct Case {
    const char* tag;
    bool supported;
    const char* loaded;
  };
  // The region and the encoding do not count: "en_GB.UTF-8" loads "en", and "zh-TW" gets the same
  // texts as "zh-CN". An empty tag is no language and is refused like French.
  const Case cases[] = {
      {"en", true, "en"},    {"en_GB.UTF-8", true, "en"}, {"zh", true, "zh"},
      {"zh-CN", true, "zh"}, {"zh-TW", true, "zh"},       {"fr-FR", false, nullptr},
      {"", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(AppLocalizationsDelegate::isSupported(c.tag), c.supported);
    // A null `loaded` marks a tag that load must refuse with an exception. Falling back to English
    // is left to resolveAppLocale.
    if (c.loaded) {
      EXPECT_EQ(AppLocalizationsDelegate::load(c.tag).localeName(), c.loaded);
    } else {
      EXPECT_THROW(AppLocalizationsDelegate::load(c.tag), std::invalid_argument);
    }
  }
}

TEST(LocalizationTest, TheSettingsLocaleWinsOverTheSystemsAndAStrangerGetsEnglish) {
  struct Case {
    const char* settings;
    const char* system;
    const char* resolved;
  };
  // An empty settings value hands the choice to the system's tag. A stored language without texts
  // does not: "ja" on a "zh-CN" system gives "en", not "zh".
  const Case cases[] = {
      {"", "zh-CN", "zh"},   {"", "en-US", "en"},   {"", "de-DE", "en"},   {"", "", "en"},
      {"en", "zh-CN", "en"}, {"zh", "en-US", "zh"}, {"ja", "zh-CN", "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + " / " + c.system);
    EXPECT_EQ(resolveAppLocale(c.settings, c.system), c.resolved);
  }
}

TEST(LocalizationTest, AWidgetFindsTheLocalisationOfTheWindowItLiesIn) {
  test::ShellFixture shell;
  shell.attach("zh");
  QWidget inside(&shell.window);
  // A dialog is a window of its own even with a parent, so a lookup that stopped at the nearest
  // window would miss the main window's texts.
  QDialog dialog(&inside);
  QWidget outside;
  // The addresses are compared, so the lookup has to give the very object the window was given and
  // not a copy.
  EXPECT_EQ(localizationsOf(&inside), &services::lookupAppLocalizations("zh"));
  EXPECT_EQ(localizationsOf(&dialog), &services::lookupAppLocalizations("zh"));
  EXPECT_EQ(localizationsOf(&outside), nullptr);
  // Asked again after the window changed its language, so a result remembered from the first
  // lookup would fail here.
  shell.window.setLocalizations(services::lookupAppLocalizations("en"));
  EXPECT_EQ(localizationsOf(&dialog), &services::lookupAppLocalizations("en"));
}

class AppRootTest : public ::testing::Test {
 protected:
  // The root works on the parts of `shell`. A test holds it in a local variable, which ends before
  // the fixture does.
  std::unique_ptr<AppRoot> makeRoot(std::string systemLocale = "en-US") {
    return std::make_unique<AppRoot>(shell.container, shell.window, shell.routes, shell.router,
                                     shell.files, std::move(systemLocale));
  }
  // Changes the settings as the program does: the current ones are const, so the edit is made on a
  // copy, which the notifier takes as the next value.
  void change(const std::function<void(model::SettingsModel&)>& edit) {
    shell.container.notifier(services::settingsProvider)
        .update([&](const model::SettingsModel& current) {
          model::SettingsModel next = current;
          edit(next);
          return next;
        });
    // Runs what the change queued, so the caller can check the outcome on its next line.
    shell.scheduler.runPending();
  }
  // A small image file in the fixture's folder.
  std::string image(const std::string& name, Qt::GlobalColor color) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(color);
    const std::string path = shell.folder.file(name).string();
    // No format is passed, so Qt takes it from the file name's suffix: `name` needs a known one
    // such as ".png".
    EXPECT_TRUE(picture.save(QString::fromStdString(path)));
    return path;
  }

  test::ShellFixture shell;
};

TEST_F(AppRootTest, TheTitleFollowsTheLanguageOfTheSettingsOrTheSystem) {
  struct Case {
    const char* stored;
    const char* system;
    const char* title;
  };
  // A null `stored` leaves the key out of the store altogether, as on a first start.
  const Case cases[] = {
      {nullptr, "zh-CN", "墨桐日笺"}, {nullptr, "en-GB", "Quillmor"},
      {nullptr, "fr-FR", "Quillmor"}, {"en", "zh-CN", "Quillmor"},
      {"zh", "en-US", "墨桐日笺"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "-") + " / " + c.system);
    // A new fixture for each case, with the language stored before the root is built: the title
    // must be right from construction, without a change being sent.
    test::ShellFixture fresh;
    if (c.stored) {
      fresh.store->setString("settings_locale", c.stored);
    }
    AppRoot root(fresh.container, fresh.window, fresh.routes, fresh.router, fresh.files, c.system);
    EXPECT_EQ(fresh.window.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(desktopTitle(fresh.window), QString::fromUtf8(c.title));
    EXPECT_EQ(appTitle(root.app().texts()), c.title);
  }
}

TEST_F(AppRootTest, TheDesktopShowsTheProductTitleAloneInEitherLanguage) {
  // Qt's default display name, set by a start-up that did not know the language yet.
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Quillmor"));
  const auto root = makeRoot();
  EXPECT_EQ(desktopTitle(shell.window), QStringLiteral("Quillmor"));
  // The display name belongs to the whole process, so it must change together with the title. The
  // way back to English shows that the Chinese name does not stay behind.
  change([](model::SettingsModel& s) { s.locale = "zh"; });
  EXPECT_EQ(desktopTitle(shell.window), QString::fromUtf8("墨桐日笺"));
  change([](model::SettingsModel& s) { s.locale = "en"; });
  EXPECT_EQ(desktopTitle(shell.window), QStringLiteral("Quillmor"));
}

TEST_F(AppRootTest, ChangingTheLanguageRetitlesTheWindowAndMakesThePagesAnew) {
  shell.addTestRoute("home", "/");
  const auto root = makeRoot();
  EXPECT_EQ(shell.made.size(), 1u);
  change([](model::SettingsModel& s) { s.locale = "zh"; });
  EXPECT_EQ(shell.window.windowTitle(), QString::fromUtf8("墨桐日笺"));
  EXPECT_TRUE(root->app().texts().isChinese());
  // The count went from one to two: the page on show was made again, since its texts were built in
  // the old language.
  EXPECT_EQ(shell.made.size(), 2u);

  // Another setting keeps the pages.
  change([](model::SettingsModel& s) { s.themeColor = 0xFF4CAF50; });
  EXPECT_EQ(shell.made.size(), 2u);
}

TEST_F(AppRootTest, TheThemeFollowsTheModeAndTheColour) {
  const auto root = makeRoot();
  change([](model::SettingsModel& s) { s.themeMode = model::ThemeMode::dark; });
  EXPECT_TRUE(root->app().scheme().dark);
  EXPECT_TRUE(pages::activeColorScheme().dark);
  // Kept while the mode is dark. The next change touches the colour alone, so a different primary
  // can come only from that.
  const pages::Argb darkPrimary = root->app().scheme().primary;
  change([](model::SettingsModel& s) { s.themeColor = 0xFFE91E63; });
  EXPECT_NE(root->app().scheme().primary, darkPrimary);
  change([](model::SettingsModel& s) { s.themeMode = model::ThemeMode::light; });
  EXPECT_FALSE(root->app().scheme().dark);
  EXPECT_FALSE(pages::activeColorScheme().dark);
}

TEST(AppBackgroundTest, TheDarkImageStandsInTheDarkAndTheLightOneOtherwise) {
  model::SettingsModel settings;
  EXPECT_EQ(backgroundImageFor(settings, false), std::nullopt);
  EXPECT_EQ(backgroundImageFor(settings, true), std::nullopt);
  settings.backgroundImage = "/light.png";
  EXPECT_EQ(backgroundImageFor(settings, true), "/light.png");
  settings.backgroundImageDark = "/dark.png";
  EXPECT_EQ(backgroundImageFor(settings, true), "/dark.png");
  EXPECT_EQ(backgroundImageFor(settings, false), "/light.png");
  // The dark image is still set here, yet light mode shows nothing: the dark falls back to the
  // light image, but not the other way round.
  settings.backgroundImage.reset();
  EXPECT_EQ(backgroundImageFor(settings, false), std::nullopt);
}

TEST_F(AppRootTest, TheBackgroundShowsTheImageOfTheThemeModeOrThePlainColour) {
  const std::string light = image("light.png", Qt::yellow);
  const std::string dark = image("dark.png", Qt::darkBlue);
  const auto root = makeRoot();
  AppBackground* background = shell.window.background();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->shownImage(), std::nullopt);

  // The mode is set along with the images, so the expected picture does not depend on the default
  // mode.
  change([&](model::SettingsModel& s) {
    s.themeMode = model::ThemeMode::light;
    s.backgroundImage = light;
    s.backgroundImageDark = dark;
  });
  EXPECT_EQ(background->shownImage(), light);
  change([](model::SettingsModel& s) { s.themeMode = model::ThemeMode::dark; });
  EXPECT_EQ(background->shownImage(), dark);
  change([](model::SettingsModel& s) { s.backgroundImageDark.reset(); });
  EXPECT_EQ(background->shownImage(), light);

  // A file that cannot be loaded leaves the plain background.
  change([&](model::SettingsModel& s) {
    // The mode is still dark and the dark image was reset above, so this file is the one chosen.
    s.backgroundImage = shell.folder.file("missing.png").string();
  });
  EXPECT_EQ(background->shownImage(), std::nullopt);

  // The image is drawn, filling the area.
  change([&](model::SettingsModel& s) { s.backgroundImage = light; });
  // The area is twice as wide as high and the picture is square. Fitted by height it would cover x
  // from 50 to 150 and leave the point (2, 2) black, so yellow there shows that the whole area is
  // filled.
  background->resize(200, 100);
  // Its own drawing, without the pages over it.
  QImage drawn(background->size(), QImage::Format_RGB32);
  drawn.fill(Qt::black);
  background->render(&drawn, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  EXPECT_EQ(QColor(drawn.pixel(100, 50)), QColor(Qt::yellow));
  EXPECT_EQ(QColor(drawn.pixel(2, 2)), QColor(Qt::yellow));
}

}  // namespace
}  // namespace qm::app
