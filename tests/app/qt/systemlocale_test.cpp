#include "app/qt/systemlocale.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "services/datelocalenamesbuilder.h"

namespace qm::app {
namespace {

TEST(SystemLocaleTest, GivesALanguageTagTheDateNamesAccept) {
  EXPECT_EQ(localeTag(QLocale(QLocale::Chinese, QLocale::China)), "zh-CN");
  EXPECT_EQ(localeTag(QLocale(QLocale::English, QLocale::UnitedStates)), "en-US");
  EXPECT_EQ(localeTag(QLocale::c()), "en");
  // Whatever the machine runs with (the tests run in the C locale).
  EXPECT_NO_THROW(services::buildDateLocaleNames(systemLocaleTag()));
  EXPECT_EQ(services::buildDateLocaleNames(localeTag(QLocale(QLocale::Chinese, QLocale::China)))
                .fullWeekdays.front(),
            "星期一");
}

}  // namespace
}  // namespace qm::app
