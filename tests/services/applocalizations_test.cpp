/*
 * Checks how a locale tag turns into user-visible text: the choice of a localizations object, the
 * choice between the two texts of a failure, and the weekday and month names for dates. The lookup
 * accepts only English and Chinese and throws for other languages, while the date names fall back
 * to English for a well-formed tag of another language. Both go by the language part of the tag,
 * so region, script and encoding suffixes change nothing. The tests share no state and can run in
 * any order.
 */
#include "services/applocalizations.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "model/bilingualerror.h"
#include "services/applocalizationsen.h"
#include "services/applocalizationszh.h"
#include "services/datelocalenamesbuilder.h"
#include "services/errormessage.h"

namespace qm::services {
namespace {

TEST(AppLocalizationsTest, LooksUpEnglishAndChineseByLanguage) {
  // Letter case, the underscore separator and a suffix such as ".UTF-8" must not matter:
  // "EN_gb.UTF-8" still finds English.
  for (const char* tag : {"en", "en-US", "EN_gb.UTF-8"}) {
    const auto& l10n = lookupAppLocalizations(tag);
    // A pointer cast gives null for another type, where a reference cast would throw and end the
    // loop before the remaining tags are tried.
    EXPECT_NE(dynamic_cast<const AppLocalizationsEn*>(&l10n), nullptr) << tag;
    EXPECT_EQ(l10n.localeName(), "en");
    EXPECT_EQ(l10n.clear(), "Clear");
    // The Chinese text comes first in the arguments and the English second; swapping them at a
    // call would show the wrong language.
    EXPECT_EQ(l10n.pick("清除", "Clear"), "Clear");
  }
  for (const char* tag : {"zh", "zh-Hans-CN", "zh_CN"}) {
    const auto& l10n = lookupAppLocalizations(tag);
    EXPECT_NE(dynamic_cast<const AppLocalizationsZh*>(&l10n), nullptr) << tag;
    EXPECT_EQ(l10n.localeName(), "zh");
    EXPECT_EQ(l10n.clear(), "清除");
    EXPECT_TRUE(l10n.isChinese());
  }
}

TEST(AppLocalizationsTest, RefusesOtherLanguagesNamingTheLocale) {
  EXPECT_TRUE(isSupportedLocale("zh-TW"));
  EXPECT_FALSE(isSupportedLocale("fr-FR"));
  EXPECT_FALSE(isSupportedLocale(""));
  try {
    lookupAppLocalizations("fr-FR");
    // Reached only when the lookup returns instead of throwing, so a silent fallback to some
    // default language fails the test.
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("\"fr-FR\""), std::string::npos) << e.what();
  }
}

TEST(AppLocalizationsTest, AFailureIsToldInTheLanguageShownWhenItHasBothTexts) {
  const AppLocalizations& english = lookupAppLocalizations("en");
  const AppLocalizations& chinese = lookupAppLocalizations("zh");
  const auto bilingual =
      std::make_exception_ptr(model::BilingualError("The image is too large", "图片过大"));
  EXPECT_EQ(errorMessage(bilingual, english), "The image is too large");
  EXPECT_EQ(errorMessage(bilingual, chinese), "图片过大");
  // Without a Chinese text, or from elsewhere, the failure's own message serves both.
  const auto onlyEnglish = std::make_exception_ptr(model::BilingualError("Host not found", ""));
  EXPECT_EQ(errorMessage(onlyEnglish, chinese), "Host not found");
  EXPECT_EQ(errorMessage(std::make_exception_ptr(std::runtime_error("disk I/O error")), chinese),
            "disk I/O error");
  // An int is not a std::exception and has no message to take, so a fixed English text is expected
  // even when Chinese is shown.
  EXPECT_EQ(errorMessage(std::make_exception_ptr(42), chinese), "Unknown error");
  // A null exception pointer means there is no failure, hence an empty text.
  EXPECT_EQ(errorMessage(nullptr, chinese), "");
}

TEST(DateLocaleNamesBuilderTest, EnglishNamesMondayAndJanuaryFirst) {
  const auto names = buildDateLocaleNames("en");
  EXPECT_EQ(names.fullWeekdays,
            (std::vector<std::string>{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                      "Saturday", "Sunday"}));
  EXPECT_EQ(names.shortWeekdays,
            (std::vector<std::string>{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
  // The shortest names repeat ("T" and "S" twice), so a day is identified by its position and not
  // by its text.
  EXPECT_EQ(names.shortestWeekdays, (std::vector<std::string>{"M", "T", "W", "T", "F", "S", "S"}));
  // This stops the test on a wrong size, because the element accesses below would be undefined on
  // a shorter list.
  ASSERT_EQ(names.fullMonths.size(), 12U);
  EXPECT_EQ(names.fullMonths.front(), "January");
  EXPECT_EQ(names.fullMonths.back(), "December");
  EXPECT_EQ(names.shortMonths[8], "Sep");
  EXPECT_EQ(buildDateLocaleNames("en-US"), names);
}

TEST(DateLocaleNamesBuilderTest, ChineseNamesMondayAndJanuaryFirst) {
  const auto names = buildDateLocaleNames("zh");
  EXPECT_EQ(names.fullWeekdays, (std::vector<std::string>{"星期一", "星期二", "星期三", "星期四",
                                                          "星期五", "星期六", "星期日"}));
  EXPECT_EQ(names.shortWeekdays,
            (std::vector<std::string>{"周一", "周二", "周三", "周四", "周五", "周六", "周日"}));
  EXPECT_EQ(names.shortestWeekdays,
            (std::vector<std::string>{"一", "二", "三", "四", "五", "六", "日"}));
  EXPECT_EQ(names.fullMonths[0], "一月");
  EXPECT_EQ(names.fullMonths[11], "十二月");
  EXPECT_EQ(names.shortMonths[0], "1月");
  EXPECT_EQ(names.shortMonths[11], "12月");
  EXPECT_EQ(buildDateLocaleNames("zh-Hans-CN"), names);
}

TEST(DateLocaleNamesBuilderTest, OtherLanguagesGetEnglishAndNonTagsFail) {
  EXPECT_EQ(buildDateLocaleNames("de-DE"), buildDateLocaleNames("en"));
  // None of these starts with a usable language part, so they throw, unlike "de-DE", which is a
  // proper tag and gets English.
  for (const char* bad : {"", "x", "1234", "-US"}) {
    EXPECT_THROW(buildDateLocaleNames(bad), std::invalid_argument) << '"' << bad << '"';
  }
}

}  // namespace
}  // namespace qm::services
