/*
 * Drives the inference client against a scripted transport and a hand-run scheduler, so requests
 * and answers are fixed and no network is used. A test queues answers, calls infer() and lets
 * run() pump the scheduler until the future's value or error lands in an Outcome. Plans without
 * triggers are answered locally and the others are sent, so the tests also check how the two sets
 * of states are merged back into the order of the input. The rest covers how failures are
 * classified, the limits put on an answer body before its contents are used, the day count for a
 * request, and the service that answers in-process.
 */
#include "engine/inferclient.h"

#include <gtest/gtest.h>

#include <deque>
#include <variant>

#include "infer/protocol.h"
#include "model/errors.h"
#include "model/logger.h"
#include "model/timezones.h"
#include "tests/support/deepjson.h"
#include "tests/support/manualscheduler.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::Json;
using model::NewScheduleAndState;
using model::PlanState;
using model::PlanStatus;

// Answers each request with the next scripted response or transport failure.
class ScriptedTransport final : public HttpTransport {
 public:
  explicit ScriptedTransport(model::Scheduler& scheduler) : m_scheduler(scheduler) {}
  // Keeps the request for later checks, then uses up one scripted answer. A test must queue an
  // answer for each request it expects, since the front of an empty script may not be read.
  model::Future<HttpResponse> send(const HttpRequest& request) override {
    requests.push_back(request);
    // Copied out of the queue, because pop_front() destroys the element that front() refers to.
    auto next = script.front();
    script.pop_front();
    if (auto* response = std::get_if<HttpResponse>(&next)) {
      return model::Future<HttpResponse>::ready(m_scheduler, *response);
    }
    // The variant has two alternatives, so whatever is not a response is a transport error. It is
    // delivered through the future, the way a failing connection reports, and not thrown from
    // send().
    return model::Future<HttpResponse>::failed(
        m_scheduler, std::make_exception_ptr(std::get<HttpTransportError>(next)));
  }
  std::deque<std::variant<HttpResponse, HttpTransportError>> script;
  std::vector<HttpRequest> requests;

 private:
  model::Scheduler& m_scheduler;
};

// The smallest plan that is sent to the server. The tag shows up in the expected request body.
infer::InferPlan everyDay() {
  infer::InferPlan plan;
  plan.trigger = {model::TriggerModel::dateRP(std::vector<std::string>{"day"})};
  plan.tag = {"t"};
  return plan;
}

// Its trigger list is empty, which is what makes the client answer it locally with the
// been-handled default.
infer::InferPlan withoutTriggers() {
  return infer::InferPlan{};
}

template <class T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
};

// The callbacks hold references to the local outcome, so the future has to complete within this
// one runPending() call. It suits the scripted transport, whose futures are finished from the
// start.
template <class T>
Outcome<T> run(test::ManualScheduler& scheduler, model::Future<T> future) {
  Outcome<T> outcome;
  future.onComplete([&](const T& v) { outcome.value = v; },
                    [&](std::exception_ptr e) { outcome.error = e; });
  scheduler.runPending();
  return outcome;
}

Json dayAnswer(const std::string& date, std::vector<Json> states) {
  // Json::array() keeps plan_states an array even when no states are given; starting from null
  // would leave it null, which is a different answer.
  Json day{{"date", date}, {"plan_states", Json::array()}, {"tables", {{"sunset", "18:08"}}}};
  for (Json& state : states) {
    day["plan_states"].push_back(std::move(state));
  }
  return day;
}

// An absent needDel is written as an explicit null, so the key is present in each state, as are
// diff, code and content.
Json state(int status, std::optional<bool> needDel = std::nullopt) {
  return Json{{"status", status},
              {"need_del", needDel ? Json(*needDel) : Json(nullptr)},
              {"diff", nullptr},
              {"code", 0},
              {"content", ""}};
}

