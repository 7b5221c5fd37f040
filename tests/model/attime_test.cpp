/*
 * Checks how resolveAtTime turns a base date, an at text, an optional table of named times and an
 * optional zone into one moment or none. The table-driven cases go through resolved(), which
 * renders day and clock time together, so a result on the wrong day fails as plainly as one at the
 * wrong hour. The zone tests call resolveAtTime directly because they also look at the kind of the
 * result. The value of "once" depends on the current time, so its own test first installs a manual
 * clock.
 */
#include "model/attime.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/clock.h"
#include "model/datefunctions.h"
#include "tests/support/manualclock.h"

namespace qm::model {
namespace {

Json sunsetTable() {
  return Json{{"sunset", "18:08"}, {"tomorrow_sunrise", "07:10"}, {"bad", 3}};
}

std::optional<std::string> resolved(const char* at, const Json* tables,
                                    std::optional<std::string_view> zone = std::nullopt) {
  const DateTime date = DateTime::local(2025, 3, 5);
  const auto result = resolveAtTime(date, std::string(at), tables, zone);
  if (!result) {
    return std::nullopt;
  }
  return dateKey(*result) + " " + formatHms(*result);
}

TEST(ResolveAtTime, ClockTextsNamesAndOffsets) {
  const Json tables = sunsetTable();
  struct Case {
    const char* at;
    std::optional<std::string> expected;
  };
  // "sunset + 1:30" reads the offset as minutes and seconds, so 18:08:00 becomes 18:09:30. An
  // unreadable word such as "soon" leaves the base time as it is, but an empty offset gives no
  // time. "tomorrow_sunrise" moves to 6 March when it has an offset and stays on 5 March without
  // one.
  const Case cases[] = {
      {"7:5", "2025-03-05 07:05:00"},
      {"25:00", std::nullopt},
      {"23:59:59", "2025-03-05 23:59:59"},
      {"sunset", "2025-03-05 18:08:00"},
      {"sunset+30m", "2025-03-05 18:38:00"},
      {"sunset-1h", "2025-03-05 17:08:00"},
      {"sunset+0", "2025-03-05 18:08:00"},
      {"sunset + 1:30", "2025-03-05 18:09:30"},
      {"sunset+soon", "2025-03-05 18:08:00"},
      {"sunset+", std::nullopt},
      {"sunset+1h+5m", std::nullopt},
      {"sunset+1.2.3h", std::nullopt},
      {"sunset+1e300h", "2025-03-05 18:08:00"},
      {"tomorrow_sunrise+10m", "2025-03-06 07:20:00"},
      {"tomorrow_sunrise", "2025-03-05 07:10:00"},
      {"after_gym", std::nullopt},
      {"bad", std::nullopt},
      {"missing", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolved(c.at, &tables), c.expected) << c.at;
  }
  EXPECT_EQ(resolved("sunset", nullptr), std::nullopt);
  EXPECT_EQ(resolved("7:5", nullptr), "2025-03-05 07:05:00");
  EXPECT_FALSE(resolveAtTime(DateTime::local(2025, 3, 5), std::nullopt, &tables, std::nullopt));
}

TEST(ResolveAtTime, OnceIsTheEmptyDateWithoutAZoneAndNowWithOne) {
  // 13:45:30 UTC is 21:45:30 in Shanghai. The expected 21:45:00 shows that seconds are dropped,
  // and the day still comes from the date argument, not from the clock.
  test::ScopedManualClock clock(DateTime::utc(2025, 7, 1, 13, 45, 30));
  const DateTime date = DateTime::local(2025, 3, 5);
  EXPECT_EQ(resolveAtTime(date, std::string("once"), nullptr, std::nullopt), emptyDate());
  const auto once = resolveAtTime(date, std::string("once"), nullptr, "Asia/Shanghai");
  ASSERT_TRUE(once);
  EXPECT_TRUE(once->isZoned());
  EXPECT_EQ(dateKey(*once), "2025-03-05");
  EXPECT_EQ(formatHms(*once), "21:45:00");
}

TEST(ResolveAtTime, ZonedResultsCarryTheZone) {
  const Json tables = sunsetTable();
  const auto result = resolveAtTime(DateTime::local(2025, 3, 5), std::string("sunset+30m"), &tables,
                                    "America/New_York");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->toIsoString(), "2025-03-05T18:38:00.000-0500");
}

TEST(ResolveAtTime, AnUnknownZoneGivesNoTimeForEveryKindOfText) {
  const Json tables = sunsetTable();
  for (const char* at : {"7:5", "once", "sunset", "sunset+30m", "tomorrow_sunrise-5m"}) {
    std::optional<DateTime> result;
    EXPECT_NO_THROW(result = resolveAtTime(DateTime::local(2025, 3, 5), std::string(at), &tables,
                                           "Mars/Olympus_Mons"))
        << at;
    EXPECT_EQ(result, std::nullopt) << at;
  }
}

}  // namespace
}  // namespace qm::model
