// Dependencies, conditions and counters over a four-day range: Monday 16 March 2026 to
// Thursday 19 March 2026 in Shanghai.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/infer/inferrequests.h"
#include "tests/support/clocktexts.h"

namespace qm::infer {
namespace {

using namespace requests;
using model::PlanState;
using model::PlanStatus;

constexpr const char* kMonday = "2026-03-16T00:00:00+08:00";

std::vector<model::NewScheduleAndState> fourDays(Json plans) {
  auto days = answer(request(std::move(plans), kMonday, 4));
  EXPECT_EQ(days.size(), 4u);
  return days;
}

// The status codes of one plan over the four days ("-" when it has no entry).
std::string statusesOf(const std::vector<model::NewScheduleAndState>& days, std::size_t plan) {
  std::string codes;
  for (const auto& day : days) {
    codes += plan < day.planStates.size()
                 ? std::to_string(model::planStatusCode(day.planStates[plan].status))
                 : "-";
  }
  return codes;
}

Json diffOf(const model::NewScheduleAndState& day, std::size_t plan) {
  const auto& diff = day.planStates.at(plan).diff;
  return diff ? diff->json() : Json(nullptr);
}

TEST(Dependencies, FollowTheTaggedPlansFiringDays) {
  const Json plans = Json::array({
      plan(Json::array({dateRule({"Tues"})}), {{"tag", {"gym"}}}),
      plan(Json::array({dependRule("gym")})),
      plan(Json::array({dependRule("gym", "1d")})),
      plan(Json::array({dependRule("gym", {}, "1d")})),
      plan(Json::array({dependRule("gym", "2day", "1d")})),  // before wins
      plan(Json::array({dependRule("gym", {}, "Mon")})),     // the Monday before a Tuesday
      plan(Json::array({dependRule("gym", "Thur")})),        // the first Thursday after
      plan(Json::array({dependRule("gym", "0d")})),
      plan(Json::array({dependRule("nobody")})),
  });
  const auto days = fourDays(plans);
  const char* expected[] = {"0100", "0100", "0010", "1000", "1000", "1000", "0001", "0100", "0000"};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(statusesOf(days, i), expected[i]) << "plan " << i + 1;
  }
}

TEST(Dependencies, BeforeLooksAheadBeyondTheRangeAndAfterLooksBack) {
  const Json plans = Json::array({
      // Fires on Tuesday 24 March only, after the range; on Sunday 15 March before it.
      plan(Json::array({dateRule({"2026-03-24", "2026-03-15"})}), {{"tag", {"far"}}}),
      plan(Json::array({dependRule("far", {}, "7d")})),
      plan(Json::array({dependRule("far", "3d")})),
      plan(Json::array({dependRule("far", {}, "2Tues")})),  // the second Tuesday before the 24th
  });
  const auto days = fourDays(plans);
  EXPECT_EQ(statusesOf(days, 1), "0100");
  EXPECT_EQ(statusesOf(days, 2), "0010");
  EXPECT_EQ(statusesOf(days, 3), "0000");  // the 10th: before the range
}

TEST(Dependencies, ACycleFailsEveryPlanInItAndNoOther) {
  const Json plans = Json::array({
      plan(Json::array({dependRule("b")}), {{"tag", {"a"}}}),
      plan(Json::array({dateRule({"day"})}), {{"tag", {"b"}}, {"except", {"c"}}}),
      plan(Json::array({dependRule("a", "1d")}), {{"tag", {"c"}}}),
      plan(Json::array({dependRule("a")})),  // waits on the cycle without being in it
      // A plan's own tag in its conditions is no cycle: a plan never waits on itself.
      plan(Json::array({dateRule({"day"})}), {{"tag", {"own"}}, {"except", {"own"}}}),
  });
  const auto days = fourDays(plans);
  for (const auto& day : days) {
    for (std::size_t i : {0u, 1u, 2u}) {
      const PlanState& state = day.planStates.at(i);
      EXPECT_EQ(state.status, PlanStatus::catchException);
      EXPECT_EQ(state.content,
                "The plan cannot be evaluated: dependency cycle among plans 1, 2 and 3");
    }
  }
  // A failed plan does not fire, so the plan waiting on it never does either.
  EXPECT_EQ(statusesOf(days, 3), "0000");
  EXPECT_EQ(statusesOf(days, 4), "1111");
}

TEST(Conditions, GateTheDaysAsDecided) {
  const Json every = Json::array({dateRule({"day"})});
  const Json plans = Json::array({
      plan(every, {{"off", true}}),
      plan(every, {{"active", false}}),
      plan(every, {{"start_if", {"Wed"}}}),
      plan(every, {{"active", true}, {"stop_if", {"Tues"}}}),
      plan(every, {{"except", {"Wed", "2026-03-19"}}}),
      plan(every, {{"delay_if", {"Tues"}}}),
      plan(Json::array({dateRule({"Tues"})}), {{"delay_if", {"Tues", "Wed"}}}),
      plan(every, {{"max_count", 0}}),
  });
  const auto days = fourDays(plans);
  // start_if and stop_if hold on one day, and their change lasts for the days after it.
  const char* expected[] = {"0000", "0000", "0011", "1000", "1100", "1231", "0203", "0000"};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(statusesOf(days, i), expected[i]) << "plan " << i + 1;
  }
  EXPECT_EQ(diffOf(days[1], 2), Json(nullptr));
  EXPECT_EQ(diffOf(days[2], 2), Json({{"active", true}}));
  EXPECT_EQ(diffOf(days[3], 2), Json({{"active", true}}));
  EXPECT_EQ(diffOf(days[0], 3), Json(nullptr));
  EXPECT_EQ(diffOf(days[1], 3), Json({{"active", false}}));
  EXPECT_EQ(diffOf(days[3], 3), Json({{"active", false}}));
}

