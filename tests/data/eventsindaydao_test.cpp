/*
 * Checks where the next inference range begins and how the row of a day is created, marked and
 * watched. The start is the midnight after the newest finished day, but no earlier than three days
 * before now, and it is now itself when no finished day counts. Table-driven cases set the test
 * clock, store rows and compare the start as an ISO string, which covers the UTC offset as well. A
 * row is keyed by its date, without the time of day.
 */
#include "data/eventsindaydao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/errors.h"
#include "tests/data/daotestdatabase.h"

namespace qm::data {
namespace {

using model::DateTime;

class EventsInDayDaoTest : public test::DaoTest {
 protected:
  // Stores the row with an empty zone. The cases below find such rows while asking for
  // Asia/Shanghai or America/New_York, so the zone asked for need not match the stored one.
  void store(const std::string& date, bool planIsUpdated) {
    db.insert(db.eventsInDay(), EventsInDayCompanion::insert(model::UuidBytes::random(),
                                                             std::string(), date, planIsUpdated));
  }

  EventsInDayDao dao{db};
};

// ---- Where the next inference range starts ------------------------------------------------

struct StartCase {
  // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::pair<const char*, bool>> rows;  // date and plan_is_updated
  std::optional<const char*> zone;
  const char* nowUtc;
  const char* expected;
  // googletest prints a failing case through this function; without it the output would be the raw
  // bytes of the struct.
  friend void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }
};

class LastGeneratedDayStartTest : public EventsInDayDaoTest,
                                  public ::testing::WithParamInterface<StartCase> {};

TEST_P(LastGeneratedDayStartTest, StartsAfterTheNewestFinishedDayWithinThreeDays) {
  const StartCase& c = GetParam();
  clock.clock().set(DateTime::parseIso(c.nowUtc).value());
  for (const auto& [date, updated] : c.rows) {
    store(date, updated);
  }
  // Keeps an absent zone apart from an empty one, so both reach the DAO as separate inputs.
  const std::optional<std::string_view> zoneName =
      c.zone ? std::optional<std::string_view>(*c.zone) : std::nullopt;
  EXPECT_EQ(dao.lastGeneratedDayStart(zoneName).toIsoString(), c.expected);
}

// A finished day before 2026-03-01 is ignored: 28 February gives now on 10 March, yet 5 April,
// also ten days back, counts on 15 April. There the midnight after it, 6 April, lies before now
// less three days, so 12 April 12:00 wins. The newest day is chosen by date and not by order of
// insertion, as 7 March stored after 8 March shows. With an absent or empty zone the finished 9
// March has no effect, and the local now comes back without an offset.
INSTANTIATE_TEST_SUITE_P(
    Cases, LastGeneratedDayStartTest,
    ::testing::Values(StartCase{"NoFinishedDayGivesNowInTheZone",
                                {},
                                "Asia/Shanghai",
                                "2026-03-10T04:00:00Z",
                                "2026-03-10T12:00:00.000+0800"},
                      StartCase{"ADayBeforeTheCutOffGivesNow",
                                {{"2026-02-28", true}},
                                "Asia/Shanghai",
                                "2026-03-10T04:00:00Z",
                                "2026-03-10T12:00:00.000+0800"},
                      StartCase{"YesterdayGivesMidnightToday",
                                {{"2026-03-09", true}},
                                "Asia/Shanghai",
                                "2026-03-10T04:00:00Z",
                                "2026-03-10T00:00:00.000+0800"},
                      StartCase{"TheCutOffDayItselfCounts",
                                {{"2026-03-01", true}},
                                "Asia/Shanghai",
                                "2026-03-03T04:00:00Z",
                                "2026-03-02T00:00:00.000+0800"},
                      StartCase{"TenDaysAgoGivesNowLessThreeDays",
                                {{"2026-04-05", true}},
                                "Asia/Shanghai",
                                "2026-04-15T04:00:00Z",
                                "2026-04-12T12:00:00.000+0800"},
                      StartCase{"ALaterUnfinishedDayIsIgnored",
                                {{"2026-03-08", true}, {"2026-03-09", false}, {"2026-03-07", true}},
                                "Asia/Shanghai",
                                "2026-03-10T04:00:00Z",
                                "2026-03-09T00:00:00.000+0800"},
                      StartCase{"NoZoneGivesTheLocalNow",
                                {{"2026-03-09", true}},
                                std::nullopt,
                                "2026-03-10T04:00:00Z",
                                "2026-03-10T12:00:00.000"},
                      StartCase{"TheEmptyZoneIsTheLocalZone",
                                {{"2026-03-09", true}},
                                "",
                                "2026-03-10T04:00:00Z",
                                "2026-03-10T12:00:00.000"},
                      StartCase{"AnUnreadableDateGivesNow",
                                {{"someday", true}},
                                "Asia/Tokyo",
                                "2026-03-10T04:00:00Z",
                                "2026-03-10T13:00:00.000+0900"},
                      StartCase{"TheEndOfAMonthRollsOver",
                                {{"2026-03-31", true}},
                                "Asia/Shanghai",
                                "2026-04-01T04:00:00Z",
                                "2026-04-01T00:00:00.000+0800"},
                      // A 25-hour day: midnight plus 24 hours would still be 1 November and
                      // generate it again.
                      StartCase{"AfterTheLongDayOfAutumnMidnightOfTheNextDay",
                                {{"2026-11-01", true}},
                                "America/New_York",
                                "2026-11-02T15:00:00Z",
                                "2026-11-02T00:00:00.000-0500"},
                      // A 23-hour day: midnight plus 24 hours would be 01:00.
                      StartCase{"AfterTheShortDayOfSpringMidnightOfTheNextDay",
                                {{"2026-03-08", true}},
                                "America/New_York",
                                "2026-03-09T15:00:00Z",
                                "2026-03-09T00:00:00.000-0400"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// An unknown name must not fall back to local time as an absent or empty one does.
TEST_F(EventsInDayDaoTest, AnUnknownZoneFailsWithTheLookupError) {
  store("2026-03-09", true);
  EXPECT_THROW(dao.lastGeneratedDayStart("Mars/Olympus"), model::UnknownZoneError);
}

// ---- Day rows ------------------------------------------------------------------------------

TEST_F(EventsInDayDaoTest, GetOrCreateInsertsOnceWithTheDefaultsFilledIn) {
  const DateTime day = DateTime::local(2026, 3, 10, 18, 30);
  EXPECT_FALSE(dao.findByDate(day));

  const EventsInDayData created = dao.getOrCreate(day);
  EXPECT_EQ(created.date, "2026-03-10");
  EXPECT_EQ(created.timezone, std::nullopt);
  EXPECT_FALSE(created.planIsUpdated);
  EXPECT_TRUE(created.enableSync);
  EXPECT_EQ(created.syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(created.lastModifiedBy, "");
  EXPECT_EQ(created.version, 0);
  EXPECT_EQ(created.createdAt, startTime().millisSinceEpoch());

  // Midnight finds the row made for 18:30, since both give the key 2026-03-10. Comparing the whole
  // row shows that the second call changed nothing.
  EXPECT_EQ(dao.getOrCreate(DateTime::local(2026, 3, 10)), created);
  EXPECT_EQ(dao.getAll().size(), 1u);
  // Unlike getOrCreate, a plain insert refuses a date that already has a row.
  EXPECT_ANY_THROW(dao.insertForDate(day));
  EXPECT_EQ(dao.getAll().size(), 1u);
}

TEST_F(EventsInDayDaoTest, RowsOfAnotherZoneAreNeitherFoundNorCounted) {
  db.insert(db.eventsInDay(),
            EventsInDayCompanion::insert(model::UuidBytes::random(), std::string("Asia/Tokyo"),
                                         "2026-03-09", true));
  EXPECT_FALSE(dao.findByDate(DateTime::local(2026, 3, 9)));
  // This is the test clock's start, 04:00 UTC, read at +08:00. Had the Tokyo row counted, the
  // result would be midnight of 10 March.
  EXPECT_EQ(dao.lastGeneratedDayStart("Asia/Shanghai").toIsoString(),
            "2026-03-10T12:00:00.000+0800");
}

TEST_F(EventsInDayDaoTest, MarkPlanUpdatedSetsTheFlagAndPendingButKeepsTheStamp) {
  const EventsInDayData row = dao.insertForDate(DateTime::local(2026, 3, 9));
  // A new row is already pending with an empty last modifier, so both are changed first; otherwise
  // a reset would look the same as an untouched value.
  db.execute("UPDATE events_in_day SET sync_status = 'applied', last_modified_by = 'peer'");
  // Without this minute a rewritten updatedAt could equal the old one and go unnoticed.
  clock.clock().advanceMillis(60'000);
  dao.markPlanUpdated(row.uuid);

  const EventsInDayData after = dao.findByDate(DateTime::local(2026, 3, 9)).value();
  EXPECT_TRUE(after.planIsUpdated);
  EXPECT_EQ(after.syncStatus, model::SyncStatus::pending);
  EXPECT_EQ(after.updatedAt, row.updatedAt);
  EXPECT_EQ(after.lastModifiedBy, "peer");
}

TEST_F(EventsInDayDaoTest, WatchDayRecordFollowsTheRowOfTheDate) {
  auto watched = record(dao.watchDayRecord(DateTime::local(2026, 3, 10)));
  ASSERT_EQ(watched.values().size(), 1u);
  EXPECT_FALSE(watched.values().back());

  // The row of another date comes first and may or may not cause a report, so the test asks for at
  // least two values and judges only the last.
  dao.getOrCreate(DateTime::local(2026, 3, 11));
  const EventsInDayData row = dao.getOrCreate(DateTime::local(2026, 3, 10));
  ASSERT_GE(watched.values().size(), 2u);
  EXPECT_EQ(watched.values().back(), row);
}

}  // namespace
}  // namespace qm::data
