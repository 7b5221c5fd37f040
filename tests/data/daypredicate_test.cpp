#include "data/daypredicate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/datefunctions.h"
#include "tests/data/daotestdatabase.h"

namespace qm::data {
namespace {

using model::DateTime;

// The door check reads a row's list in C++; the lists read it in SQL. The two must agree on every
// row, odd ones included, in every zone: a task the check places on one day while the query
// lists it on another would be refused, or stored unseen.
class ListsOfRowTest : public test::DaoTest {
 protected:
  void SetUp() override {
    test::DaoTest::SetUp();
    // The affinities of independent_tasks, which decide how SQLite keeps and compares a value.
    db.executeUncached(
        "CREATE TABLE places (time_type TEXT, local_date TEXT, start_at_utc INTEGER)");
  }

  void add(const SqlValue& timeType, const SqlValue& localDate, const SqlValue& startAtUtc) {
    db.execute("INSERT INTO places VALUES (?, ?, ?)", timeType, localDate, startAtUtc);
  }

  // The rows as stored, after the column affinities converted what they could.
  std::vector<std::pair<std::int64_t, StoredPlace>> stored() {
    std::vector<std::pair<std::int64_t, StoredPlace>> rows;
    db.forEach(
        "SELECT rowid, time_type, local_date, start_at_utc FROM places", [&](const RowView& row) {
          rows.emplace_back(
              row.integer(0),
              StoredPlace{row.value(1).toValue(), row.value(2).toValue(), row.value(3).toValue()});
        });
    return rows;
  }