TEST(InferClient, SendsOnlyPlansWithTriggersInTheFixedRequestForm) {
  test::ManualScheduler scheduler;
  ScriptedTransport transport(scheduler);
  InferClient client("http://127.0.0.1:9", std::string("Asia/Shanghai"),
                     std::array<double, 2>{31.2, 121.5}, transport, scheduler);
  // The answer holds one state although two plans are passed in, because the server only ever sees
  // the plan with a trigger.
  transport.script.push_back(
      HttpResponse{200, Json::array({dayAnswer("2026-03-05T00:00:00+08:00", {state(1)})}).dump()});
  const DateTime start = DateTime::zoned("Asia/Shanghai", 2026, 3, 5);
  const auto outcome = run(scheduler, client.infer({withoutTriggers(), everyDay()}, 1, start));
  ASSERT_FALSE(outcome.error);
  ASSERT_EQ(transport.requests.size(), 1U);
  const HttpRequest& request = transport.requests[0];
  EXPECT_EQ(request.url, "http://127.0.0.1:9/infer/");
  // Headers and body are compared whole. The body is compared as text, so key order, the explicit
  // nulls and the number format are all part of what is fixed here.
  EXPECT_EQ(
      request.headers,
      (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"}}));
  EXPECT_EQ(request.connectTimeoutMs, 10'000);
  EXPECT_EQ(request.totalTimeoutMs, 60'000);
  EXPECT_EQ(
      request.body,
      R"({"version":"jsonv1","plans":[{"trigger":[{"pattern":"DateRP","every":"day","on":null}],)"
      R"("at":null,"off":false,"tag":["t"]}],"refer":{},)"
      R"("range":{"start_from":"2026-03-05T00:00:00+08:00","last_for_days":1},)"
      R"("timezone":"Asia/Shanghai","location":[31.2,121.5],"with_states":true,)"
      R"("assemble_tasks":false,"depict_tasks":false,"with_table":true})");
  ASSERT_EQ(outcome.value->size(), 1U);
  EXPECT_EQ(
      (*outcome.value)[0].planStates,
      (std::vector<PlanState>{PlanState::beenHandledDefault(), infer::parsePlanState(state(1))}));
}

TEST(InferClient, AUtcStartIsSentWithFractionAndZ) {
  test::ManualScheduler scheduler;
  ScriptedTransport transport(scheduler);
  InferClient client("http://h", std::nullopt, std::nullopt, transport, scheduler);
  transport.script.push_back(HttpResponse{200, Json::array({dayAnswer("d", {state(0)})}).dump()});
  run(scheduler, client.infer({everyDay()}, 1, DateTime::utc(2026, 3, 5, 1, 2, 3, 4)));
  const Json body = Json::parse(transport.requests.at(0).body);
  // A zoned start is written with its offset and no fraction, as in the previous test, while a UTC
  // one carries milliseconds and Z: 4 ms becomes .004.
  EXPECT_EQ(body["range"]["start_from"], "2026-03-05T01:02:03.004Z");
  EXPECT_EQ(body["timezone"], nullptr);
  EXPECT_EQ(body["location"], nullptr);
}

TEST(InferClient, NoRequestWhenNoPlanHasTriggers) {
  test::ManualScheduler scheduler;
  ScriptedTransport transport(scheduler);
  InferClient client("http://h", std::nullopt, std::nullopt, transport, scheduler);
  // The days are made locally, counting from the start: 5, 6 and 7 March, so index 2 is the 7th.
  // Each day still has one state per plan.
  const auto outcome = run(scheduler, client.infer({withoutTriggers(), withoutTriggers()}, 3,
                                                   DateTime::zoned("Asia/Shanghai", 2026, 3, 5)));
  EXPECT_TRUE(transport.requests.empty());
  ASSERT_EQ(outcome.value->size(), 3U);
  EXPECT_EQ((*outcome.value)[2].date, "2026-03-07T00:00:00+08:00");
  EXPECT_EQ((*outcome.value)[2].planStates,
            std::vector<PlanState>(2, PlanState::beenHandledDefault()));
}

TEST(MergeInferResults, CarriesDeletionToLaterDaysAndChecksLengths) {
  // Goes through the real answer parser, so the merge receives days in the form the client would
  // give it.
  const auto day = [](std::vector<Json> states) {
    return infer::parseNewScheduleAndState(dayAnswer("d", std::move(states)));
  };
  // Plans: local, sent A (deleted on day 1), sent B.
  const std::vector<bool> flags{true, false, false};
  // Day 1 has two states, for A and B. A is deleted there, so day 2's single state belongs to B.
  // On day 3 the state 3 goes to B and the 4 is left over.
  const auto merged = mergeInferResults(
      {day({state(1, true), state(1)}), day({state(2)}), day({state(3), state(4)})}, flags);
  ASSERT_EQ(merged.size(), 3U);
  EXPECT_EQ(merged[0].planStates[1].needDel, true);
  for (int d = 1; d < 3; ++d) {
    EXPECT_EQ(merged[d].planStates[0], PlanState::beenHandledDefault());
    // From day 2 on, A has no state from the server; it is filled in as handled and keeps its
    // deletion mark, so a reader of a later day alone still learns of it.
    EXPECT_EQ(merged[d].planStates[1].status, PlanStatus::beenHandled);
    EXPECT_EQ(merged[d].planStates[1].needDel, true);
  }
  EXPECT_EQ(merged[1].planStates[2].status, PlanStatus::shouldDelay);
  // The extra entry of day 3 is ignored.
  EXPECT_EQ(merged[2].planStates[2].status, PlanStatus::delayOutput);
  EXPECT_EQ(merged[0].tables, day({}).tables);
  // Too few states is an error where too many is not: two plans were sent but only one state came
  // back, so one plan would have no answer.
  EXPECT_THROW(mergeInferResults({day({state(1)})}, flags), model::FormatException);
}

// Covers both sources of failure. With an HTTP status, the text uses the answer's detail when it
// can be read: a string as it is, an object as JSON. Transport failures have no status, shown as
// null, and use their own message. With null, unreadable or empty text, the general "API request
// failed" stands in.
TEST(InferClient, FailuresBecomeApiFailures) {
  struct Case {
    std::variant<HttpResponse, HttpTransportError> answer;
    std::string text;
    ApiFailure::Kind kind;
  };
  const Case cases[] = {
      {HttpResponse{400, R"({"detail":"last_for_days must be at least 1"})"},
       "ApiFailure: last_for_days must be at least 1 (status: 400)", ApiFailure::Kind::httpStatus},
      {HttpResponse{502, "<html>Bad gateway</html>"},
       "ApiFailure: API request failed (status: 502)", ApiFailure::Kind::httpStatus},
      {HttpResponse{500, R"({"detail":null})"}, "ApiFailure: API request failed (status: 500)",
       ApiFailure::Kind::httpStatus},
      {HttpResponse{400, R"({"detail":{"loc":["range",1]}})"},
       R"(ApiFailure: {"loc":["range",1]} (status: 400))", ApiFailure::Kind::httpStatus},
      // Error bodies that took the program down or could not be read: no detail.
      {HttpResponse{400, test::objectWithNestedArrays()},
       "ApiFailure: API request failed (status: 400)", ApiFailure::Kind::httpStatus},
      {HttpResponse{400, R"({"detail":)" + test::nestedArrays(300000) + "}"},
       "ApiFailure: API request failed (status: 400)", ApiFailure::Kind::httpStatus},
      {HttpResponse{400, R"({"detail":1e400})"}, "ApiFailure: API request failed (status: 400)",
       ApiFailure::Kind::httpStatus},
      {HttpTransportError(HttpTransportError::Kind::connection, "Connection refused"),
       "ApiFailure: Connection refused (status: null)", ApiFailure::Kind::connection},
      {HttpTransportError(HttpTransportError::Kind::timeout, ""),
       "ApiFailure: API request failed (status: null)", ApiFailure::Kind::timeout},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so no queued answer or pending work carries over to the next.
    test::ManualScheduler scheduler;
    ScriptedTransport transport(scheduler);
    InferClient client("https://h", std::nullopt, std::nullopt, transport, scheduler);
    transport.script.push_back(c.answer);
    const auto outcome = run(scheduler, client.infer({everyDay()}, 1, DateTime::utc(2026, 3, 5)));
    ASSERT_TRUE(outcome.error) << c.text;
    // The error is an exception_ptr, so it has to be rethrown to be examined. Only ApiFailure is
    // caught; another type leaves the test body and fails it.
    try {
      std::rethrow_exception(outcome.error);
    } catch (const ApiFailure& failure) {
      EXPECT_EQ(failure.toString(), c.text);
      EXPECT_EQ(failure.kind(), c.kind);
    }
  }
}

// The server did answer with 200 here, so these are not reported as request failures. The last
// answer is well formed but has no state for the one plan sent, so it fails on the count.
TEST(InferClient, MalformedAnswersFailWithoutBeingApiFailures) {
  const char* answers[] = {"[]",
                           "{}",
                           "not json",
                           R"([{"date":1,"plan_states":[]}])",
                           R"([{"date":"d","plan_states":[{"status":"1","code":0,"content":""}]}])",
                           R"([{"date":"d","plan_states":[]}])"};
  for (const char* answer : answers) {
    test::ManualScheduler scheduler;
    ScriptedTransport transport(scheduler);
    InferClient client("http://h", std::nullopt, std::nullopt, transport, scheduler);
    transport.script.push_back(HttpResponse{200, answer});
    const auto outcome = run(scheduler, client.infer({everyDay()}, 1, DateTime::utc(2026, 3, 5)));
    ASSERT_TRUE(outcome.error) << answer;
    try {
      std::rethrow_exception(outcome.error);
    } catch (const ApiFailure&) {
      ADD_FAILURE() << answer;
    } catch (const std::exception&) {
    }
  }
}

// A day whose tables hold `depth` levels of arrays under one key: the answer array, the day and
// its tables are three more.
std::string answerWithDeepTables(std::size_t depth) {
  return R"([{"date":"d","plan_states":[],"tables":{"x":)" + test::nestedArrays(depth) + "}}]";
}

// The limit counts the whole body: 61 arrays plus the 3 levels around them make 64 and are read
// intact, while 62 make 65 and are refused. The much deeper bodies must be refused by the same
// check, before a recursive step could exhaust the stack.
TEST(ParseInferAnswerBody, RefusesNestingDeeperThanSixtyFourLevelsBeforeTheParse) {
  EXPECT_EQ(parseInferAnswerBody(answerWithDeepTables(61)).at(0).tables->json()["x"].dump(),
            test::nestedArrays(61));
  for (const std::string& body : {answerWithDeepTables(62), test::objectWithNestedArrays(),
                                  test::nestedArrays(65581), test::nestedArrays(1'000'000)}) {
    try {
      parseInferAnswerBody(body);
      ADD_FAILURE() << body.substr(0, 40);
    } catch (const model::FormatException& e) {
      EXPECT_STREQ(e.what(), "The inference answer nests more than 64 levels deep");
    }
  }
}

TEST(ParseInferAnswerBody, ATextPastTheLengthBoundIsMalformed) {
  // Such texts become stored tasks and plans, which must pass the program's own import again.
  const std::string within(100'000, 'c');
  EXPECT_EQ(
      parseInferAnswerBody(R"([{"date":"d","plan_states":[],"tables":{"x":")" + within + "\"}}]")
          .size(),
      1U);
  // One character more than the accepted text, so the two bodies sit on either side of the bound.
  // It is not ASCII, so it takes several bytes in UTF-8.
  const std::string past = within + "字";
  // The bound applies both to free text inside tables and to a plan state's own field, and the
  // message names the key that holds the long text.
  for (const auto& [body, name] :
       {std::pair{R"([{"date":"d","plan_states":[],"tables":{"x":")" + past + "\"}}]", "x"},
        std::pair{R"([{"date":"d","plan_states":[{"status":4,"content":")" + past + "\"}]}]",
                  "content"}}) {
    try {
      parseInferAnswerBody(body);
      ADD_FAILURE() << name;
    } catch (const model::FormatException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("The inference answer's \"") + name +
                                           "\" is longer than 100,000 characters");
    }
  }
}

TEST(ParseInferAnswerBody, ReadsManyShallowValuesInOnePass) {
  // 600 KB of empty objects: the depth check once rescanned the list at each of them.
  std::string wide = "[";
  for (int i = 0; i < 200000; ++i) {
    wide += "{},";
  }
  wide += "{}]";
  // The type of the exception shows how far the body got: a refusal for depth would be a
  // FormatException, while TypeError means the list was parsed and its first empty object turned
  // out not to be a day.
  EXPECT_THROW(parseInferAnswerBody(wide), model::TypeError);
}

// The JSON library reports an overflowing number as out_of_range, a different class from its parse
// errors, so both must be turned into FormatException. The message quotes the number as written,
// including the capital E.
TEST(ParseInferAnswerBody, ANumberBeyondADoubleIsAFormatError) {
  for (const char* number : {"1e400", "-8E714"}) {
    const std::string body =
        std::string(R"([{"date":"d","plan_states":[],"tables":{"x":)") + number + "}}]";
    try {
      parseInferAnswerBody(body);
      ADD_FAILURE() << number;
    } catch (const model::FormatException& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("The inference answer is not JSON: [json.exception.out_of_range.406] "
                            "number overflow parsing '") +
                    number + "'");
    }
  }
}

