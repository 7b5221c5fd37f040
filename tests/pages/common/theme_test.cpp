/*
 * Checks that a colour scheme reaches the palette, the style sheet and the running application,
 * that a follower keeps the active scheme in step with the settings, and that the fonts and Qt's
 * own translations load. The theme is state of the whole process, held by the one QApplication the
 * tests share, so the fixture applies a fixed scheme again after each of its tests. The web font
 * test stands outside the fixture and asks fontconfig itself which files it offers.
 */
#include "pages/common/theme.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRawFont>
#include <QRegularExpression>
#include <QStyle>
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/settingsmodel.h"
#include "pages/common/qttranslations.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"

namespace qm::pages {
namespace {

class ThemeTest : public ::testing::Test {
 protected:
  QApplication& app = test::widgetApplication();
  // A test may leave another palette or an emptied style sheet on the shared application; this
  // replaces them before the next test looks.
  void TearDown() override { applyTheme(colorSchemeFrom(0xFF2196F3, false)); }
};

TEST_F(ThemeTest, ThePaletteCarriesTheRolesAndDisabledTextIsFaded) {
  const ColorScheme scheme = colorSchemeFrom(0xFF9C27B0, true);
  const QPalette palette = paletteFor(scheme);
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), toQColor(scheme.surface));
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::WindowText), toQColor(scheme.onSurface));
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight), toQColor(scheme.primary));
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::HighlightedText), toQColor(scheme.onPrimary));
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::PlaceholderText),
            toQColor(scheme.onSurfaceVariant));
  // Alpha is stored as an integer, hence the tolerance: 97 of 255, for one, is about 0.3804.
  EXPECT_NEAR(palette.color(QPalette::Disabled, QPalette::Text).alphaF(), 0.38, 0.01);
}

TEST_F(ThemeTest, TheStyleSheetHasEveryPlaceholderFilledIn) {
  const QString sheet = styleSheetFor(colorSchemeFrom(0xFF4A8B9F, false));
  // Every brace left opens a rule: as many open as close, and no "{name}" token is left.
  EXPECT_EQ(sheet.count(QLatin1Char('{')), sheet.count(QLatin1Char('}')));
  // Matches braces with nothing but letters, digits and slashes between them, such as "{primary}";
  // a rule body like "{ color: red; }" has spaces and a colon and does not match.
  const QRegularExpression token(QStringLiteral("\\{[A-Za-z/0-9]+\\}"));
  EXPECT_FALSE(sheet.contains(token)) << sheet.toStdString();
  // One measure is looked for by its value, because a sheet whose placeholders were replaced by
  // nothing would pass the checks above.
  EXPECT_TRUE(sheet.contains(QStringLiteral("min-height: 36px")));
}

TEST_F(ThemeTest, ApplyingAThemeUsesFusionAndPutsThePaletteOnTheApplication) {
  const ColorScheme scheme = colorSchemeFrom(0xFFE91E63, false);
  applyTheme(scheme);
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), toQColor(scheme.primary));
  EXPECT_EQ(activeColorScheme(), scheme);
  EXPECT_EQ(qApp->styleSheet(), styleSheetFor(scheme));
  // The style sheet hides the style beneath it; without it the style shows its name.
  qApp->setStyleSheet(QString());
  EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));
}

TEST_F(ThemeTest, TheThemeFollowsTheSettingsLive) {
  test::ManualScheduler scheduler;
  auto store = std::make_shared<test::MemoryPreferences>();
  // Both overrides use the same in-memory store, so the repository and whatever else reads the
  // preferences see one set of values.
  state::ProviderContainer container(scheduler,
                                     {services::sharedPreferencesProvider.overrideWithValue(store),
                                      services::settingsRepositoryProvider.overrideWithValue(
                                          std::make_shared<services::SettingsRepository>(store))});
  ThemeFollower follower(container);
  // Checked before the scheduler has run anything: constructing the follower is enough to apply
  // the stored or default settings.
  EXPECT_EQ(activeColorScheme(), colorSchemeFrom(model::SettingsModel::defaultThemeColor, false));

  container.notifier(services::settingsProvider).update([](model::SettingsModel settings) {
    settings.themeColor = 0xFF4CAF50;
    settings.themeMode = model::ThemeMode::dark;
    return settings;
  });
  // Work queued on the manual scheduler runs when the test asks for it, so the queue is drained
  // before the follower is checked.
  scheduler.runPending();
  EXPECT_EQ(follower.scheme(), colorSchemeFrom(0xFF4CAF50, true));
  EXPECT_EQ(activeColorScheme(), follower.scheme());
  EXPECT_EQ(QApplication::palette().color(QPalette::Window),
            toQColor(colorSchemeFrom(0xFF4CAF50, true).surface));
}