  bool sqlLists(std::int64_t rowid, const TaskList& list,
                const std::optional<std::string>& readIn) {
    if (!list.dated()) {
      return db.queryScalar<std::int64_t>(
                 "SELECT count(*) FROM places WHERE rowid = ? AND " + noDatePredicate("places"),
                 rowid) == 1;
    }
    const DayPredicate day = dayPredicate("places", *list.date(), readIn);
    return db.queryScalar<std::int64_t>(
               "SELECT count(*) FROM places WHERE rowid = ? AND " + day.sql, rowid, day.key,
               day.startMs, day.endMs) == 1;
  }
};

TEST_F(ListsOfRowTest, EveryRowIsOnTheListsTheDayQueryPutsItOn) {
  // Zones with a change of offset at midnight (Santiago), a half-hour offset, the ends of the
  // offsets' range, local time (Shanghai here) and the empty name, which is local time too.
  const std::vector<std::optional<std::string>> zones = {std::nullopt,
                                                         std::string(),
                                                         std::string("America/Santiago"),
                                                         std::string("UTC"),
                                                         std::string("Asia/Kolkata"),
                                                         std::string("Pacific/Kiritimati"),
                                                         std::string("Etc/GMT+12"),
                                                         std::string("America/New_York")};
  // Days around the changes of offset of 2026 (Santiago 5 April and 6 September, New York
  // 8 March and 1 November) and around the instant 0, which absolute rows without a start hold.
  std::vector<DateTime> days;
  for (const auto& [y, m, d] : std::vector<std::tuple<int, int, int>>{{1969, 12, 31},
                                                                      {1970, 1, 1},
                                                                      {1970, 1, 2},
                                                                      {2026, 3, 7},
                                                                      {2026, 3, 8},
                                                                      {2026, 3, 9},
                                                                      {2026, 4, 4},
                                                                      {2026, 4, 5},
                                                                      {2026, 9, 5},
                                                                      {2026, 9, 6},
                                                                      {2026, 9, 7},
                                                                      {2026, 11, 1}}) {
    days.push_back(DateTime::local(y, m, d));
  }
  // Instants at and beside the days' bounds in the zones whose days move most.
  for (const char* moving : {"America/Santiago", "Asia/Kolkata", "Pacific/Kiritimati"}) {
    for (const DateTime& day : days) {
      const DayPredicate bounds = dayPredicate("places", day, std::string(moving));
      for (const std::int64_t at : {bounds.startMs - 1, bounds.startMs, bounds.endMs - 1}) {
        add("absolute", "", at);
        add("absolute", model::dateKey(day), at);
      }
      add("absolute", "", static_cast<double>(bounds.startMs) - 0.5);
      add("floating", model::dateKey(day), bounds.startMs);
    }
  }
  // Odd rows another program may leave.
  const SqlValue::Blob bytes{0x32, 0x30};
  const std::vector<std::vector<SqlValue>> odd = {
      {"floating", "", std::int64_t{0}},
      {"floating", "", std::int64_t{5}},
      {"absolute", "", std::int64_t{0}},
      {"absolute", "2026-03-08", std::int64_t{0}},
      {"absolute", "2026-03-08", 0.0},
      {"floating", "", 0.0},
      {"Floating", "2026-03-08", std::int64_t{0}},
      {SqlValue(), "2026-03-08", std::int64_t{0}},
      {"floating", SqlValue(), std::int64_t{0}},
      {"floating", "2026-3-8", std::int64_t{0}},
      {"floating", "2026-02-30", std::int64_t{0}},
      {"floating", "02026-03-08", std::int64_t{0}},
      {"absolute", "", "not a number"},
      {"absolute", "", bytes},
      {"absolute", "", SqlValue()},
      {"floating", "", "0"},
      {"absolute", "", 1e300},
      {"absolute", "", -1e300},
      {"floating", bytes, std::int64_t{0}},
      {"absolute", "2026-03-08", "0"},
  };
  for (const std::vector<SqlValue>& row : odd) {
    add(row[0], row[1], row[2]);
  }

  std::vector<TaskList> lists = {TaskList()};
  for (const DateTime& day : days) {
    lists.push_back(TaskList::ofDay(day));
  }
  for (const std::optional<std::string>& readIn : zones) {
    SCOPED_TRACE(readIn ? "zone \"" + *readIn + "\"" : std::string("local time"));
    for (const auto& [rowid, place] : stored()) {
      const std::vector<TaskList> found = listsOfRow(place, readIn);
      const std::string row = place.timeType.toString() + ", " + place.localDate.toString() + ", " +
                              place.startAtUtc.toString();
      for (const TaskList& list : lists) {
        const bool inCpp = std::find(found.begin(), found.end(), list) != found.end();
        EXPECT_EQ(inCpp, sqlLists(rowid, list, readIn))
            << row << " on " << (list.dated() ? list.key() : std::string("no date"));
      }
      // Nor a list the candidates above leave out.
      for (const TaskList& list : found) {
        EXPECT_TRUE(sqlLists(rowid, list, readIn)) << row << " on " << list.key();
      }
    }
  }
}

TEST_F(ListsOfRowTest, ARowOfTheProgramIsOnOneListAndTheEpochDayBesides) {
  const auto lists = [](const char* timeType, const char* localDate, std::int64_t start) {
    return listsOfRow({timeType, localDate, start}, std::string("Asia/Shanghai"));
  };
  const TaskList day = TaskList::ofDay(DateTime::local(2026, 12, 15));
  const std::int64_t nine = DateTime::utc(2026, 12, 15, 1).millisSinceEpoch();
  EXPECT_EQ(lists("floating", "2026-12-15", nine), std::vector<TaskList>{day});
  EXPECT_EQ(lists("floating", "", 0), std::vector<TaskList>{TaskList()});
  EXPECT_EQ(lists("absolute", "2026-12-14", nine), std::vector<TaskList>{day})
      << "an instant decides, in the settings' zone";
  // A zoned task without a start holds the instant 0, which lies on 1 January 1970 as well.
  EXPECT_EQ(lists("absolute", "2026-12-15", 0),
            (std::vector<TaskList>{day, TaskList::ofDay(DateTime::local(1970, 1, 1))}));
  EXPECT_TRUE(lists("floating", "tomorrow", 0).empty());
}

}  // namespace
}  // namespace qm::data