TEST(InferErrorDetail, ReadsTheDetailOfAShallowObjectOnly) {
  std::vector<std::string> warnings;
  // Declared after the vector it fills, so it is removed before the vector is destroyed. Other log
  // levels are ignored.
  const model::ScopedLogSink sink([&](model::LogLevel level, std::string_view message) {
    if (level == model::LogLevel::warning) {
      warnings.emplace_back(message);
    }
  });
  EXPECT_EQ(inferErrorDetail(R"({"detail":"no"})"), "no");
  EXPECT_EQ(inferErrorDetail(R"({"detail":[1,"a"]})"), R"([1,"a"])");
  // A body that cannot be parsed just has no detail, and the empty warning list below shows that
  // it is not logged. Only the nesting refusal is, exactly once.
  EXPECT_EQ(inferErrorDetail(R"({"detail":1e400})"), std::nullopt);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(inferErrorDetail(R"({"detail":)" + test::nestedArrays(65581) + "}"), std::nullopt);
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "The inference server's error answer nests more than 64 levels deep; "
                          "its detail is not read"});
}

TEST(InferClient, UnsupportedAddressesFailClearly) {
  test::ManualScheduler scheduler;
  ScriptedTransport transport(scheduler);
  InferClient client("ftp://h", std::nullopt, std::nullopt, transport, scheduler);
  // No answer is queued, as the address is refused before the transport is used. The refusal comes
  // through the future: a throw from infer() itself would escape before run() could record it.
  const auto outcome = run(scheduler, client.infer({everyDay()}, 1, DateTime::utc(2026, 3, 5)));
  ASSERT_TRUE(outcome.error);
  EXPECT_THROW(std::rethrow_exception(outcome.error), ApiFailure);
}