TEST(Conditions, ActivationChangesOfACatchUpCarryForwardToTheLastDay) {
  // Three days, Monday to Wednesday, asked at once after the program was closed: the engine
  // applies the last day's states only.
  const Json kick = plan(Json::array({dateRule({"Mon"})}), {{"tag", {"kick"}}});
  const Json every = Json::array({dateRule({"day"})});
  const struct {
    const char* name;
    Json plan;
    const char* statuses;
    Json lastDiff;
  } cases[] = {
      {"started on the first day, fires on the last",
       plan(Json::array({dateRule({"Wed"})}), {{"start_if", {"Mon"}}}), "001",
       Json({{"active", true}})},
      {"stopped on the first day", plan(every, {{"active", true}, {"stop_if", {"Mon"}}}), "000",
       Json({{"active", false}})},
      {"started, then stopped", plan(every, {{"start_if", {"Mon"}}, {"stop_if", {"Tues"}}}), "100",
       Json({{"active", false}})},
      {"stop wins on a day both hold",
       plan(every, {{"active", true}, {"start_if", {"Tues"}}, {"stop_if", {"Tues"}}}), "100",
       Json({{"active", false}})},
      {"started by a tagged plan's firing", plan(every, {{"start_if", {"kick"}}}), "111",
       Json({{"active", true}})},
      {"with a counter of the last day", plan(every, {{"start_if", {"Mon"}}, {"max_count", 5}}),
       "111", Json({{"active", true}, {"max_count", 4}})},
  };
  for (const auto& c : cases) {
    const auto days = answer(request(Json::array({kick, c.plan}), kMonday, 3));
    ASSERT_EQ(days.size(), 3U);
    EXPECT_EQ(statusesOf(days, 1), c.statuses) << c.name;
    EXPECT_EQ(diffOf(days[2], 1), c.lastDiff) << c.name;
  }
}

TEST(Conditions, ActivationBeyondTheRangeFollowsTheSameRule) {
  const Json every = Json::array({dateRule({"day"})});
  const Json plans = Json::array({
      // Started on Monday: it fires on the days after the range too, ...
      plan(every, {{"tag", {"a"}}, {"start_if", {"Mon"}}}),
      // ... where `before` looks: two days before a firing.
      plan(Json::array({dependRule("a", {}, "2d")})),
      // A day before the range sees only its own conditions: the sent value already holds what
      // those days changed. Sunday started it and held its run back; Monday runs it late.
      plan(every, {{"active", true}, {"start_if", {"Sun"}}, {"delay_if", {"Sun"}}}),
  });
  const auto days = answer(request(plans, kMonday, 2));
  EXPECT_EQ(statusesOf(days, 0), "11");
  EXPECT_EQ(statusesOf(days, 1), "11");
  EXPECT_EQ(statusesOf(days, 2), "31");
  EXPECT_EQ(diffOf(days[1], 2), Json(nullptr));
}

