/*
 * Checks the JSON forms that go into and come out of plan inference: plans, the request that
 * carries them, and the answer with its plan states. Values are written and read back to show that
 * nothing is lost, and key order is compared as well as content. Malformed input is expected to
 * fail with a particular exception type, and for requests also with a message that tells the
 * sender the reason. The size limits are tested on both the JSON route and the typed route through
 * evaluate, and the nesting limit on raw text.
 */
#include "infer/protocol.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "model/errors.h"
#include "model/timezones.h"
#include "tests/infer/inferrequests.h"
#include "tests/support/deepjson.h"

namespace qm::infer {
namespace {

using model::DateTime;
using model::Json;
using model::PlanState;
using model::PlanStatus;

// Collects keys in iteration order. The expected lists are not alphabetical, so the comparisons
// hold only while Json keeps the order of insertion.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) {
    keys.push_back(it.key());
  }
  return keys;
}

TEST(InferPlanJson, WritesTheFixedKeysThenOnlyWhatIsSetInOrder) {
  InferPlan bare;
  bare.trigger = {model::TriggerModel::dateRP(std::vector<std::string>{"Mon"})};
  // An unset "at" is still written as null, and "off" as false, whereas unset optional keys such
  // as "match" are left out.
  EXPECT_EQ(bare.toJson().dump(),
            R"({"trigger":[{"pattern":"DateRP","every":"Mon","on":null}],"at":null,"off":false})");

  InferPlan full = bare;
  // Assigned before "at" and "off" but expected after them, so the order must come from toJson and
  // not from the order of assignment.
  full.match = "all";
  full.at = "sunrise+30m";
  full.off = true;
  full.tag = {"a"};
  full.except = std::vector<std::string>{"Sun"};
  full.delayIf = std::vector<std::string>{"b"};
  full.active = false;
  full.startIf = std::vector<std::string>{"c"};
  full.stopIf = std::vector<std::string>{"d", "e"};
  full.sleep = 2;
  full.delIf = std::vector<std::string>{"2026-12-31"};
  full.maxCount = 5;
  const Json json = full.toJson();
  EXPECT_EQ(keysOf(json), (std::vector<std::string>{"trigger", "at", "off", "match", "tag",
                                                    "except", "delay_if", "active", "start_if",
                                                    "stop_if", "sleep", "del_if", "max_count"}));
  EXPECT_EQ(json["stop_if"], Json::array({"d", "e"}));
  // Reading the bare form back must restore the missing keys as unset, or the two plans would
  // differ.
  EXPECT_EQ(InferPlan::fromJson(json), full);
  EXPECT_EQ(InferPlan::fromJson(bare.toJson()), bare);
}

TEST(InferPlanJson, ComesFromThePlanModelWithoutIdentityOrText) {
  model::PlanModel model = model::PlanModel::create(Json("walk"), {"health"}, "07:00");
  model.trigger = {model::TriggerModel::advancedRP("2week", "2026-01-05")};
  model.maxCount = 3;
  model.comment = "not sent";
  const InferPlan plan = InferPlan::fromPlanModel(model);
  EXPECT_EQ(plan.trigger, model.trigger);
  EXPECT_EQ(plan.tag, model.tag);
  EXPECT_EQ(plan.at, model.at);
  EXPECT_EQ(plan.maxCount, 3);
  // The dump is searched as a whole, so the title would be found under whatever key it had been
  // written.
  EXPECT_EQ(plan.toJson().dump().find("walk"), std::string::npos);
}

// The exception type depends on the fault: a missing "trigger" or a text for "off" is a TypeError,
// an unknown trigger pattern a JsonReadException, and a number inside a text list a
// FormatException.
TEST(InferPlanJson, AnUnreadablePlanThrows) {
  EXPECT_THROW(InferPlan::fromJson(Json::parse(R"({"at":null,"off":false})")), model::TypeError);
  EXPECT_THROW(InferPlan::fromJson(Json::parse(R"({"trigger":[{"pattern":"Nope"}]})")),
               model::JsonReadException);
  EXPECT_THROW(InferPlan::fromJson(Json::parse(R"({"trigger":[],"off":"no"})")), model::TypeError);
  EXPECT_THROW(InferPlan::fromJson(Json::parse(R"({"trigger":[],"except":[1]})")),
               model::FormatException);
}

