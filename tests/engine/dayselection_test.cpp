/*
 * Checks moving between days, the texts around the day view, and the providers that hold the
 * chosen day. The first tests step dates over clock changes and build the selector rows, the
 * question, the header and the notice as plain values. The provider tests then run chooseDay and
 * takeYesterdayNotice against a container and read back the state they leave. For chooseDay the
 * order matters, since the first-view flag has to be set before the date changes.
 */
#include "engine/dayselection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/maintenanceproviders.h"
#include "engine/providers.h"
#include "model/datefunctions.h"
#include "tests/engine/providerfixture.h"

namespace qm::engine {
namespace {

using model::DateTime;

const services::AppLocalizations& dayEnglish() {
  return services::lookupAppLocalizations("en");
}
const services::AppLocalizations& dayChinese() {
  return services::lookupAppLocalizations("zh");
}

TEST(DaySteps, ADstDayIsNeitherSkippedNorRepeated) {
  struct Case {
    const char* name;
    DateTime from;
    std::int64_t days;
    DateTime expected;
  };
  // New York changes its clocks on 8 March and 1 November 2026, so days of 23 and 25 hours both
  // occur. The steps must keep the wall-clock time instead of adding 24 hours.
  const std::string ny = "America/New_York";
  const Case cases[] = {
      // 24 hours after 23:30 on 7 March are 00:30 on 9 March: 8 March has 23 hours.
      {"before the 23-hour day", DateTime::zoned(ny, 2026, 3, 7, 23, 30), 1,
       DateTime::zoned(ny, 2026, 3, 8, 23, 30)},
      {"back over the 23-hour day", DateTime::zoned(ny, 2026, 3, 9, 0, 30), -1,
       DateTime::zoned(ny, 2026, 3, 8, 0, 30)},
      // 24 hours after 00:30 on 1 November are 23:30 on the same day: it has 25 hours.
      {"from the start of the 25-hour day", DateTime::zoned(ny, 2026, 11, 1, 0, 30), 1,
       DateTime::zoned(ny, 2026, 11, 2, 0, 30)},
      {"back from the day after the 25-hour day", DateTime::zoned(ny, 2026, 11, 2, 23, 30), -1,
       DateTime::zoned(ny, 2026, 11, 1, 23, 30)},
      {"over a month end", DateTime::zoned(ny, 2026, 3, 1, 12), -1,
       DateTime::zoned(ny, 2026, 2, 28, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DateTime stepped = stepCalendarDays(c.from, c.days, ny);
    EXPECT_EQ(stepped, c.expected) << stepped.toIsoString();
    // The key is checked as well because it names the calendar day, which is what a skipped or
    // repeated day would change.
    EXPECT_EQ(model::dateKey(stepped), model::dateKey(c.expected));
  }
  // 02:30 does not exist on 8 March; the step still lands on that day.
  EXPECT_EQ(model::dateKey(stepCalendarDays(DateTime::zoned(ny, 2026, 3, 7, 2, 30), 1, ny)),
            "2026-03-08");
}

TEST(DaySteps, AValueOfAnotherZoneStepsOnTheCalendarOfTheGivenZone) {
  // 01:00 UTC on 8 March is 20:00 on 7 March in New York; one day on is 20:00 on 8 March there.
  const DateTime stepped =
      stepCalendarDays(DateTime::utc(2026, 3, 8, 1), 1, std::string("America/New_York"));
  EXPECT_EQ(stepped, DateTime::zoned("America/New_York", 2026, 3, 8, 20));

  // Makes New York the local zone for the rest of this test, so the expected DateTime::local
  // values do not depend on the machine. It has to come before they are built.
  model::ScopedLocalZone local{"America/New_York"};
  EXPECT_EQ(stepCalendarDays(DateTime::local(2026, 3, 7, 23, 30), 1, std::nullopt),
            DateTime::local(2026, 3, 8, 23, 30));
  EXPECT_EQ(pickedDayStart(2026, 3, 8, std::string("")), DateTime::local(2026, 3, 8));
  // A named zone takes precedence over the local one. Midnight of 8 March in Shanghai is 11:00 on
  // 7 March in New York, so using the wrong zone would give another instant.
  EXPECT_EQ(pickedDayStart(2026, 3, 8, std::string("Asia/Shanghai")),
            DateTime::zoned("Asia/Shanghai", 2026, 3, 8));
}

TEST(DaySelector, RowsAreYesterdayTodayAndTomorrowWithTheShownDayMarked) {
  const std::string ny = "America/New_York";
  const DateTime now = DateTime::zoned(ny, 2026, 3, 8, 23, 30);
  // The shown day is 9 March at 08:00 while the row for tomorrow carries 23:30, so a row is marked
  // by its calendar day and not by an equal time. The rows are counted from now, not from the
  // shown day, and keep its 23:30 across the clock change.
  const std::vector<DaySelectorRow> rows =
      daySelectorRows(now, DateTime::zoned(ny, 2026, 3, 9, 8), ny, dayEnglish());
  // The checks below index up to 2, so a shorter list must end the test here.
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].label, "Yesterday");
  EXPECT_EQ(rows[0].date, DateTime::zoned(ny, 2026, 3, 7, 23, 30));
  EXPECT_EQ(rows[1].label, "Today");
  EXPECT_EQ(rows[1].date, now);
  EXPECT_EQ(rows[2].label, "Tomorrow");
  EXPECT_EQ(rows[2].date, DateTime::zoned(ny, 2026, 3, 9, 23, 30));
  EXPECT_FALSE(rows[0].selected);
  EXPECT_FALSE(rows[1].selected);
  EXPECT_TRUE(rows[2].selected);

  const std::vector<DaySelectorRow> zh = daySelectorRows(now, now, ny, dayChinese());
  EXPECT_EQ(zh[0].label, "昨天");
  EXPECT_EQ(zh[1].label, "今天");
  EXPECT_EQ(zh[2].label, "明天");
  EXPECT_TRUE(zh[1].selected);

  EXPECT_EQ(daySelectorTexts(dayEnglish()).heading, "Select Date");
  EXPECT_EQ(daySelectorTexts(dayEnglish()).otherDate, "Select other date");
  EXPECT_EQ(daySelectorTexts(dayChinese()).heading, "选择日期");
  EXPECT_EQ(daySelectorTexts(dayChinese()).otherDate, "选择其他日期");
}

TEST(DayQuestion, PullingDownOnTheFirstOfMarchAsksAboutTheLastDayOfFebruary) {
  const std::string zone = "Asia/Shanghai";
  // 2026 is not a leap year, so one day back from 1 March is 28 February.
  const DateTime previous = stepCalendarDays(DateTime::zoned(zone, 2026, 3, 1, 9), -1, zone);
  EXPECT_EQ(viewDateQuestion(previous, dayEnglish()),
            (ViewDateQuestion{"Select Date", "查看 2026-02-28 的任务？", "Cancel", "OK"}));
  EXPECT_EQ(viewDateQuestion(previous, dayChinese()),
            (ViewDateQuestion{"选择日期", "查看 2026-02-28 的任务？", "取消", "确定"}));
}

TEST(DayHeader, TitlesFollowTheModeAndTheLanguage) {
  // The names start with Monday and January. 14 December 2026 is a Monday, so the header needs
  // weekday entry 0 and month entry 11, and a list starting on Sunday would show the wrong day.
  const model::DateLocaleNames english{
      .fullWeekdays = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
                       "Sunday"},
      .fullMonths = {"January", "February", "March", "April", "May", "June", "July", "August",
                     "September", "October", "November", "December"}};
  const model::DateLocaleNames chinese{
      .fullWeekdays = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"},
      .fullMonths = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月",
                     "十一月", "十二月"}};
  const DateTime monday = DateTime::zoned("Asia/Shanghai", 2026, 12, 14, 9);
  EXPECT_EQ(dayHeaderTexts(false, monday, english, dayEnglish()),
            (DayHeaderTexts{"My Day", "Monday, December 14"}));
  EXPECT_EQ(dayHeaderTexts(false, monday, chinese, dayChinese()),
            (DayHeaderTexts{"我的一天", "星期一, 十二月 14"}));
  // With the flag set, the date passed in does not appear in the texts.
  EXPECT_EQ(dayHeaderTexts(true, monday, english, dayEnglish()),
            (DayHeaderTexts{"My Task", "Unscheduled Tasks"}));
  EXPECT_EQ(dayHeaderTexts(true, monday, chinese, dayChinese()),
            (DayHeaderTexts{"我的任务", "未指定日期任务"}));
}

