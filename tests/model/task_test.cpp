/*
 * Checks how a Task is written to JSON, read back, copied, printed and judged for a reminder, and
 * how the style and assign column texts are parsed. Three builders supply the input: a full
 * floating task, the smallest JSON that can be read, and a task scheduled in a named zone. Tests
 * change a field or key of these, then compare single fields or the whole value. Several tests
 * hold a ScopedLocalZone object to the end of their body, because the outcome of local times could
 * otherwise depend on the machine's zone.
 */
#include "model/task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/partialdatetime.h"
#include "model/timezones.h"
#include "tests/support/deepjson.h"
#include "tests/support/uuids.h"

namespace qm::model {
namespace {

using test::countingUuid;

// A task with every field set, the way the row reader makes a floating one.
Task fullTask() {
  // The id helper must give the same bytes on each call, since tests compare the results of two
  // separate calls of this builder. The four start values differ, so an id written under the wrong
  // key changes the dumped text.
  Task task;
  task.uuid = countingUuid();
  task.planPk = countingUuid(16);
  task.link = LinkModel{.parentId = countingUuid(32), .progressId = countingUuid(48)};
  task.content = "Tea";
  task.date = DateTime::local(2025, 3, 1, 9, 15);
  task.startTime = DateTime::local(2025, 3, 1, 9, 15);
  // This is 2025-03-01T09:15:00Z in milliseconds, the clock reading of date and startTime taken as
  // UTC. The timezone field stays unset, which is what makes the schedule floating.
  task.scheduledTs = 1740820500000;
  task.style = StyleModel{.timeTaken = Duration(std::chrono::minutes(20)), .reminder = true};
  task.assign = Assign{.to = AssignTarget::machine, .via = AssignChannel::web, .url = "http://x"};
  task.seq = 1024;
  task.done = true;
  task.deleted = false;
  // completedAt stops at milliseconds while updatedAt adds 456 microseconds, so the dump covers
  // both lengths of fraction: .123 and .123456.
  task.completedAt = DateTime::local(2025, 3, 1, 9, 40, 5, 123);
  task.updatedAt = DateTime::local(2025, 3, 1, 9, 40, 5, 123, 456);
  task.createdAt = DateTime::local(2025, 2, 28, 20, 0);
  // The empty tag in the middle has to survive writing and reading; a reader that skipped blank
  // tags would break the round trip.
  task.tag = {"home", "", "tea"};
  task.notificationId = 77;
  task.sync = SyncModel{.version = 3, .syncStatus = SyncStatus::applied, .lastModifiedBy = "peer"};
  return task;
}

// Holds just the seven keys the reader insists on. Tests add or replace one key at a time, so a
// failure can be put down to that key; keep this text readable on its own.
Json minimalTaskJson() {
  return Json::parse(R"({"link":{},"content":"Read","assign":{},"seq":5,"done":false,)"
                     R"("deleted":false,"created_at":"2025-03-01T08:00:00.000"})");
}

// The task the row reader gives for a zoned row: the date zoned, the clock part local.
Task zonedTask(const char* zone, int hour) {
  // std::to_string does not pad, so hour 7 gives "7:00:00", and the date has one-digit parts as
  // well. The parser has to take both.
  const auto parts = PartialDateTime::parse("2025-3-1", std::to_string(hour) + ":00:00", zone);
  Task task;
  task.uuid = countingUuid();
  task.content = "Call";
  task.date = parts.date();
  task.startTime = parts.time();
  task.timezone = zone;
  // The dereference needs a value, so callers must pass a zone name that can be resolved to an
  // instant.
  task.scheduledTs = *parts.toEpochMs();
  task.style = StyleModel{.reminder = true};
  task.createdAt = DateTime::local(2025, 2, 1);
  return task;
}

// ---- Writing ----------------------------------------------------------------------------

TEST(TaskJson, WritesNineteenKeysInOrderWithTheirForms) {
  const ScopedLocalZone local("UTC");
  // Comparing the dumped text, not the parsed values, also pins the key order, the mix of
  // camelCase and snake_case names, and forms such as 20 minutes written as 0:20:00.000000.
  EXPECT_EQ(
      fullTask().toJson().dump(),
      R"({"uuid":"AAECAwQFBgcICQoLDA0ODw==","planPk":"EBESExQVFhcYGRobHB0eHw==",)"
      R"("link":{"parent_id":"ICEiIyQlJicoKSorLC0uLw==","progress_id":"MDEyMzQ1Njc4OTo7PD0+Pw=="},)"
      R"("content":"Tea","date":"2025-03-01T09:15:00.000","startTime":"2025-03-01T09:15:00.000",)"
      R"("timezone":null,"scheduledTs":1740820500000,)"
      R"("style":{"separator":null,"time_taken":"0:20:00.000000","color":null,"show_in_banner":null,"reminder":true},)"
      R"("assign":{"to":"machine","via":"web","url":"http://x","data":null,"auth":null},)"
      R"("seq":1024,"done":true,"deleted":false,)"
      R"("completed_at":"2025-03-01T09:40:05.123","updated_at":"2025-03-01T09:40:05.123456",)"
      R"("created_at":"2025-02-28T20:00:00.000","tag":["home","","tea"],"notification_id":77,)"
      R"("sync":{"version":3,"syncStatus":"applied","lastModifiedBy":"peer","enableSync":true}})");
}

// Ids and other values show absence differently: an id becomes the four-letter string "null", the
// rest a real JSON null. The tag list is never null, since no tags are written as an empty array.
TEST(TaskJson, MissingIdsAreTheNullTextAndMissingValuesJsonNull) {
  Task task;
  task.content = "x";
  const Json json = task.toJson();
  EXPECT_EQ(json["uuid"], "null");
  EXPECT_EQ(json["planPk"], "null");
  EXPECT_EQ(json["link"].dump(), R"({"parent_id":"null","progress_id":"null"})");
  for (const char* key : {"date", "startTime", "timezone", "style", "completed_at", "updated_at",
                          "notification_id"}) {
    EXPECT_TRUE(json[key].is_null()) << key;
  }
  EXPECT_EQ(json["tag"], Json::array());
}

// ---- Reading ----------------------------------------------------------------------------

TEST(TaskJson, AFloatingTaskRoundTrips) {
  // A zone other than UTC shows that floating times come back with the same fields: they are
  // written without an offset, so no shift may creep in on the way.
  const ScopedLocalZone local("Europe/Berlin");
  EXPECT_EQ(Task::fromJson(fullTask().toJson()), fullTask());
}

// A missing uuid reads as the zero id, unlike planPk, which reads as none. A fractional
// scheduledTs loses its fraction, so 12.7 becomes 12.
TEST(TaskJson, OptionalKeysTakeTheirDefaults) {
  Json json = minimalTaskJson();
  json["scheduledTs"] = 12.7;
  const Task task = Task::fromJson(json);
  EXPECT_EQ(task.uuid, UuidBytes::zero());
  EXPECT_EQ(task.planPk, std::nullopt);
  EXPECT_EQ(task.link, LinkModel{});
  EXPECT_EQ(task.date, std::nullopt);
  EXPECT_EQ(task.startTime, std::nullopt);
  EXPECT_EQ(task.timezone, std::nullopt);
  EXPECT_EQ(task.scheduledTs, 12);
  EXPECT_EQ(task.style, std::nullopt);
  EXPECT_EQ(task.assign, Assign{});
  EXPECT_EQ(task.seq, 5);
  EXPECT_EQ(task.completedAt, std::nullopt);
  EXPECT_EQ(task.updatedAt, std::nullopt);
  EXPECT_EQ(task.createdAt, DateTime::local(2025, 3, 1, 8));
  EXPECT_TRUE(task.tag.empty());
  EXPECT_EQ(task.notificationId, std::nullopt);
  EXPECT_EQ(task.sync, SyncModel::initial());

  // A null under these three keys has to act just like a missing key, hence the comparison with
  // the untouched minimal document.
  json["scheduledTs"] = nullptr;
  json["sync"] = nullptr;
  json["tag"] = nullptr;
  EXPECT_EQ(Task::fromJson(json), Task::fromJson(minimalTaskJson()));
}

// Four spellings of "no id" have to collapse into std::nullopt, so that later code needs to test
// for one form of absence only. The same value goes into planPk and both link ids.
TEST(TaskJson, AMissingPlanOrLinkIdInAnyFormIsNone) {
  for (const Json& id : {Json(nullptr), Json(""), Json("null"), Json("AAAAAAAAAAAAAAAAAAAAAA==")}) {
    SCOPED_TRACE(id.dump());
    Json json = minimalTaskJson();
    json["planPk"] = id;
    json["link"] = Json{{"parent_id", id}, {"progress_id", id}};
    const Task task = Task::fromJson(json);
    EXPECT_EQ(task.planPk, std::nullopt);
    EXPECT_EQ(task.link.parentId, std::nullopt);
    EXPECT_EQ(task.link.progressId, std::nullopt);
  }
}

// Each key is tried both erased and set to null, since a lookup may treat the two differently;
// both must end in a TypeError.
TEST(TaskJson, EachRequiredKeyIsRequired) {
  for (const char* key : {"link", "content", "assign", "seq", "done", "deleted", "created_at"}) {
    SCOPED_TRACE(key);
    Json missing = minimalTaskJson();
    missing.erase(key);
    EXPECT_THROW(Task::fromJson(missing), TypeError);
    Json null = minimalTaskJson();
    null[key] = nullptr;
    EXPECT_THROW(Task::fromJson(null), TypeError);
  }
}

// The kind of error tells at which stage reading stopped. A wrong JSON type gives TypeError, text
// of the right type that does not parse gives FormatException, and a parsed value outside its
// allowed set or size gives std::invalid_argument. The uuid rows show the last two: "not base64!"
// cannot be decoded, while "AAEC" decodes to three bytes instead of sixteen. 1e300 counts as a
// type error because no integer seq can hold it, and 30 February is refused, not rolled over into
// March.
TEST(TaskJson, ValuesThatCannotBeReadFailWithTheirKindOfError) {
  struct Case {
    const char* key;
    Json value;
    const char* kind;
  };
  const Case cases[] = {
      {"content", Json(3), "type"},
      {"link", Json("x"), "type"},
      {"assign", Json::array(), "type"},
      {"seq", Json("5"), "type"},
      {"seq", Json(1e300), "type"},
      {"done", Json(0), "type"},
      {"tag", Json::parse(R"(["a",1])"), "type"},
      {"tag", Json("a"), "type"},
      {"style", Json("bold"), "type"},
      {"sync", Json("applied"), "type"},
      {"notification_id", Json("7"), "type"},
      {"timezone", Json(8), "type"},
      {"date", Json("yesterday"), "format"},
      {"startTime", Json("25:00"), "format"},
      {"created_at", Json("2025-02-30T00:00:00"), "format"},
      {"uuid", Json("not base64!"), "format"},
      {"uuid", Json("AAEC"), "argument"},
      {"sync", Json::parse(R"({"syncStatus":"done"})"), "argument"},
      {"assign", Json::parse(R"({"to":"robot"})"), "argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    Json json = minimalTaskJson();
    json[c.key] = c.value;
    // Copied into a std::string so that == below compares characters; on two const char pointers
    // it would compare addresses.
    const std::string kind = c.kind;
    if (kind == "type") {
      EXPECT_THROW(Task::fromJson(json), TypeError);
    } else if (kind == "format") {
      EXPECT_THROW(Task::fromJson(json), FormatException);
    } else {
      EXPECT_THROW(Task::fromJson(json), std::invalid_argument);
    }
  }
}

// ---- Zoned schedules --------------------------------------------------------------------

struct ZonedCase {
  const char* zone;
  int hour;
  // The expected text keeps the clock reading of the zone and adds its offset, so both the day and
  // the instant can be recovered from it.
  const char* writtenDate;
  // Lets GoogleTest print a failing parameter as zone and hour, not as raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const ZonedCase& c) {
    return out << c.zone << " " << c.hour << ":00";
  }
};

class ZonedTaskRoundTrip : public ::testing::TestWithParam<ZonedCase> {};

// 07:00 in Shanghai is 23:00 UTC the day before, 21:00 in New York 02:00 UTC the day after: read
// as UTC, either would land on another day.
TEST_P(ZonedTaskRoundTrip, KeepsItsDayAndEqualsTheOriginal) {
  // The local zone is set apart from both tested zones, so a conversion that wrongly uses it would
  // move the hour.
  const ScopedLocalZone local("UTC");
  const Task original = zonedTask(GetParam().zone, GetParam().hour);
  const Json json = original.toJson();
  EXPECT_EQ(json["date"], GetParam().writtenDate);

  // The ASSERT must come before the dereferences below, because reading an empty optional is
  // undefined behaviour.
  const Task read = Task::fromJson(json);
  ASSERT_TRUE(read.date.has_value());
  EXPECT_EQ(dateKey(*read.date), "2025-03-01");
  EXPECT_EQ(read.date->hour(), GetParam().hour);
  EXPECT_EQ(read.date->zoneName(), GetParam().zone);
  EXPECT_EQ(read, original);
  // Rebuilding the instant from the parts that were read must give the stored timestamp again. For
  // Shanghai, 07:00 at +08:00 is 1740783600000; for New York, 21:00 at -05:00 is 1740880800000.
  EXPECT_EQ(PartialDateTime::fromParts(read.date, read.startTime, read.timezone).toEpochMs(),
            original.scheduledTs);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, ZonedTaskRoundTrip,
    ::testing::Values(ZonedCase{"Asia/Shanghai", 7, "2025-03-01T07:00:00.000+0800"},
                      ZonedCase{"America/New_York", 21, "2025-03-01T21:00:00.000-0500"}),
    [](const ::testing::TestParamInfo<ZonedCase>& param) {
      // Test names may not contain the slash of a zone name, so the hour picks the name. A third
      // case needs a branch of its own here, as names within a suite must be unique.
      return std::string(param.param.hour == 7 ? "Shanghai" : "NewYork");
    });

// The instant is kept and its fields are recomputed for the zone: 23:00Z on 28 February becomes
// 07:00 on 1 March, and 02:00 at -05:00, which is 07:00Z, becomes 15:00.
TEST(TaskJson, AnOffsetDateIsPlacedInTheTasksZone) {
  const ScopedLocalZone local("UTC");
  Json json = minimalTaskJson();
  json["timezone"] = "Asia/Shanghai";
  json["date"] = "2025-02-28T23:00:00.000Z";
  json["startTime"] = "2025-03-01T02:00:00-05:00";
  const Task task = Task::fromJson(json);
  EXPECT_EQ(task.date, DateTime::zoned("Asia/Shanghai", 2025, 3, 1, 7));
  EXPECT_EQ(task.startTime, DateTime::zoned("Asia/Shanghai", 2025, 3, 1, 15));
}

// An unknown zone name is no error here; it acts like a null zone. The offset of date and
// startTime is then dropped and the written hour stays, so 07:00+0800 reads as a local 07:00. The
// two fields also cover two layouts, one with T and a compact offset, one with blanks and a colon.
TEST(TaskJson, WithoutAKnownZoneAnOffsetDateKeepsItsWrittenFields) {
  const ScopedLocalZone local("UTC");
  for (const Json& zone : {Json(nullptr), Json("Mars/Olympus")}) {
    SCOPED_TRACE(zone.dump());
    Json json = minimalTaskJson();
    json["timezone"] = zone;
    json["date"] = "2025-03-01T07:00:00.000+0800";
    json["startTime"] = "2025-03-01 07:30:00 +08:00";
    json["completed_at"] = "2025-03-01T07:45:00.000+0800";
    const Task task = Task::fromJson(json);
    EXPECT_EQ(task.date, DateTime::local(2025, 3, 1, 7));
    EXPECT_EQ(task.startTime, DateTime::local(2025, 3, 1, 7, 30));
    // Timestamps are instants, not schedule fields: they keep the instant.
    EXPECT_EQ(task.completedAt, DateTime::utc(2025, 2, 28, 23, 45));
  }
}

// ---- Reminders --------------------------------------------------------------------------

TEST(TaskReminder, ATopLevelTaskRoundTripsWithoutParentAndStillNeedsItsReminder) {
  const ScopedLocalZone local("UTC");
  const Task task = zonedTask("Asia/Shanghai", 7);
  ASSERT_TRUE(task.needsReminder());
  // The absent parent travels as the text "null". Were that text read as an id, the task would
  // count as a sub-task and lose its reminder.
  const Task read = Task::fromJson(task.toJson());
  EXPECT_EQ(read.link.parentId, std::nullopt);
  EXPECT_TRUE(read.needsReminder());
}

// Starts from a task that meets all conditions and changes one field per row, so each false result
// can be traced to a single condition. Being done or deleted does not matter to needsReminder, and
// a progress link alone does not make a sub-task. An unset reminder flag counts the same as false.
TEST(TaskReminder, NeedsAReminderStyleADateAStartAndNoParent) {
  const Task base = zonedTask("Asia/Shanghai", 7);
  struct Case {
    const char* name;
    Task task;
    bool needs;
  };
  const Case cases[] = {
      {"top-level", base, true},
      {"done", base.copyWith({.done = true}), true},
      {"deleted", base.copyWith({.deleted = true}), true},
      {"sub-task", base.copyWith({.link = LinkModel{.parentId = countingUuid()}}), false},
      {"progress link only", base.copyWith({.link = LinkModel{.progressId = countingUuid()}}),
       true},
      {"no style", base.copyWith({.style = std::nullopt}), false},
      {"reminder off", base.copyWith({.style = StyleModel{.reminder = false}}), false},
      {"reminder unset", base.copyWith({.style = StyleModel{}}), false},
      {"no date", base.copyWith({.date = std::nullopt}), false},
      {"no start", base.copyWith({.startTime = std::nullopt}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.task.needsReminder(), c.needs) << c.name;
  }
}

// ---- Copy and text ----------------------------------------------------------------------

TEST(TaskCopy, LeftOutKeepsExplicitNoneClears) {
  // copyWith has to tell a field that is left out from one given as std::nullopt: the first keeps
  // the old value, the second clears it. An empty argument therefore returns an equal task.
  const Task task = fullTask();
  EXPECT_EQ(task.copyWith({}), task);
  const Task cleared = task.copyWith({.uuid = std::nullopt,
                                      .date = std::nullopt,
                                      .style = std::nullopt,
                                      .completedAt = std::nullopt});
  EXPECT_EQ(cleared.uuid, std::nullopt);
  EXPECT_EQ(cleared.date, std::nullopt);
  EXPECT_EQ(cleared.style, std::nullopt);
  EXPECT_EQ(cleared.completedAt, std::nullopt);
  // These two were not named in the call, so they must still hold what the full task had, although
  // their neighbours were cleared.
  EXPECT_EQ(cleared.startTime, task.startTime);
  EXPECT_EQ(cleared.updatedAt, task.updatedAt);
  // done is true in the source task, so this proves that false is taken as a value and not as
  // "left out".
  const Task changed = task.copyWith({.content = "Coffee", .seq = 9, .done = false});
  EXPECT_EQ(changed.content, "Coffee");
  EXPECT_EQ(changed.seq, 9);
  EXPECT_FALSE(changed.done);
  EXPECT_EQ(changed.tag, task.tag);
}

// The printed names are the camelCase field names, not the JSON keys. The defaults are pinned too:
// createdAt starts at year 0 in UTC, and sync starts at version 0, pending and enabled.
TEST(TaskText, ListsEveryFieldInOrder) {
  Task task;
  task.content = "x";
  EXPECT_EQ(
      task.toString(),
      "Task(uuid: null, planPk: null, link: LinkModel(parentId: null, progressId: null), "
      "content: x, date: null, startTime: null, timezone: null, scheduledTs: 0, style: null, "
      "assign: Assign(to: AssignTarget.myself, via: AssignChannel.app, url: null, data: null, "
      "auth: null), seq: 0, done: false, deleted: false, completedAt: null, updatedAt: null, "
      "createdAt: 0000-01-01 00:00:00.000Z, tag: [], notificationId: null, "
      "sync: SyncModel(version: 0, syncStatus: SyncStatus.pending, lastModifiedBy: , "
      "enableSync: true))");
}

// ---- Column readers ---------------------------------------------------------------------

TEST(TaskColumns, StyleAndAssignTexts) {
  // A missing or empty style column means no style, whereas an empty assign column is a parse
  // error, as the last check of this group shows.
  EXPECT_EQ(styleFromColumn(std::nullopt), std::nullopt);
  EXPECT_EQ(styleFromColumn(""), std::nullopt);
  EXPECT_EQ(styleFromColumn(R"({"reminder":true})"), StyleModel{.reminder = true});
  EXPECT_THROW(styleFromColumn("{"), Json::parse_error);
  // Valid JSON that is not an object fails with TypeError, which keeps it apart from broken text
  // such as a lone brace.
  EXPECT_THROW(styleFromColumn("[1]"), TypeError);
  EXPECT_EQ(assignFromColumn(R"({"to":"nobody","via":"email"})"),
            (Assign{.to = AssignTarget::nobody, .via = AssignChannel::email}));
  EXPECT_THROW(assignFromColumn("\"myself\""), TypeError);
  EXPECT_THROW(assignFromColumn(""), Json::parse_error);
  // Refused before any parse, however deep.
  for (const std::size_t depth : {std::size_t{65}, std::size_t{65581}, std::size_t{200000}}) {
    // The error type matters: FormatException, not the parse_error of broken text nor the
    // TypeError of a wrong shape.
    const std::string deep = R"({"reminder":)" + test::nestedArrays(depth) + "}";
    EXPECT_THROW(styleFromColumn(deep), FormatException) << depth;
    EXPECT_THROW(assignFromColumn(deep), FormatException) << depth;
  }
}

}  // namespace
}  // namespace qm::model