TEST(InferRequestJson, TheBuilderWritesTheKeysInOrder) {
  const DateTime start = DateTime::zoned("Asia/Shanghai", 2026, 3, 5);
  // The builder takes just plans, start, days, zone and place. The version, the empty "refer" and
  // the four flags checked below are filled in by it.
  const InferRequest request = buildInferRequest({InferPlan{}}, start, 4, "Asia/Shanghai",
                                                 std::array<double, 2>{31.2, 121.5});
  const Json json = request.toJson();
  EXPECT_EQ(keysOf(json), (std::vector<std::string>{
                              "version", "plans", "refer", "range", "timezone", "location",
                              "with_states", "assemble_tasks", "depict_tasks", "with_table"}));
  EXPECT_EQ(json["version"], "jsonv1");
  EXPECT_EQ(json["refer"], Json::object());
  EXPECT_EQ(json["range"].dump(),
            R"({"start_from":"2026-03-05T00:00:00+08:00","last_for_days":4})");
  EXPECT_EQ(json["location"], Json::array({31.2, 121.5}));
  EXPECT_EQ(json["with_states"], true);
  EXPECT_EQ(json["assemble_tasks"], false);
  EXPECT_EQ(json["depict_tasks"], false);
  EXPECT_EQ(json["with_table"], true);

  const InferRequest read = InferRequest::fromJson(json);
  EXPECT_EQ(read.startFrom, request.startFrom);
  EXPECT_EQ(read.lastForDays, 4);
  EXPECT_EQ(read.location, request.location);
  EXPECT_EQ(read.plans, request.plans);

  // A UTC start is written with milliseconds and a Z, unlike the zoned start above, which has an
  // offset and no fraction. A missing zone and place appear as null.
  const Json noPlace =
      buildInferRequest({}, DateTime::utc(2026, 3, 5, 8), 1, std::nullopt, std::nullopt).toJson();
  EXPECT_EQ(noPlace["range"]["start_from"], "2026-03-05T08:00:00.000Z");
  EXPECT_EQ(noPlace["timezone"], nullptr);
  EXPECT_EQ(noPlace["location"], nullptr);
}

// Fractions are cut, not rounded: the 250 ms and the 123456 µs in the cases vanish. St John's and
// Kathmandu have offsets that are not whole hours, which checks the sign and the minutes, and UTC
// becomes +00:00 here instead of Z.
TEST(InferDateTimeText, HasNoFractionAndTheOffsetInHoursAndMinutes) {
  const struct {
    DateTime value;
    const char* text;
  } cases[] = {
      {DateTime::zoned("Asia/Shanghai", 2026, 3, 5), "2026-03-05T00:00:00+08:00"},
      {DateTime::zoned("America/St_Johns", 2026, 1, 10, 9, 5, 7, 250), "2026-01-10T09:05:07-03:30"},
      {DateTime::zoned("Asia/Kathmandu", 2026, 7, 1, 23, 59, 59), "2026-07-01T23:59:59+05:45"},
      {DateTime::utc(2026, 3, 5, 12, 0, 0, 123, 456), "2026-03-05T12:00:00+00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatInferDateTime(c.value), c.text);
  }
}

TEST(AnswerJson, ReadsAndWritesTheSameForm) {
  const Json day = Json::parse(R"({"date":"2026-03-05T00:00:00+08:00","plan_states":[
      {"status":1,"need_del":null,"diff":{"max_count":2},"code":0,"content":""},
      {"status":0,"need_del":true,"diff":null,"code":0,"content":""},
      {"status":4,"need_del":null,"diff":null,"code":1,"content":"why"}],
      "tables":{"sunrise":"06:30"}})");
  const model::NewScheduleAndState read = parseNewScheduleAndState(day);
  ASSERT_EQ(read.planStates.size(), 3u);
  EXPECT_EQ(read.planStates[0].status, PlanStatus::shouldOutput);
  EXPECT_EQ(read.planStates[0].diff->json(), Json({{"max_count", 2}}));
  EXPECT_EQ(read.planStates[1].needDel, true);
  EXPECT_EQ(read.planStates[2].content, "why");
  // Comparing the whole day shows that unset need_del and diff values are written back as null and
  // not dropped.
  EXPECT_EQ(newScheduleAndStateToJson(read), day);
  EXPECT_EQ(parseInferAnswer(Json::array({day})).at(0), read);

  // Leaves out need_del, diff and tables, which must read as unset. A fractional code is
  // truncated, so 3.9 becomes 3.
  const auto noTables = parseNewScheduleAndState(
      Json::parse(R"({"date":"d","plan_states":[{"status":2,"code":3.9,"content":""}]})"));
  EXPECT_EQ(noTables.tables, std::nullopt);
  EXPECT_EQ(noTables.planStates.at(0).code, 3);
  EXPECT_EQ(noTables.planStates.at(0).status, PlanStatus::shouldDelay);
  EXPECT_EQ(newScheduleAndStateToJson(noTables)["tables"], nullptr);
}

