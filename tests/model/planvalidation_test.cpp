/*
 * Checks the rules a plan must meet before it is accepted, and the wording and order of the
 * messages it gets otherwise. Small checks of single texts come first, then the checks of plan
 * fields and triggers that build on them, then the limits on how much one plan may hold.
 * Validation collects its findings in a list instead of throwing: plan fields first, then triggers
 * with their position, then the limits. The last test covers reading plans from JSON text, where
 * failures are exceptions.
 */
#include "model/planvalidation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "model/errors.h"
#include "model/planholding.h"
#include "model/planlistjson.h"
#include "model/planmodel.h"
#include "tests/support/clocktexts.h"
#include "tests/support/deepjson.h"
#include "tests/support/largeplans.h"
#include "tests/support/manualclock.h"

namespace qm::model {
namespace {

using Messages = std::vector<std::string>;

// Each class is tried with values it accepts and with near misses, since the classes overlap but
// are not the same. "Monday" is a day value but not a time/day value, "0d" is a day value while
// "0day" is no period, and "Tues" is a date value while "Tue" is not. Numbers too long for a
// 64-bit integer must be refused rather than wrap into range.
TEST(ValueClasses, AcceptExactlyTheirValues) {
  struct Case {
    bool (*check)(std::string_view);
    const char* name;
    std::vector<const char*> valid;
    std::vector<const char*> invalid;
  };
  const Case cases[] = {
      {isDateValue,
       "date",
       {"day", "Tues", "Thursday", "Sep", "September", "冬至", "12-25", "2026-2-30", "15",
        "农历8-15", "农历 1 - 1", "农历4-5闰", " 3 ", "+7"},
       {"Tue", "0-5", "13-1", "32", "农历2026-1-1", "农历", "", "Day", "0", "2026-13-01", "农历闰",
        "99999999999999999999"}},
      {isPeriodValue,
       "period",
       {"3day", "2Weeks", "1w", "Mar", "March", "month", "year", "12MONTHS", "5ds", "1Year"},
       {"day", "0day", "week", "Month", "", "3", "3days!", "99999999999999999999day", "-2day"}},
      {isDayValue,
       "day",
       {"Mon", "2Mon", "Monday", "2Monday", "d", "3day", "0d", "DAY", "Sun"},
       {"2mon", "days", "3days", "", "Mon2", "monday"}},
      {isTimeDayValue,
       "time/day",
       {"2Mon", "3d", "Sat", "day", "10DAY"},
       {"Monday", "2Monday", "08:00", "", "3days"}},
  };
  for (const Case& c : cases) {
    for (const char* value : c.valid) {
      EXPECT_TRUE(c.check(value)) << c.name << " should accept \"" << value << "\"";
    }
    for (const char* value : c.invalid) {
      EXPECT_FALSE(c.check(value)) << c.name << " should refuse \"" << value << "\"";
    }
  }
}

TEST(ParseMonthDay, ReadsTheThreeShapes) {
  // The day is not checked against the length of the month, so 30 February is read as it stands.
  EXPECT_EQ(parseMonthDay("2026-02-30"), (MonthDay{2026, 2, 30}));
  EXPECT_EQ(parseMonthDay("3-8"), (MonthDay{std::nullopt, 3, 8}));
  EXPECT_EQ(parseMonthDay("28"), (MonthDay{std::nullopt, std::nullopt, 28}));
  // With true as the second argument a text that carries a year is refused. A refusal is an empty
  // MonthDay, not an exception, so callers have to look at the fields.
  EXPECT_EQ(parseMonthDay("2026-1-1", true), MonthDay{});
  EXPECT_EQ(parseMonthDay("999-1-1"), MonthDay{});
  EXPECT_EQ(parseMonthDay("x-1"), MonthDay{});
}

// Lays the given keys over a minimal valid plan, replacing whole values, so that the messages
// returned come from those keys. The values must be of a kind that fromJson can read, or it throws
// before validation starts.
Messages validateJson(const char* extra) {
  Json json = Json::parse(R"({"desc":"a","trigger":[],"tag":[],"off":false,"comment":""})");
  const Json changes = Json::parse(extra);
  for (const auto& [key, value] : changes.items()) {
    json[key] = value;
  }
  return PlanModel::fromJson(json).validate();
}

TEST(PlanValidation, PlanLevelChecksGiveTheirMessages) {
  struct Case {
    const char* extra;
    Messages expected;
  };
  // Index counts from 1, so 3 is the last valid value for three items and 0 is refused as not
  // positive. A bad list element does not stop the index check, which is why one case yields two
  // messages. A tag of one space passes because only a text of no length is refused.
  const Case cases[] = {
      {R"({})", {}},
      {R"({"index":1})", {"index must be null when desc is String"}},
      {R"({"desc":["a","b","c"],"index":4})", {"index must not exceed desc length"}},
      {R"({"desc":["a","b","c"],"index":0})", {"index must be a positive number"}},
      {R"({"desc":["a","b","c"],"index":3})", {}},
      {R"({"desc":[],"index":1})", {"index must not exceed desc length"}},
      {R"({"desc":[]})", {}},
      {R"({"desc":["a",1],"index":5})",
       {"desc must be String or List<String>", "index must not exceed desc length"}},
      {R"({"desc":7})", {"desc must be String or List<String>"}},
      {R"({"match":"ALL"})", {"match must be \"all\" or \"any\""}},
      {R"({"tag":["a",""]})", {"tag elements cannot be empty"}},
      {R"({"tag":[" "]})", {}},
      {R"({"delay_if":["x",""],"del_if":""})",
       {"delay_if elements cannot be empty", "del_if elements cannot be empty"}},
      {R"({"sleep":0})", {"sleep must be a positive number"}},
      {R"({"max_count":-3})", {"maxCount must be a positive number"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(validateJson(c.extra), c.expected) << c.extra;
  }
}

TEST(PlanValidation, AtTextsAreClockTimesNamesOffsetsOrPlacements) {
  // Clock times may have one-digit parts and spaces around them. Names are matched with case, so
  // "sunset" passes and "Sunset" does not.
  const char* valid[] = {"after_anything", "before_x",    "once",    "7:5",
                         "0:00",           "23:59",       "sunset",  "tomorrow_dawn",
                         "sunset + 30m",   "sunset+soon", "dusk-1h", " 9 : 05 "};
  // "12" has no colon and so gets the general message, as does "after", which lacks the underscore
  // of the placement prefix.
  const char* invalid[] = {"Sunset",        "12", "yesterday_dawn", "dawn+", "dawn+1h-2m",
                           "sunset+1.2.3h", "",   "after",          "+30m"};
  // Meant as clock times: the message says what a clock time is.
  const char* notClockTimes[] = {"25:99", "24:00",          "12:60",  "-1:30",
                                 "12:-1", "99999999999:00", "8:00:xx"};
  for (const char* at : valid) {
    PlanModel model = PlanModel::create(Json("a"));
    model.at = at;
    EXPECT_EQ(model.validate(), Messages{}) << at;
  }
  for (const char* at : invalid) {
    PlanModel model = PlanModel::create(Json("a"));
    model.at = at;
    EXPECT_EQ(model.validate(),
              Messages{"at must be a valid time value or start with \"after_\" / \"before_\""})
        << at;
  }
  for (const char* at : notClockTimes) {
    PlanModel model = PlanModel::create(Json("a"));
    model.at = at;
    EXPECT_EQ(model.validate(), Messages{"at: " + test::refusedClockTextEnglish(at)}) << at;
  }
}

class PlanValidationOfClockTexts : public testing::TestWithParam<test::ClockTextCase> {};

// One shared table of clock texts supplies the cases, and the expected message comes from the same
// helper as above.
TEST_P(PlanValidationOfClockTexts, TakesTheTimesAndRefusesTheRestWithTheClockMessage) {
  const test::ClockTextCase& c = GetParam();
  PlanModel model = PlanModel::create(Json("a"));
  model.at = c.text;
  // The message comes once, before the messages of the triggers.
  model.trigger = {TriggerModel::dateRP(std::nullopt)};
  // Positions in messages count from 1. This trigger has neither list and so adds its message in
  // each case, which makes the order visible.
  const std::string triggerMessage = "trigger[1]: either \"every\" or \"on\" must be specified";
  const Messages expected =
      c.kind == test::ClockTextCase::Kind::refused
          ? Messages{"at: " + test::refusedClockTextEnglish(c.text), triggerMessage}
          : Messages{triggerMessage};
  EXPECT_EQ(model.validate(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlanValidationOfClockTexts,
                         testing::ValuesIn(test::clockTextCases()),
                         [](const auto& testCase) { return testCase.param.name; });

TEST(TriggerValidation, EachKindGivesItsMessagesInOrder) {
  struct Case {
    TriggerModel trigger;
    Messages expected;
  };
  using V = std::vector<std::string>;
  // The arguments are every and on for dateRP; every, from, on and last for advancedRP; and if,
  // after and before for dependP. An empty string in a date list hides the value checks for that
  // list, so "Xyz" beside it goes unreported. Without one, each bad value is reported, duplicates
  // included. Messages need not follow argument order: advancedRP reports from before every.
  const Case cases[] = {
      {TriggerModel::dateRP(std::nullopt), {"either \"every\" or \"on\" must be specified"}},
      {TriggerModel::dateRP(V{"Xyz"}, V{"Mon"}),
       {"\"every\" and \"on\" cannot both be specified", "\"Xyz\" is not a valid date value"}},
      {TriggerModel::dateRP(V{"Mon", "", "Xyz"}), {"\"every\" must not contain empty strings"}},
      {TriggerModel::dateRP(V{"Mon", "Xyz", "Xyz"}),
       {"\"Xyz\" is not a valid date value", "\"Xyz\" is not a valid date value"}},
      {TriggerModel::dateRP(std::nullopt, V{"", "Bad"}), {"\"on\" must not contain empty strings"}},
      {TriggerModel::advancedRP("3day"), {}},
      {TriggerModel::advancedRP("", ""),
       {"\"from\" must not be an empty string", "\"every\" must be a valid period value"}},
      {TriggerModel::advancedRP("month", "2026-02", "2mon", ""),
       {"\"on\" must be a valid day value", "\"last\" must not be an empty string"}},
      {TriggerModel::advancedRP("year", "soon", std::nullopt, "Fri"),
       {"\"from\" must be a valid date"}},
      {TriggerModel::dependP("gym", "Monday"), {"\"after\" must be a valid time/day value"}},
      {TriggerModel::dependP("gym", "2Mon", "3d"), {}},
      {TriggerModel::dependP("", "", "x"),
       {"\"if\" must not be an empty string", "\"after\" must not be an empty string",
        "\"before\" must be a valid time/day value"}},
      {TriggerModel::dynCheckP({}), {"\"about\" must not be an empty string"}},
      {TriggerModel::dynCheckP({.about = "Github_release"}),
       {"\"about\" must be a valid dynamic check name"}},
      {TriggerModel::dynCheckP({.about = "github_release"}), {}},
  };
  for (const Case& c : cases) {
    // Called directly, validateTrigger gives its messages without the position; the plan's own
    // validate() puts that in front.
    EXPECT_EQ(validateTrigger(c.trigger), c.expected) << c.trigger.toString();
  }
}

TEST(TriggerValidation, AnEmptyDateListCountsAsNoneAsItIsStored) {
  // The stored form writes an empty list as null: a trigger must validate the same before and
  // after it is stored.
  struct Case {
    const char* json;
    Messages expected;
  };
  const Case cases[] = {
      {R"({"pattern":"DateRP","every":[]})", {"either \"every\" or \"on\" must be specified"}},
      {R"({"pattern":"DateRP","every":[],"on":[]})",
       {"either \"every\" or \"on\" must be specified"}},
      {R"({"pattern":"DateRP","every":[],"on":["Mon"]})", {}},
      {R"({"pattern":"DateRP","every":["Mon"],"on":[]})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const TriggerModel read = TriggerModel::fromJson(Json::parse(c.json));
    // Writing to text and parsing again stands in for storage, so an empty list comes back as null
    // here.
    const TriggerModel stored = TriggerModel::fromJson(Json::parse(read.toJson().dump()));
    EXPECT_EQ(validateTrigger(read), c.expected);
    EXPECT_EQ(validateTrigger(stored), c.expected);
  }
}

TEST(PlanValidation, TriggerMessagesComeLastWithTheirPosition) {
  PlanModel model = PlanModel::create(Json("a"));
  model.sleep = 0;
  // The first trigger is valid and gives no message but still takes a position, so the second is
  // reported as trigger[2].
  model.trigger = {TriggerModel::dateRP(std::vector<std::string>{"day"}),
                   TriggerModel::dependP("", "Monday")};
  EXPECT_EQ(model.validate(), (Messages{"sleep must be a positive number",
                                        "trigger[2]: \"if\" must not be an empty string",
                                        "trigger[2]: \"after\" must be a valid time/day value"}));
}

// ---- What a plan may hold -----------------------------------------------------------------------

struct HoldingCase {
  const char* name;
  // A function rather than a plan, so that the large plans, some about a megabyte, are built when
  // their test runs and not held by the case table.
  std::function<PlanModel()> plan;
  Messages english;
  Messages chinese;
  friend void PrintTo(const HoldingCase& c, std::ostream* out) { *out << c.name; }
};

class PlanHoldingTest : public ::testing::TestWithParam<HoldingCase> {};

TEST_P(PlanHoldingTest, ValidationSaysTheCountsBeyondTheBounds) {
  const PlanModel plan = GetParam().plan();
  const Messages all = plan.validate();
  // Takes as many messages from the end as the case expects. The min keeps the start inside the
  // list when validation gave fewer, so the comparison fails normally instead of reading before
  // the beginning.
  const Messages last(
      all.end() - static_cast<std::ptrdiff_t>(std::min(all.size(), GetParam().english.size())),
      all.end());
  EXPECT_EQ(last, GetParam().english) << "the bounds' messages close the list";
  Messages chinese;
  // validate() gives the English wording and planBoundProblems holds the Chinese one too. It
  // covers the limits alone, so a trigger's message is missing from the Chinese list.
  for (const PlanBoundMessage& problem : planBoundProblems(plan)) {
    chinese.push_back(problem.chinese);
  }
  EXPECT_EQ(chinese, GetParam().chinese);
}

PlanModel listOf(std::size_t count) {
  return test::dailyPlanOf(Json(std::vector<std::string>(count, "walk")));
}

const std::string kTooMany = "desc holds 1,001 descriptions, more than the 1,000 a plan may hold";
const std::string kTooManyZh = "描述有 1,001 条，超过一个计划最多可有的 1,000 条";
// One byte over the limit of 1,048,576, which is 1,024 times 1,024.
const std::string kTooLarge =
    "the definition takes 1,048,577 bytes, more than the 1,048,576 a plan may take";
const std::string kTooLargeZh = "计划定义占 1,048,577 字节，超过一个计划最多可占的 1,048,576 字节";

// Both limits are inclusive: 1,000 descriptions and exactly 1,048,576 bytes pass, and one more of
// either is reported. The size is counted in bytes, not characters, which the Chinese text tests
// because its characters take several bytes each in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PlanHoldingTest,
    ::testing::Values(
        HoldingCase{"AsManyDescriptionsAsAPlanMayHold", [] { return listOf(1'000); }, {}, {}},
        HoldingCase{"OneDescriptionMore", [] { return listOf(1'001); }, {kTooMany}, {kTooManyZh}},
        HoldingCase{"ManyDescriptionsFillingTheDefinitionToTheByte",
                    [] { return test::planOfManyDescriptions(1'000, kMaxPlanDefinitionBytes); },
                    {},
                    {}},
        HoldingCase{"ManyDescriptionsOneByteOver",
                    [] { return test::planOfManyDescriptions(1'000, kMaxPlanDefinitionBytes + 1); },
                    {kTooLarge},
                    {kTooLargeZh}},
        HoldingCase{"ALongChineseTextFillingTheDefinitionToTheByte",
                    [] { return test::planOfLongChineseText(kMaxPlanDefinitionBytes); },
                    {},
                    {}},
        HoldingCase{"ALongChineseTextOneByteOver",
                    [] { return test::planOfLongChineseText(kMaxPlanDefinitionBytes + 1); },
                    {kTooLarge},
                    {kTooLargeZh}},
        HoldingCase{
            "BothAfterTheTriggersMessages",
            [] {
              // The plan starts one byte over, at 1,048,577. The trigger added next brings 57
              // bytes with its comma, giving the 1,048,634 in the message. It follows a trigger
              // the plan already has, hence position 2.
              PlanModel plan = test::planOfManyDescriptions(1'001, kMaxPlanDefinitionBytes + 1);
              plan.trigger.push_back(TriggerModel::dependP("", std::nullopt));
              return plan;
            },
            {"trigger[2]: \"if\" must not be an empty string", kTooMany,
             "the definition takes 1,048,634 bytes, more than the 1,048,576 a plan may "
             "take"},
            {kTooManyZh, "计划定义占 1,048,634 字节，超过一个计划最多可占的 1,048,576 字节"}}),
    [](const ::testing::TestParamInfo<HoldingCase>& c) { return c.param.name; });

// A desc that is not a list counts as one, even an object that validation would refuse, and an
// empty list counts as none.
TEST(PlanValidation, APlanOfOneTextCountsAsOneDescription) {
  EXPECT_EQ(descriptionCount(PlanModel::create(Json("walk"))), 1U);
  EXPECT_EQ(descriptionCount(listOf(0)), 0U);
  EXPECT_EQ(descriptionCount(PlanModel::create(Json::object())), 1U);
}

TEST(ParsePlansJson, ObjectsArraysAndTheFormatError) {
  // The clock stands still during the test, so the creation time can be compared exactly and not
  // within a margin.
  test::ScopedManualClock clock(DateTime::utc(2026, 12, 16, 9));
  const UuidBytes category = UuidBytes::random();
  const char* plan = R"({"desc":"a","trigger":[],"tag":[],"off":false,"comment":""})";
  const auto one = parsePlansJson(plan, category);
  ASSERT_EQ(one.size(), 1U);
  EXPECT_EQ(one[0].uuid, UuidBytes::zero());
  EXPECT_EQ(one[0].category, category);
  EXPECT_EQ(one[0].createdAt.microsSinceEpoch(), clock.clock().nowMicros());
  EXPECT_TRUE(one[0].createdAt.isLocal());
  // Plans from an array are numbered from 0 in their order and share one creation time.
  const auto two = parsePlansJson(std::string("[") + plan + "," + plan + "]", std::nullopt);
  ASSERT_EQ(two.size(), 2U);
  EXPECT_EQ(two[0].seq, 0);
  EXPECT_EQ(two[1].seq, 1);
  EXPECT_EQ(two[0].createdAt, two[1].createdAt);
  EXPECT_TRUE(parsePlansJson("[]", std::nullopt).empty());
  // These parse as JSON but are neither an object nor an array of objects. One bad element fails
  // the whole text, so the valid plan before it is not returned.
  for (const std::string& bad : {std::string("[") + plan + ",3]", std::string("\"text\""),
                                 std::string("null"), std::string("4")}) {
    try {
      parsePlansJson(bad, std::nullopt);
      FAIL() << bad;
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), "Invalid JSON format");
    }
  }
  EXPECT_THROW(parsePlansJson("{oops", std::nullopt), FormatException);
  // Failures of the parser itself carry a reason after the prefix. 1e400 is well-formed but beyond
  // the range of a double, so it is refused and not read as infinity.
  const struct {
    std::string text;
    const char* message;
  } refused[] = {
      {"[" + test::objectWithNestedArrays() + "]",
       "Invalid JSON: it nests more than 64 levels deep"},
      {R"([{"desc":"a","trigger":[],"sleep":1e400}])",
       "Invalid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
  };
  for (const auto& c : refused) {
    try {
      parsePlansJson(c.text, std::nullopt);
      // Unlike FAIL, this records the failure and lets the loop go on to the next text.
      ADD_FAILURE() << c.message;
    } catch (const FormatException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // The JSON is well-formed and the plan lacks required keys, so the error comes from reading the
  // plan and is a TypeError, which a handler for FormatException alone may not cover.
  EXPECT_THROW(parsePlansJson(R"({"desc":"a"})", std::nullopt), TypeError);
}

}  // namespace
}  // namespace qm::model