TEST(Conditions, ATagConditionFollowsThePlanThatCarriesIt) {
  const Json plans = Json::array({
      plan(Json::array({dateRule({"Wed"})}), {{"tag", {"holiday"}}}),
      plan(Json::array({dateRule({"day"})}), {{"except", {"holiday"}}}),
      plan(Json::array({dateRule({"day"})}), {{"delay_if", {"holiday"}}}),
  });
  const auto days = fourDays(plans);
  EXPECT_EQ(statusesOf(days, 1), "1101");
  EXPECT_EQ(statusesOf(days, 2), "1123");
}

TEST(Conditions, ADelayBeforeTheRangeComesOutOnItsFirstDay) {
  // Sunday 15 March, the day before the range, was a delayed Sunday run.
  const auto days =
      fourDays(Json::array({plan(Json::array({dateRule({"Sun"})}), {{"delay_if", {"Sun"}}})}));
  EXPECT_EQ(statusesOf(days, 0), "3000");
}

TEST(Conditions, ADeletedPlanHasNoEntryOnTheLaterDays) {
  const Json plans = Json::array({
      plan(Json::array({dateRule({"day"})}), {{"del_if", {"Tues"}}}),
      plan(Json::array({dateRule({"day"})}), {{"tag", {"x"}}}),
  });
  const auto days = fourDays(plans);
  ASSERT_EQ(days[0].planStates.size(), 2u);
  ASSERT_EQ(days[1].planStates.size(), 2u);
  EXPECT_EQ(days[1].planStates[0].status, PlanStatus::beenHandled);
  EXPECT_EQ(days[1].planStates[0].needDel, true);
  // Wednesday and Thursday: only the second plan's entry is left, first in the list.
  for (std::size_t i : {2u, 3u}) {
    ASSERT_EQ(days[i].planStates.size(), 1u);
    EXPECT_EQ(days[i].planStates[0].status, PlanStatus::shouldOutput);
    EXPECT_EQ(days[i].planStates[0].needDel, std::nullopt);
  }
}

TEST(Counters, AreReportedOnTheLastDayOnlyAndCountFromTheSentValues) {
  const Json every = Json::array({dateRule({"day"})});
  const Json plans = Json::array({
      plan(every, {{"sleep", 2}}),
      plan(every, {{"sleep", 1}}),
      plan(every, {{"max_count", 3}}),
      plan(every, {{"max_count", 1}}),
      plan(every, {{"sleep", 1}, {"max_count", 2}}),
  });
  const auto days = fourDays(plans);
  EXPECT_EQ(statusesOf(days, 0), "0000");
  EXPECT_EQ(statusesOf(days, 1), "0000");
  EXPECT_EQ(statusesOf(days, 2), "1111");
  EXPECT_EQ(statusesOf(days, 3), "1111");
  for (std::size_t day = 0; day < 3; ++day) {
    for (std::size_t p = 0; p < 5; ++p) {
      EXPECT_EQ(diffOf(days[day], p), Json(nullptr)) << "day " << day << " plan " << p;
    }
  }
  EXPECT_EQ(diffOf(days[3], 0), Json({{"sleep", 1}}));
  EXPECT_EQ(diffOf(days[3], 1), Json({{"sleep", nullptr}}));
  EXPECT_EQ(diffOf(days[3], 2), Json({{"max_count", 2}}));
  EXPECT_EQ(diffOf(days[3], 3), Json({{"off", true}, {"max_count", nullptr}}));
  // A slept day is not a firing day: the count stays.
  EXPECT_EQ(diffOf(days[3], 4), Json({{"sleep", nullptr}}));
}