// The error type separates the kinds of fault: a status that is not a number gives
// std::invalid_argument, a number with no matching status gives StateError, and a wrong or missing
// type elsewhere gives TypeError.
TEST(AnswerJson, MalformedAnswersFail) {
  const auto state = [](const char* text) { return parsePlanState(Json::parse(text)); };
  try {
    state(R"({"status":"1","code":0,"content":""})");
    // Reached only if no exception came; FAIL also leaves the test function.
    FAIL() << "a text status was read";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid PlanStatus value: 1");
  }
  EXPECT_THROW(state(R"({"status":7,"code":0,"content":""})"), model::StateError);
  EXPECT_THROW(state(R"({"status":1,"code":0})"), model::TypeError);
  EXPECT_THROW(state(R"({"status":1,"code":"0","content":""})"), model::TypeError);
  EXPECT_THROW(state(R"({"status":1,"code":0,"content":"","diff":[1]})"), model::TypeError);
  EXPECT_THROW(state(R"({"status":1,"code":0,"content":"","need_del":1})"), model::TypeError);
  EXPECT_THROW(parseNewScheduleAndState(Json::parse(R"({"date":1,"plan_states":[]})")),
               model::TypeError);
  EXPECT_THROW(parseNewScheduleAndState(Json::parse(R"({"date":"d","plan_states":{}})")),
               model::TypeError);
  EXPECT_THROW(
      parseNewScheduleAndState(Json::parse(R"({"date":"d","plan_states":[],"tables":[]})")),
      model::TypeError);
  // An answer must be a non-empty list of days, so both an empty list and a bare object are
  // refused.
  EXPECT_THROW(parseInferAnswer(Json::array()), model::FormatException);
  EXPECT_THROW(parseInferAnswer(Json::object()), model::FormatException);
}