// Both end days count and times of day do not: 5 March 23:00 to 8 March 09:00 is 58 hours but
// touches the 5th, 6th, 7th and 8th, so 4. A start after the date still asks for 1 day.
TEST(InferClient, DaysToRequestCountsCalendarDaysAndClampsALateStart) {
  const DateTime date = DateTime::zoned("Asia/Shanghai", 2026, 3, 8, 9);
  EXPECT_EQ(InferClient::daysToRequest(DateTime::zoned("Asia/Shanghai", 2026, 3, 8), date), 1);
  EXPECT_EQ(InferClient::daysToRequest(DateTime::zoned("Asia/Shanghai", 2026, 3, 5, 23), date), 4);
  EXPECT_EQ(InferClient::daysToRequest(DateTime::zoned("Asia/Shanghai", 2026, 3, 9), date), 1);
}

TEST(InferClient, TheBuiltinServiceAnswersInProcess) {
  test::ManualScheduler scheduler;
  ScriptedTransport unused(scheduler);
  InferClient client(std::string(kBuiltinServerUrl), std::string("Asia/Shanghai"), std::nullopt,
                     unused, scheduler);
  const DateTime start = DateTime::zoned("Asia/Shanghai", 2026, 3, 5);
  const DateTime date = DateTime::zoned("Asia/Shanghai", 2026, 3, 7, 10);
  Outcome<NewScheduleAndState> outcome;
  // Asks from the 5th to the 7th but yields just the day of the given date, with its 10:00 dropped
  // to midnight.
  client.inferDay({everyDay(), withoutTriggers()}, start, date)
      .onComplete([&](const NewScheduleAndState& v) { outcome.value = v; },
                  [&](std::exception_ptr e) { outcome.error = e; });
  // The built-in service may need more than one pass of the scheduler, so run() is not used. The
  // bound of 10 makes a future that never completes fail the test instead of hanging it.
  for (int i = 0; i < 10 && !outcome.value && !outcome.error; ++i) {
    scheduler.runPending();
  }
  EXPECT_TRUE(unused.requests.empty());
  ASSERT_TRUE(outcome.value);
  EXPECT_EQ(outcome.value->date, "2026-03-07T00:00:00+08:00");
  ASSERT_EQ(outcome.value->planStates.size(), 2U);
  EXPECT_EQ(outcome.value->planStates[0].status, PlanStatus::shouldOutput);
  EXPECT_EQ(outcome.value->planStates[1], PlanState::beenHandledDefault());
  ASSERT_TRUE(outcome.value->tables);
  // No location was given to this client, and the tables still hold a sunset entry.
  EXPECT_TRUE(outcome.value->tables->json().contains("sunset"));
}

}  // namespace
}  // namespace qm::engine
