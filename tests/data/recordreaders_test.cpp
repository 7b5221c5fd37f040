/*
 * Checks the functions that turn database rows into model objects: tasks, potential tasks, plans,
 * categories, progress accounts and their log. No database is involved; each test fills a row
 * struct in memory, changes the columns of interest and compares the converted object. The theme
 * running through the tests is that a bad stored value does not fail the read but gives a default,
 * and WarningLog is used to check that such a value is reported. Tests that compare local dates
 * with stored instants fix the local zone first, since the outcome would otherwise depend on the
 * machine.
 */
#include "data/recordreaders.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/logger.h"
#include "model/planmodel.h"
#include "tests/support/deepjson.h"
#include "tests/support/uuids.h"

namespace qm::data {
namespace {

using model::DateTime;
using model::UuidBytes;

using test::uuidNo;

// Collects the warnings logged while it lives.
class WarningLog {
 public:
  WarningLog()
      : m_sink([this](model::LogLevel level, std::string_view message) {
          // Messages of other levels are dropped, so the tests can check an exact number of
          // warnings.
          if (level == model::LogLevel::warning) {
            m_messages.emplace_back(message);
          }
        }) {}
  const std::vector<std::string>& messages() const { return m_messages; }

 private:
  // Must stay above m_sink: the sink's callback appends to this vector, so the vector has to be
  // built before the sink and destroyed after it.
  std::vector<std::string> m_messages;
  model::ScopedLogSink m_sink;
};

// 2025-03-01 07:00 in Shanghai.
constexpr std::int64_t kShanghaiSevenMs = 1740783600000;

// A readable base row that the tests spoil one column at a time. The two instants are exactly one
// day apart: midnight UTC of 1 March 2025 and of 28 February. Date, time, zone, style and links
// are left unset, so a test sets only what it checks.
IndependentTask taskRow() {
  IndependentTask row;
  row.uuid = uuidNo(1);
  row.updatedAt = 1740787200000;
  row.createdAt = 1740700800000;
  row.version = 4;
  row.syncStatus = model::SyncStatus::applied;
  row.lastModifiedBy = "peer";
  row.enableSync = true;
  row.timeType = "floating";
  row.seq = 512;
  row.content = "Tea";
  row.assign = R"({"to":"myself","via":"app"})";
  return row;
}

// ---- Schedules --------------------------------------------------------------------------

TEST(RowScheduleParts, ReadsEachKindOfStoredSchedule) {
  // Berlin differs from the zones in the rows, so mixing up the local zone and the row's zone
  // would change the results.
  const model::ScopedLocalZone local("Europe/Berlin");
  struct Case {
    const char* name;
    const char* timeType;
    std::optional<std::string> zone;
    // A value of 0 counts as no instant, and the row is then read from its date and time texts.
    std::int64_t startAtUtc;
    std::optional<std::string> localDate;
    std::optional<std::string> localTime;
    std::optional<DateTime> date;
    // The start time is always a local DateTime with the clock reading of the row's own zone. The
    // Shanghai instant gives 07:00 here, not the 00:00 that a Berlin clock shows at that moment.
    std::optional<DateTime> start;
    // Empty for every row that is read as floating, even if its zone column holds a text, as with
    // the unknown zone.
    std::optional<std::string> readZone;
  };
  // In the first case the texts say 9 March 23:00 while the instant is 1 March 07:00 in Shanghai,
  // so the result shows that the instant wins. The last two cases have hour 24 and second 75:
  // simple date arithmetic would carry them over into the next day or minute, but the time is
  // dropped and the date stays as it was.
  const Case cases[] = {
      {"absolute from the instant in its zone", "absolute", "Asia/Shanghai", kShanghaiSevenMs,
       "2025-03-09", "23:00:00", DateTime::zoned("Asia/Shanghai", 2025, 3, 1, 7),
       DateTime::local(2025, 3, 1, 7), "Asia/Shanghai"},
      {"absolute with ms 0 from its texts in its zone", "absolute", "Asia/Shanghai", 0,
       "2025-03-01", "07:00:00", DateTime::zoned("Asia/Shanghai", 2025, 3, 1, 7),
       DateTime::local(2025, 3, 1, 7), "Asia/Shanghai"},
      {"absolute with ms 0 and only a date", "absolute", "America/New_York", 0, "2025-03-01",
       std::nullopt, DateTime::zoned("America/New_York", 2025, 3, 1), std::nullopt,
       "America/New_York"},
      {"absolute without zone reads as floating", "absolute", std::nullopt, kShanghaiSevenMs,
       "2025-03-01", "07:00:00", DateTime::local(2025, 3, 1, 7), DateTime::local(2025, 3, 1, 7),
       std::nullopt},
      {"floating from its texts in local time", "floating", std::nullopt, kShanghaiSevenMs,
       "2025-03-01", "07:00", DateTime::local(2025, 3, 1, 7), DateTime::local(2025, 3, 1, 7),
       std::nullopt},
      {"floating time without a date", "floating", std::nullopt, 0, std::nullopt, "18:30:00",
       std::nullopt, DateTime::local(0, 1, 1, 18, 30), std::nullopt},
      {"no date and no time", "floating", std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, std::nullopt},
      {"an unknown zone reads as floating", "absolute", "Mars/Olympus", kShanghaiSevenMs,
       "2025-03-01", "07:00:00", DateTime::local(2025, 3, 1, 7), DateTime::local(2025, 3, 1, 7),
       std::nullopt},
      {"a time that is no clock time reads as none, never as the next day", "floating",
       std::nullopt, 0, "2025-03-01", "24:00:00", DateTime::local(2025, 3, 1), std::nullopt,
       std::nullopt},
      {"a zoned row's time that is no clock time reads as none", "absolute", "Asia/Shanghai", 0,
       "2025-03-01", "12:30:75", DateTime::zoned("Asia/Shanghai", 2025, 3, 1), std::nullopt,
       "Asia/Shanghai"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh row for each case, so that no column carries over from the case before.
    IndependentTask row = taskRow();
    row.timeType = c.timeType;
    row.timezone = c.zone;
    row.startAtUtc = c.startAtUtc;
    row.localDate = c.localDate;
    row.localTime = c.localTime;
    const model::ScheduleParts parts = rowScheduleParts(row);
    EXPECT_EQ(parts.date, c.date);
    EXPECT_EQ(parts.startTime, c.start);
    EXPECT_EQ(parts.timezone, c.readZone);

    // The same expectations are checked through taskFromRow, so the task reader must agree with
    // rowScheduleParts.
    const model::Task task = taskFromRow(row);
    EXPECT_EQ(task.date, c.date);
    EXPECT_EQ(task.startTime, c.start);
    EXPECT_EQ(task.timezone, c.readZone);
    // The stored instant is passed on unchanged, even where the row is read as floating and the
    // instant plays no part in the date.
    EXPECT_EQ(task.scheduledTs, c.startAtUtc);
  }
}

TEST(RowScheduleParts, AnUnknownZoneIsWarnedAbout) {
  WarningLog log;
  IndependentTask row = taskRow();
  row.timeType = "absolute";
  row.timezone = "Mars/Olympus";
  row.startAtUtc = kShanghaiSevenMs;
  row.localDate = "2025-03-01";
  EXPECT_EQ(taskFromRow(row).timezone, std::nullopt);
  // The zone is wrong only once in the row, so one conversion must log it exactly once, and with
  // the name that was not recognised.
  ASSERT_EQ(log.messages().size(), 1U);
  EXPECT_NE(log.messages()[0].find("Mars/Olympus"), std::string::npos);
}

TEST(RowScheduleParts, ATimeThatIsNoClockTimeIsWarnedAboutOnlyWhereItIsRead) {
  WarningLog log;
  IndependentTask row = taskRow();
  row.localDate = "2025-03-01";
  // A lenient number parser could take "-0" as hour 0 and read 00:30, so the sign has to be
  // refused explicitly.
  row.localTime = "-0:30";
  EXPECT_EQ(taskFromRow(row).startTime, std::nullopt);
  ASSERT_EQ(log.messages().size(), 1U);
  EXPECT_NE(log.messages()[0].find("\"-0:30\" is not a clock time"), std::string::npos)
      << log.messages()[0];
  // An absolute row with an instant takes its time from the instant, not from the text.
  row.timeType = "absolute";
  row.timezone = "Asia/Shanghai";
  row.startAtUtc = kShanghaiSevenMs;
  EXPECT_EQ(taskFromRow(row).startTime, DateTime::local(2025, 3, 1, 7));
  // The bad text is still in the row, yet the count stays at one, because a row with a usable
  // instant does not look at it.
  EXPECT_EQ(log.messages().size(), 1U);
}

// ---- Tasks ------------------------------------------------------------------------------

TEST(TaskFromRow, TakesEveryColumn) {
  // In UTC the stored instants fall on midnight, so they can be compared with plain local dates
  // below.
  const model::ScopedLocalZone local("UTC");
  IndependentTask row = taskRow();
  row.planPk = uuidNo(2);
  row.parentId = uuidNo(3);
  row.progressId = uuidNo(4);
  // The duration is a text of hours, minutes and seconds with a fraction; this one is 30 minutes.
  row.style = R"({"reminder":true,"time_taken":"0:30:00.000000"})";
  row.tagsJoined = "home,tea";
  row.done = true;
  row.notificationId = 17;
  row.completedAt = 1740787200000;
  const model::Task task = taskFromRow(row);
  EXPECT_EQ(task.uuid, uuidNo(1));
  EXPECT_EQ(task.planPk, uuidNo(2));
  // The extra parentheses are needed because the macro would otherwise split its arguments at the
  // comma inside the braces.
  EXPECT_EQ(task.link, (model::LinkModel{.parentId = uuidNo(3), .progressId = uuidNo(4)}));
  EXPECT_EQ(task.content, "Tea");
  EXPECT_EQ(task.style, (model::StyleModel{.timeTaken = model::Duration(std::chrono::minutes(30)),
                                           .reminder = true}));
  EXPECT_EQ(task.assign, model::Assign{});
  EXPECT_EQ(task.seq, 512);
  EXPECT_TRUE(task.done);
  EXPECT_FALSE(task.deleted);
  EXPECT_EQ(task.completedAt, DateTime::local(2025, 3, 1));
  EXPECT_EQ(task.updatedAt, DateTime::local(2025, 3, 1));
  EXPECT_EQ(task.createdAt, DateTime::local(2025, 2, 28));
  EXPECT_EQ(task.tag, (std::vector<std::string>{"home", "tea"}));
  EXPECT_EQ(task.notificationId, 17);
  EXPECT_EQ(task.sync, (model::SyncModel{.version = 4,
                                         .syncStatus = model::SyncStatus::applied,
                                         .lastModifiedBy = "peer",
                                         .enableSync = true}));
  // A seq passed as the second argument takes precedence over the row's own 512.
  EXPECT_EQ(taskFromRow(row, 9000).seq, 9000);
}

TEST(TaskFromRow, SplitsTagsAtEveryCommaWithoutTrimming) {
  struct Case {
    const char* joined;
    std::vector<std::string> tags;
  };
  // Each comma separates two tags, so "a,,b" gives three with an empty one in the middle and ","
  // gives two empty ones. The empty text is the exception and gives no tag at all. Spaces belong
  // to the tag.
  const Case cases[] = {
      {"", {}}, {"a", {"a"}}, {"a,,b", {"a", "", "b"}}, {",", {"", ""}}, {" a , b", {" a ", " b"}},
  };
  for (const Case& c : cases) {
    IndependentTask row = taskRow();
    row.tagsJoined = c.joined;
    EXPECT_EQ(taskFromRow(row).tag, c.tags) << '"' << c.joined << '"';
  }
}

TEST(TaskFromRow, AllZeroLinkIdsAreNoLink) {
  IndependentTask row = taskRow();
  row.planPk = UuidBytes::zero();
  row.parentId = UuidBytes::zero();
  row.progressId = UuidBytes::zero();
  const model::Task task = taskFromRow(row);
  EXPECT_EQ(task.planPk, std::nullopt);
  // A task without links has an empty LinkModel, unlike a potential task, whose link is then
  // missing altogether.
  EXPECT_EQ(task.link, model::LinkModel{});
}

TEST(TaskFromRow, AnEmptyOrMissingStyleIsNoStyle) {
  // A NULL column and an empty text must read alike. Compare the empty assign text, which does
  // cause a warning.
  for (const std::optional<std::string>& style :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    IndependentTask row = taskRow();
    row.style = style;
    const model::Task task = taskFromRow(row);
    EXPECT_EQ(task.style, std::nullopt);
    EXPECT_TRUE(task.toJson()["style"].is_null());
  }
}

TEST(TaskFromRow, UnreadableAssignOrStyleLoadsWithDefaultsAndAWarning) {
  struct Case {
    const char* assign;
    std::optional<std::string> style;
  };
  // Must outlive the table below, which keeps only a pointer to its characters.
  const std::string deep = test::objectWithNestedArrays();
  // Each case spoils exactly one of the two columns, which is why a single warning is expected.
  // Besides broken JSON there are wrong shapes, an unknown value and a wrong type. One bad member
  // costs the whole style: the case with 1e400 loses its valid reminder too.
  const Case cases[] = {
      {deep.c_str(), std::nullopt},
      {R"({"to":"myself"})", deep},
      {R"({"to":"myself"})", R"({"reminder":true,"time_taken":1e400})"},
      {"", std::nullopt},
      {"{", std::nullopt},
      {R"({"to":"robot"})", std::nullopt},
      {R"(["myself"])", std::nullopt},
      {R"({"to":"myself"})", "{"},
      {R"({"to":"myself"})", "[1]"},
      {R"({"to":"myself"})", R"({"reminder":"yes"})"},
  };
  for (const Case& c : cases) {
    // The nested texts are long, so the trace shows only their first 40 characters.
    SCOPED_TRACE(std::string(c.assign).substr(0, 40) + " / " +
                 c.style.value_or("none").substr(0, 40));
    WarningLog log;
    IndependentTask row = taskRow();
    row.assign = c.assign;
    row.style = c.style;
    const model::Task task = taskFromRow(row);
    // This comparison has to come before the warnings are counted: the assign text is parsed only
    // on first use, and an unreadable one is not reported until then.
    EXPECT_EQ(task.assign, model::Assign{});
    EXPECT_EQ(task.style, std::nullopt);
    EXPECT_EQ(task.content, "Tea");
    ASSERT_EQ(log.messages().size(), 1U);
    // The warning must carry the row's uuid so that the bad row can be found.
    EXPECT_NE(log.messages()[0].find(uuidNo(1).toString()), std::string::npos);
  }
}

TEST(TaskFromRow, TheAssignIsReadOnlyWhenAskedFor) {
  WarningLog log;
  IndependentTask row = taskRow();
  row.assign = R"({"to":"machine","via":"web","url":"http://x"})";
  const model::Task task = taskFromRow(row);
  // Conversion only keeps the text; the call to value() on the next line parses it, and isRead()
  // turns true from then on.
  EXPECT_FALSE(task.assign.isRead());
  EXPECT_EQ(task.assign.value().via, model::AssignChannel::web);
  EXPECT_TRUE(task.assign.isRead());
  row.assign = "{";
  const model::Task unreadable = taskFromRow(row);
  EXPECT_TRUE(log.messages().empty()) << "an unread text cannot warn yet";
  // Comparing counts as reading: it parses the broken text, yields the default and logs the one
  // warning.
  EXPECT_EQ(unreadable.assign, model::Assign{});
  EXPECT_EQ(log.messages().size(), 1U);
}

TEST(TaskFromRow, AStoredInstantOutOfRangeReadsAsTheEpochWithAWarning) {
  const model::ScopedLocalZone local("UTC");
  WarningLog log;
  IndependentTask row = taskRow();
  // As milliseconds, the largest 64-bit number lies far beyond the dates that DateTime can hold,
  // so it is replaced by instant 0.
  row.createdAt = INT64_MAX;
  row.timeType = "absolute";
  row.timezone = "Asia/Shanghai";
  row.startAtUtc = INT64_MIN;
  row.localDate = "2025-03-01";
  const model::Task task = taskFromRow(row);
  EXPECT_EQ(task.createdAt, DateTime::localFromMillis(0));
  // The start instant is out of range as well, but the date does not become 1970: it comes from
  // the row's date text, as for any absolute row whose instant is 0.
  EXPECT_EQ(task.date, DateTime::zoned("Asia/Shanghai", 2025, 3, 1));
  // One warning for each of the two bad instants, createdAt and startAtUtc.
  EXPECT_EQ(log.messages().size(), 2U);
}

TEST(WrapTaskRows, WrapsEachRowUnderItsOwnSeqInOrder) {
  IndependentTask first = taskRow();
  IndependentTask second = taskRow();
  second.uuid = uuidNo(2);
  // Lower than the 512 of the first row, yet the row must stay second: the rows are wrapped in the
  // order given and not sorted.
  second.seq = 7;
  const auto items = wrapTaskRows({first, second});
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[0], model::TaskWrapper::task(512, taskFromRow(first)));
  EXPECT_EQ(items[1], model::TaskWrapper::task(7, taskFromRow(second)));
  EXPECT_EQ(items[1].subs(), std::nullopt);
  EXPECT_TRUE(wrapTaskRows({}).empty());
}

// ---- Potential tasks --------------------------------------------------------------------

PotentialTask pTaskRow() {
  PotentialTask row;
  row.timeType = "floating";
  row.uuid = uuidNo(5);
  row.planPk = uuidNo(6);
  row.seq = 33;
  row.content = "Walk";
  return row;
}

TEST(PTaskFromRow, WithoutParentOrDateHasNoLinkAndTheEmptyDay) {
  const model::PTask pTask = pTaskFromRow(pTaskRow());
  EXPECT_EQ(pTask.uuid, uuidNo(5));
  EXPECT_EQ(pTask.planPk, uuidNo(6));
  EXPECT_EQ(pTask.link, std::nullopt);
  // A missing date is not a missing value here: whichDay gets a fixed placeholder day, 1 January
  // of year 0, as the JSON below shows.
  EXPECT_EQ(pTask.whichDay, model::emptyDate());
  EXPECT_EQ(pTask.seq, 33);
  const model::Json json = pTask.toJson();
  EXPECT_TRUE(json["link"].is_null());
  EXPECT_EQ(json["whichDay"], "0000-01-01T00:00:00.000Z");
  // Comparing the whole text pins the order of the keys and the fields written as null. The uuids
  // are base64 of 16 bytes: number 5 ends in the byte 0x05, which gives "BQ==", and number 6 gives
  // "Bg==".
  EXPECT_EQ(json.dump(),
            R"({"uuid":"AAAAAAAAAAAAAAAAAAAABQ==","planPk":"AAAAAAAAAAAAAAAAAAAABg==","link":null,)"
            R"("whichDay":"0000-01-01T00:00:00.000Z","timezone":null,"seq":33,"startTime":null,)"
            R"("content":"Walk","deleted":false,"changed":false})");
}

TEST(PTaskFromRow, AParentGivesALinkWithOnlyTheParentAndTheOrderRowGivesTheKey) {
  const model::ScopedLocalZone local("UTC");
  PotentialTask row = pTaskRow();
  row.parentId = uuidNo(9);
  row.localDate = "2025-03-02";
  row.localTime = "08:00:00";
  row.changed = true;
  // The second argument replaces the seq of 33 in the row, as it does for tasks.
  const model::PTask pTask = pTaskFromRow(row, 4096);
  EXPECT_EQ(pTask.link, model::LinkModel{.parentId = uuidNo(9)});
  // The time text goes into whichDay as well, which is therefore 08:00 of the day and not
  // midnight.
  EXPECT_EQ(pTask.whichDay, DateTime::local(2025, 3, 2, 8));
  EXPECT_EQ(pTask.startTime, DateTime::local(2025, 3, 2, 8));
  EXPECT_TRUE(pTask.changed);
  EXPECT_EQ(pTask.seq, 4096);

  GlobalOrder order;
  order.seq = 2048;
  // The joined form takes its key from the order row if there is one, here 2048, and otherwise
  // falls back to the task's own 33.
  EXPECT_EQ(pTaskFromJoinedRow(row, order).seq, 2048);
  EXPECT_EQ(pTaskFromJoinedRow(row, std::nullopt).seq, 33);

  row.parentId = UuidBytes::zero();
  EXPECT_EQ(pTaskFromRow(row).link, std::nullopt);
}

// ---- Plans and categories ---------------------------------------------------------------

PlanInfo planRow() {
  PlanInfo row;
  row.uuid = uuidNo(10);
  row.updatedAt = 1740787200000;
  row.createdAt = 1740700800000;
  row.version = 1;
  row.syncStatus = model::SyncStatus::conflict;
  row.seq = 3;
  row.json = R"({"desc":"Read","trigger":[],"tag":["a"],"off":false,"comment":""})";
  row.tagsJoined = "ignored";
  row.comment = "ignored";
  return row;
}

TEST(PlanFromPlanInfo, TakesTheDefinitionAndTheRowsColumns) {
  const model::ScopedLocalZone local("UTC");
  PlanInfo row = planRow();
  row.category = uuidNo(11);
  row.parentId = uuidNo(12);
  row.progressId = uuidNo(13);
  row.timezone = "Asia/Shanghai";
  row.deleted = true;
  const model::Plan plan = planFromPlanInfo(row);
  // Tag "a" and the default comment come from the JSON; "ignored" from the columns must not
  // appear.
  EXPECT_EQ(plan.model, model::PlanModel::create(model::Json("Read"), {"a"}));
  EXPECT_EQ(plan.uuid, uuidNo(10));
  EXPECT_EQ(plan.seq, 3);
  EXPECT_EQ(plan.link, (model::LinkModel{.parentId = uuidNo(12), .progressId = uuidNo(13)}));
  EXPECT_TRUE(plan.deleted);
  EXPECT_EQ(plan.updatedAt, DateTime::local(2025, 3, 1));
  EXPECT_EQ(plan.createdAt, DateTime::local(2025, 2, 28));
  EXPECT_EQ(plan.category, uuidNo(11));
  EXPECT_EQ(plan.timezone, "Asia/Shanghai");
  EXPECT_EQ(plan.sync.syncStatus, model::SyncStatus::conflict);
  EXPECT_EQ(plan.sync.version, 1);
  // These two are not filled from the row and stay empty after the conversion.
  EXPECT_EQ(plan.numberOfSubs, std::nullopt);
  EXPECT_EQ(plan.subs, std::nullopt);
}

TEST(PlanFromPlanInfo, AnUnreadableDefinitionIsThePlaceholderWithTheRowsOtherFields) {
  // The second text is valid JSON but nested 65581 levels deep, so it must be turned down for its
  // depth and not for its syntax. Both texts lead to the same placeholder and to one warning.
  for (const std::string& json :
       {std::string("{"), R"({"desc":)" + test::nestedArrays(65581) + R"(,"trigger":[]})"}) {
    WarningLog log;
    PlanInfo row = planRow();
    row.json = json;
    EXPECT_EQ(planFromPlanInfo(row).model, model::PlanModel::create(model::Json("格式异常")));
    EXPECT_EQ(log.messages().size(), 1U);
  }
  PlanInfo row = planRow();
  row.json = "{";
  const model::Plan plan = planFromPlanInfo(row);
  // Ties the constant to the literal text used in the other comparisons, so that changing one
  // without the other fails here.
  EXPECT_EQ(plan.model.desc.json(), model::Json(std::string(model::kMalformedPlanDesc)));
  EXPECT_EQ(plan.model, model::PlanModel::create(model::Json("格式异常")));
  // Only the definition is replaced; uuid and seq have their own columns and stay usable.
  EXPECT_EQ(plan.uuid, uuidNo(10));
  EXPECT_EQ(plan.seq, 3);
  const model::Json json = plan.toJson();
  EXPECT_TRUE(json["timezone"].is_null());
  EXPECT_TRUE(json["numberOfSubs"].is_null());
  EXPECT_TRUE(json["subs"].is_null());
  // A missing category is written as the string "null", unlike the real JSON null of the three
  // fields above.
  EXPECT_EQ(json["category"], "null");
}

TEST(PlanCatgFromRow, TakesTheColumnsOfTheSameNames) {
  PlanCategory row;
  row.uuid = uuidNo(20);
  row.name = "Work";
  row.desc = "d";
  row.seq = 2;
  row.closed = true;
  row.version = 5;
  row.syncStatus = model::SyncStatus::ignore;
  row.lastModifiedBy = "x";
  // The row sets neither deleted nor enableSync, so the comparison also checks that both come out
  // as false.
  EXPECT_EQ(planCatgFromRow(row),
            (model::PlanCatg{.uuid = uuidNo(20),
                             .name = "Work",
                             .desc = "d",
                             .seq = 2,
                             .closed = true,
                             .deleted = false,
                             .sync = model::SyncModel{.version = 5,
                                                      .syncStatus = model::SyncStatus::ignore,
                                                      .lastModifiedBy = "x",
                                                      .enableSync = false}}));
}

// ---- Progress accounts and their log ----------------------------------------------------

TEST(ProgressDebtModelFromRow, ReadsModeAndDirectionTextsWithFallbacks) {
  struct Case {
    const char* mode;
    model::ProgressDebtMode expected;
  };
  // The stored names are matched exactly. "customInt" is the spelling of the enum value and not of
  // the stored text, so it falls back to time, as does the empty text.
  for (const Case c : {Case{"time", model::ProgressDebtMode::time},
                       Case{"custom_int", model::ProgressDebtMode::customInt},
                       Case{"custom_float", model::ProgressDebtMode::customFloat},
                       Case{"count", model::ProgressDebtMode::count},
                       Case{"customInt", model::ProgressDebtMode::time},
                       Case{"", model::ProgressDebtMode::time}}) {
    TaskProgressSituation row;
    row.mode = c.mode;
    EXPECT_EQ(progressDebtModelFromRow(row).mode, c.expected) << c.mode;
  }
  struct DirectionCase {
    const char* direction;
    model::ProgressDebtDirection expected;
  };
  // The match is case-sensitive: "Forward" is not recognised and gives reverse, which is the
  // fallback for the empty text too.
  for (const DirectionCase c : {DirectionCase{"forward", model::ProgressDebtDirection::forward},
                                DirectionCase{"reverse", model::ProgressDebtDirection::reverse},
                                DirectionCase{"", model::ProgressDebtDirection::reverse},
                                DirectionCase{"Forward", model::ProgressDebtDirection::reverse}}) {
    TaskProgressSituation row;
    row.direction = c.direction;
    EXPECT_EQ(progressDebtModelFromRow(row).direction, c.expected) << c.direction;
  }
}

TEST(ProgressDebtModelFromRow, TakesTheOtherColumns) {
  const model::ScopedLocalZone local("UTC");
  TaskProgressSituation row;
  row.uuid = uuidNo(30);
  row.createdAt = 1740700800000;
  row.updatedAt = 1740787200000;
  row.name = "Reading";
  row.desc = "books";
  row.duration = 1500;
  row.times = 3;
  row.intValue = 7;
  row.floatValue = 1.5;
  row.unit = "pages";
  row.mode = "custom_int";
  row.seq = 9;
  const model::ProgressDebtModel account = progressDebtModelFromRow(row);
  EXPECT_EQ(account.uuid, uuidNo(30));
  // The column counts milliseconds and is multiplied by 1000 for Duration, so 1500 becomes
  // 1,500,000. The JSON of an account turns it back into 1500.
  EXPECT_EQ(account.duration, model::Duration(1'500'000));
  EXPECT_EQ(account.toJson()["duration"], 1500);
  EXPECT_EQ(account.times, 3);
  EXPECT_EQ(account.intValue, 7);
  EXPECT_EQ(account.floatValue, 1.5);
  EXPECT_EQ(account.unit, "pages");
  EXPECT_EQ(account.seq, 9);
  EXPECT_EQ(account.createdAt, DateTime::local(2025, 2, 28));
  EXPECT_EQ(account.updatedAt, DateTime::local(2025, 3, 1));

  // Multiplying this value by 1000 would overflow 64 bits, being about a hundred times too large.
  // The reader must stop at the longest Duration and log a warning instead of wrapping round.
  row.duration = INT64_MAX / 10;
  WarningLog log;
  EXPECT_EQ(progressDebtModelFromRow(row).duration, model::Duration::max());
  EXPECT_EQ(log.messages().size(), 1U);
}

TEST(TaskPgrLogModelFromRow, TakesMillisecondsReasonByNameAndTheStoredCreationTime) {
  TaskProgressLog row;
  row.uuid = uuidNo(40);
  row.progressId = uuidNo(30);
  // Ends in 123 milliseconds, so cutting the time to whole seconds on the way would be noticed.
  row.createdAt = 1740787200123;
  // A negative amount, as a revert takes time off again; the sign has to survive the conversion.
  row.delta4duration = -1500;
  row.delta4times = 1;
  row.reason = "revert";
  row.revertedLogId = uuidNo(39);
  const model::TaskPgrLogModel log = taskPgrLogModelFromRow(row);
  EXPECT_EQ(log.uuid, uuidNo(40));
  EXPECT_EQ(log.progressId, uuidNo(30));
  EXPECT_EQ(log.delta4duration, model::Duration(-1'500'000));
  // Unlike an account, a log entry writes the multiplied value into its JSON: -1,500,000 and not
  // -1500.
  EXPECT_EQ(log.toJson()["delta4duration"], -1'500'000);
  EXPECT_EQ(log.delta4times, 1);
  EXPECT_EQ(log.reason, model::ProgressLogReason::revert);
  EXPECT_EQ(log.revertedLogId, uuidNo(39));
  EXPECT_EQ(log.relatedTaskId, std::nullopt);
  // The creation time stays a plain number of milliseconds instead of a DateTime, and its JSON
  // form is a string of the same digits.
  EXPECT_EQ(log.createdAt, 1740787200123);
  EXPECT_EQ(log.toJson()["createdAt"], "1740787200123");

  // An unknown reason does not fail the read but counts as a manual adjustment.
  row.reason = "bogus";
  EXPECT_EQ(taskPgrLogModelFromRow(row).reason, model::ProgressLogReason::manualAdjust);
}

}  // namespace
}  // namespace qm::data