TEST(InferRequestJson, RequestsOutsideTheLimitsAreRefusedWithTheReason) {
  using requests::dateRule;
  using requests::plan;
  const Json onePlan = Json::array({plan(Json::array({dateRule({"day"})}))});
  Json manyPlans = Json::array();
  // One more than the allowed 1000 plans, to hit the limit at its edge.
  for (int i = 0; i < 1001; ++i) {
    manyPlans.push_back(plan(Json::array({dateRule({"day"})})));
  }
  Json hundredPlans = manyPlans;
  // Keeps the first 100 plans. With 5001 days they pass the separate limits of 1000 plans and
  // 20000 days, but their product of 500100 exceeds 500000.
  hundredPlans.erase(hundredPlans.begin() + 100, hundredPlans.end());
  // Starts from a valid one-day request and replaces a single key, so the refusal can come only
  // from that key.
  const auto with = [&](const char* key, Json value) {
    Json body = requests::request(onePlan, "2026-03-05T00:00:00+08:00", 1);
    body[key] = std::move(value);
    return body;
  };
  // Plans are numbered from 1 in messages, so the sole plan in the list is "Plan 1". The location
  // is latitude first, which is why 91 is out of range there.
  const struct {
    Json body;
    const char* message;
  } cases[] = {
      {requests::request(onePlan, "2026-03-05T00:00:00+08:00", 0),
       "\"range.last_for_days\" must be between 1 and 20000, not 0"},
      {requests::request(onePlan, "2026-03-05T00:00:00+08:00", 20001),
       "\"range.last_for_days\" must be between 1 and 20000, not 20001"},
      {requests::request(manyPlans, "2026-03-05T00:00:00+08:00", 1),
       "Too many plans: 1001 (at most 1000)"},
      {requests::request(hundredPlans, "2026-03-05T00:00:00+08:00", 5001),
       "Too many plan days: 100 plans x 5001 days is 500100 (at most 500000)"},
      {requests::request(onePlan, "5 March", 1),
       "\"range.start_from\" is not a valid date-time: 5 March"},
      {with("range", Json{{"start_from", "2026-03-05"}, {"last_for_days", 1.5}}),
       "\"range.last_for_days\" must be a whole number"},
      {with("plans", Json::array({Json{{"trigger", "Mon"}}})),
       "Plan 1 cannot be read: \"trigger\" must be a list of triggers"},
      {with("location", Json::array({91, 0})),
       "\"location\" is out of range: latitude must be -90 to 90 and longitude -180 to 180"},
      {with("version", "jsonv2"), "Unsupported request version \"jsonv2\" (expected \"jsonv1\")"},
      {with("with_table", "yes"), "\"with_table\" must be true or false"},
      {Json::array(), "The request must be a JSON object"},
  };
  for (const auto& c : cases) {
    try {
      InferRequest::fromJson(c.body);
      // ADD_FAILURE does not leave the test, so the remaining cases still run after one is wrongly
      // accepted.
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const model::FormatException& e) {
      // Compares just the beginning, which lets a message carry further detail after the expected
      // text. substr copes with a message shorter than that by returning what there is.
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message);
    }
  }
  // Broken JSON text must surface as a FormatException as well, so callers can handle it like the
  // other refusals.
  EXPECT_THROW(InferRequest::parse("{\"plans\": ["), model::FormatException);
  // Within both limits: 100 plans over 13 years and more.
  EXPECT_EQ(
      InferRequest::fromJson(requests::request(hundredPlans, "2026-03-05T00:00:00+08:00", 5000))
          .lastForDays,
      5000);
  // The typed entry point keeps the same limit.
  InferRequest typed =
      InferRequest::fromJson(requests::request(hundredPlans, "2026-03-05T00:00:00+08:00", 1));
  // Setting the field directly goes round the checks in fromJson, so evaluate has to test the
  // product of plans and days itself.
  typed.lastForDays = 5001;
  EXPECT_THROW(evaluate(typed), model::FormatException);
}

TEST(InferRequestText, NestingDeeperThanSixtyFourLevelsIsRefusedBeforeTheParse) {
  // Splices the value in as text, so a deeply nested one never has to be built or dumped as Json
  // here. The null placeholder gives a fixed piece of text to find; replace would throw if it were
  // absent.
  const auto withRefer = [](const std::string& refer) {
    Json body = requests::request(Json::array(), "2026-03-05T00:00:00+08:00", 1);
    body["refer"] = nullptr;
    std::string text = body.dump();
    const std::string slot = "\"refer\":null";
    return text.replace(text.find(slot), slot.size(), "\"refer\":" + refer);
  };
  // The request object and 63 arrays inside it make 64 levels; brackets in a text do not count.
  EXPECT_EQ(InferRequest::parse(withRefer(test::nestedArrays(63))).refer.dump(),
            test::nestedArrays(63));
  // The brackets stand inside a quoted string, so 100000 of them add no nesting and the request is
  // accepted.
  EXPECT_EQ(InferRequest::parse(withRefer(Json(std::string(100000, '[')).dump())).refer,
            Json(std::string(100000, '[')));
  // 64 arrays plus the request object make 65 levels, one too many. The far deeper texts must end
  // in the same message and not exhaust the stack.
  for (const std::size_t depth : {std::size_t{64}, std::size_t{65581}, std::size_t{400000}}) {
    try {
      InferRequest::parse(withRefer(test::nestedArrays(depth)));
      ADD_FAILURE() << depth;
    } catch (const model::FormatException& e) {
      EXPECT_STREQ(e.what(), "The request nests arrays and objects more than 64 levels deep");
    }
  }
}

}  // namespace
}  // namespace qm::infer