TEST_F(ThemeTest, FontsCoverTheIconsAndChineseText) {
  ASSERT_TRUE(loadApplicationFonts());
  for (const Icon icon : {Icon::arrowBack, Icon::add, Icon::brokenImage, Icon::moreVert}) {
    EXPECT_TRUE(hasIconGlyph(icon)) << static_cast<int>(icon);
  }
  // A QFont reports the family that was asked for; the raw font is the one really resolved, and it
  // does not fall back to other fonts for a character it lacks.
  const QRawFont text = QRawFont::fromFont(typeFont(TypeRole::body));
  EXPECT_EQ(text.familyName(), QString::fromUtf8(ui::kFontFamily));
  for (const char16_t c : {u'保', u'存', u'删', u'A', u'「'}) {
    EXPECT_TRUE(text.supportsCharacter(QChar(c))) << static_cast<int>(c);
  }
  EXPECT_EQ(typeFont(TypeRole::title).pixelSize(), ui::kTitleSize);
  EXPECT_EQ(typeFont(TypeRole::caption).pixelSize(), ui::kCaptionSize);
}

// Every font file fontconfig now offers; the icon font package installs TTF, WOFF and WOFF2.
std::vector<std::string> offeredFontFiles() {
  std::vector<std::string> files;
  // An empty pattern matches every font, and the object set below asks for the file name alone.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
      // The string belongs to the pattern in the font set, so it is copied before the set is
      // destroyed.
      files.emplace_back(reinterpret_cast<const char*>(file));
    }
  }
  if (fonts != nullptr) {
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return files;
}

TEST(WebFontFiles, AreLeftOutAndTheIconsComeFromTheTrueTypeFile) {
  // Must come before the listing, which reads fontconfig's current configuration.
  leaveOutWebFontFiles();
  const std::vector<std::string> files = offeredFontFiles();
  const auto endsWith = [](const std::string& file, std::string_view end) {
    // The length is compared first: the sizes are unsigned, and the subtraction would wrap for a
    // name shorter than the ending.
    return file.size() >= end.size() &&
           file.compare(file.size() - end.size(), end.size(), end) == 0;
  };
  // With no files at all the loop below would pass without checking anything.
  EXPECT_FALSE(files.empty());
  for (const std::string& file : files) {
    EXPECT_FALSE(endsWith(file, ".woff") || endsWith(file, ".woff2")) << file;
  }
  EXPECT_NE(std::find_if(files.begin(), files.end(),
                         [&](const std::string& file) {
                           return endsWith(file, "MaterialIcons-Regular.ttf");
                         }),
            files.end());
  test::widgetApplication();
  ASSERT_TRUE(loadApplicationFonts());
  EXPECT_TRUE(hasIconGlyph(Icon::add));
}

TEST_F(ThemeTest, QtsOwnTextsAreChineseWhileTheChineseLocalisationIsActive) {
  // Taken before any translator is installed, as the text that must come back once Chinese is
  // switched off.
  const QString english = QCoreApplication::translate("QLineEdit", "&Undo");
  QtTranslations translations;
  ASSERT_TRUE(translations.setChinese(true));
  const QString chinese = QCoreApplication::translate("QLineEdit", "&Undo");
  EXPECT_NE(chinese, english);
  EXPECT_TRUE(chinese.contains(QStringLiteral("撤")));
  translations.setChinese(false);
  EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), english);
}

}  // namespace
}  // namespace qm::pages
