/*
 * Checks the sample rules made for the easy trigger forms and the sentences that describe them,
 * all computed from a date passed in, not from the clock. The samples are also handed to a
 * TriggerEditController, which must recognise the form they were made for, so a sample can be
 * opened in its own editor. The sentences are then compared in two languages, with localisation
 * and date names taken from the same locale.
 */
#include "engine/triggersamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/triggereditcontroller.h"
#include "services/applocalizations.h"
#include "services/datelocalenamesbuilder.h"

namespace qm::engine {
namespace {

using model::EasyTriggerPattern;
using model::TriggerModel;
using V = std::vector<std::string>;

// 17 March 2026 is a Tuesday.
const model::DateTime kTuesday = model::DateTime::utc(2026, 3, 17, 9, 30);

TEST(SampleTriggers, AreBuiltAroundTodayAndFitTheirForm) {
  struct Case {
    EasyTriggerPattern pattern;
    TriggerModel date;
    TriggerModel advanced;
  };
  // Tuesday 17 March gives "Tues", "17" and "3-17". The fourth argument of advancedRP counts from
  // the end of the period, so the monthly advanced sample is the last Tuesday and the yearly one
  // the tenth day from the end.
  const Case cases[] = {
      {EasyTriggerPattern::daily, TriggerModel::dateRP(V{"day"}), TriggerModel::advancedRP("3day")},
      {EasyTriggerPattern::weekly, TriggerModel::dateRP(V{"Tues"}),
       TriggerModel::advancedRP("2week", std::nullopt, "Tues")},
      {EasyTriggerPattern::monthly, TriggerModel::dateRP(V{"17"}),
       TriggerModel::advancedRP("month", std::nullopt, std::nullopt, "Tues")},
      {EasyTriggerPattern::yearly, TriggerModel::dateRP(V{"3-17"}),
       TriggerModel::advancedRP("year", std::nullopt, std::nullopt, "10day")},
      {EasyTriggerPattern::whatIf, TriggerModel::dependP(""),
       TriggerModel::dependP("", std::nullopt, "3d")},
      {EasyTriggerPattern::outOfScope, TriggerModel::dateRP(V{"28"}),
       TriggerModel::dateRP(V{"28"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(model::enumText(c.pattern));
    EXPECT_EQ(sampleDateTrigger(c.pattern, kTuesday), c.date);
    EXPECT_EQ(sampleAdvancedTrigger(c.pattern, kTuesday), c.advanced);
    // The outOfScope sample is a date rule on a day number, the same shape as the monthly sample
    // "17", so its pattern cannot be expected back.
    if (c.pattern != EasyTriggerPattern::outOfScope) {
      EXPECT_EQ(TriggerEditController(c.date).easyPattern(), c.pattern);
      EXPECT_EQ(TriggerEditController(c.advanced).easyPattern(), c.pattern);
    }
  }
}

TEST(SampleTriggers, UseNumbersWithoutLeadingZerosAndTheShortNameOfEachWeekday) {
  EXPECT_EQ(sampleDateTrigger(EasyTriggerPattern::yearly, model::DateTime::utc(2026, 1, 5)),
            TriggerModel::dateRP(V{"1-5"}));
  const char* const names[] = {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};
  // The days run from 16 to 22 March, inside one month, and i is also the weekday index: i = 1 is
  // the 17th and must give "Tues".
  for (int i = 0; i < 7; ++i) {
    // 16 March 2026 is a Monday.
    const auto day = model::DateTime::utc(2026, 3, 16 + i);
    EXPECT_EQ(sampleDateTrigger(EasyTriggerPattern::weekly, day),
              TriggerModel::dateRP(V{names[i]}));
  }
}

TEST(TriggerExamples, OnATuesdayInEnglishAndChinese) {
  struct Case {
    const char* locale;
    model::TriggerExample expected;
  };
  // Blanks count in the comparison: the empty condition leaves "when " and "3 day before " with a
  // trailing space. A count of one from the end is worded differently, as English says just "last
  // Tuesday" while Chinese spells out the number 1.
  const Case cases[] = {
      {"en",
       {.daily = "every day",
        .daily2 = "every 3 days",
        .weekly = "every week on Tuesday",
        .weekly2 = "every 2 weeks on Tuesday",
        .monthly = "every month on day 17",
        .monthly2 = "every month last Tuesday",
        .yearly = "every year 3-17",
        .yearly2 = "every year last 10 day",
        .whatIf = "when ",
        .whatIf2 = "3 day before "}},
      {"zh",
       {.daily = "每天",
        .daily2 = "每 3 天",
        .weekly = "每周的星期二",
        .weekly2 = "每 2 周的星期二",
        .monthly = "每个月17号",
        .monthly2 = "每个月倒数第 1 个星期二",
        .yearly = "每年3-17",
        .yearly2 = "每年倒数第 10 天",
        .whatIf = "当  时",
        .whatIf2 = " 之前第 3 天"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(triggerExamples(services::lookupAppLocalizations(c.locale),
                              services::buildDateLocaleNames(c.locale), kTuesday),
              c.expected)
        << c.locale;
  }
}

}  // namespace
}  // namespace qm::engine