TEST(YesterdayNotice, OnlyAPositiveCountIsAnnounced) {
  // One task takes the singular in English and three the plural, while a count of zero, a negative
  // count and an unset count give no text at all.
  EXPECT_EQ(yesterdayNoticeText(1, dayEnglish()), "You have 1 uncompleted task from yesterday");
  EXPECT_EQ(yesterdayNoticeText(3, dayEnglish()), "You have 3 uncompleted tasks from yesterday");
  EXPECT_EQ(yesterdayNoticeText(1, dayChinese()), "昨天有 1 个任务未完成");
  EXPECT_EQ(yesterdayNoticeText(0, dayEnglish()), std::nullopt);
  EXPECT_EQ(yesterdayNoticeText(-2, dayChinese()), std::nullopt);
  EXPECT_EQ(yesterdayNoticeText(std::nullopt, dayEnglish()), std::nullopt);
}

class DaySelectionProviderTest : public test::ProviderFixture {};

TEST_F(DaySelectionProviderTest, ChoosingTheShownDayAgainStillAsksForTheFirstViewScroll) {
  auto container = makeContainer();
  const DateTime shown = container->read(selectedDateProvider);
  // The flag is lowered first, so finding it true afterwards shows that chooseDay raised it. The
  // date stays the same here, which leaves the flag as the visible effect of the call.
  container->notifier(isFirstViewMyDayProvider).set(false);

  chooseDay(*container, shown);
  EXPECT_TRUE(container->read(isFirstViewMyDayProvider));
  EXPECT_EQ(container->read(selectedDateProvider), shown);

  // The flag is set before the date, so a listener of the date already sees it set.
  container->notifier(isFirstViewMyDayProvider).set(false);
  std::vector<bool> flagWhenDateChanged;
  auto listening = container->listen(selectedDateProvider, [&](const DateTime&) {
    flagWhenDateChanged.push_back(container->read(isFirstViewMyDayProvider));
  });
  chooseDay(*container, day(20));
  settle();
  EXPECT_EQ(container->read(selectedDateProvider), day(20));
  // Exactly one entry is expected: the listener ran once for the change to the 20th and read the
  // flag as true at that moment. Setting the date first would record false.
  EXPECT_EQ(flagWhenDateChanged, std::vector<bool>{true});
}

TEST_F(DaySelectionProviderTest, TakingTheNoticeResetsAPositiveCountAndLeavesZeroAlone) {
  auto container = makeContainer();
  // The callback does nothing; it keeps the provider listened to while the test sets and reads it.
  auto listening = container->listen(yesterdayUncompletedCountProvider,
                                     [](const std::optional<std::int64_t>&) {});
  container->notifier(yesterdayUncompletedCountProvider).set(1);
  EXPECT_EQ(takeYesterdayNotice(*container, dayEnglish()),
            "You have 1 uncompleted task from yesterday");
  // The count is cleared as it is announced, so taking the notice again would give no text and the
  // message appears once.
  EXPECT_EQ(container->read(yesterdayUncompletedCountProvider), std::nullopt);

  container->notifier(yesterdayUncompletedCountProvider).set(0);
  EXPECT_EQ(takeYesterdayNotice(*container, dayEnglish()), std::nullopt);
  // Zero is kept and not turned into nullopt, so a count of zero stays distinct from an unset one.
  EXPECT_EQ(container->read(yesterdayUncompletedCountProvider), 0);
}

}  // namespace
}  // namespace qm::engine