TEST(Counters, OneShotRulesAreRemovedOnlyWhenTheyFireOnTheLastDay) {
  const Json plans = Json::array({
      plan(Json::array({onceRule({"Thur"})})),
      plan(Json::array({onceRule({"Tues"})})),
      plan(Json::array({dateRule({"Mon"}), onceRule({"Thursday"})})),
  });
  const auto days = fourDays(plans);
  EXPECT_EQ(statusesOf(days, 0), "0001");
  EXPECT_EQ(statusesOf(days, 1), "0100");
  EXPECT_EQ(diffOf(days[1], 1), Json(nullptr));
  EXPECT_EQ(diffOf(days[3], 1), Json(nullptr));
  EXPECT_EQ(diffOf(days[3], 0), Json({{"trigger", Json::array({nullptr})}}));
  EXPECT_EQ(diffOf(days[3], 2), Json({{"trigger", Json::array({"_", nullptr})}}));
}

TEST(Failures, APlanWithAnUnreadableRuleGetsCatchExceptionWithTheReason) {
  const Json plans = Json::array({
      plan(Json::array({periodRule("0day")})),
      plan(Json::array({dateRule({"Mon", "Funday"})})),
      plan(Json::array({dateRule({"day"})})),
  });
  const auto days = fourDays(plans);
  for (const auto& day : days) {
    EXPECT_EQ(day.planStates[0].status, PlanStatus::catchException);
    EXPECT_EQ(day.planStates[0].content,
              "The plan cannot be evaluated: trigger[1]: \"every\" must be a valid period value");
    EXPECT_EQ(day.planStates[1].status, PlanStatus::catchException);
    EXPECT_EQ(day.planStates[1].content,
              "The plan cannot be evaluated: trigger[1]: \"Funday\" is not a valid date value");
    EXPECT_EQ(day.planStates[2].status, PlanStatus::shouldOutput);
  }
}

TEST(Failures, AnAtMeantAsAClockTimeThatIsNoneFailsThePlanWithTheClockMessage) {
  // One plan per text, side by side: a failed plan leaves the others as they are.
  const auto& cases = test::clockTextCases();
  Json plans = Json::array();
  for (const test::ClockTextCase& c : cases) {
    plans.push_back(plan(Json::array({dateRule({"day"})}), {{"at", c.text}}));
  }
  // A trigger's message follows the at's.
  plans.push_back(plan(Json::array({dateRule({"Funday"})}), {{"at", "24:00"}}));
  const auto days = fourDays(plans);
  for (const auto& day : days) {
    ASSERT_EQ(day.planStates.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const test::ClockTextCase& c = cases[i];
      const PlanState& state = day.planStates[i];
      if (c.kind == test::ClockTextCase::Kind::refused) {
        EXPECT_EQ(state.status, PlanStatus::catchException) << c.name;
        EXPECT_EQ(state.content,
                  "The plan cannot be evaluated: at: " + test::refusedClockTextEnglish(c.text))
            << c.name;
      } else {
        EXPECT_EQ(state.status, PlanStatus::shouldOutput) << c.name;
      }
    }
    EXPECT_EQ(day.planStates.back().content,
              "The plan cannot be evaluated: at: " + test::refusedClockTextEnglish("24:00") +
                  "; trigger[1]: \"Funday\" is not a valid date value");
  }
}

TEST(Failures, ALongReasonIsCutSoThatEveryDayCarriesItCheaply) {
  // A ring of 500 plans, each waiting on the next: the reason would name all of them on every
  // day of every plan.
  Json plans = Json::array();
  for (int i = 0; i < 500; ++i) {
    plans.push_back(plan(Json::array({dependRule("p" + std::to_string((i + 1) % 500))}),
                         {{"tag", {"p" + std::to_string(i)}}}));
  }
  const auto days = fourDays(plans);
  const std::string& reason = days[3].planStates[499].content.value();
  EXPECT_EQ(reason.size(), 303U);
  EXPECT_EQ(reason.substr(0, 58), "The plan cannot be evaluated: dependency cycle among plans");
  EXPECT_EQ(reason.substr(300), "...");
  // Cut after a whole character of a multi-byte text: byte 300 lies inside the 86th "星".
  std::string stars;
  for (int i = 0; i < 100; ++i) {
    stars += "星";
  }
  const auto bad = fourDays(Json::array({plan(Json::array({dateRule({stars})}))}));
  EXPECT_EQ(bad[0].planStates[0].content,
            "The plan cannot be evaluated: trigger[1]: \"" + stars.substr(0, 85 * 3) + "...");
}

}  // namespace
}  // namespace qm::infer
