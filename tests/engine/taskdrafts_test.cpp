/*
 * Follows the making of a day's draft tasks from plans and the states a scheduling answer gives
 * them. buildTaskFromPlan turns one plan and its state into a draft or nothing, sortDraftsByTime
 * and placeAfterTagged reorder finished drafts, and buildTaskDrafts runs a whole day, pairing
 * plans with states by position and handing out order keys. The small builders at the top keep
 * plans, states and drafts short; their order key of 40 and fixed day of 14 March 2026 reappear in
 * the expectations.
 */
#include "engine/taskdrafts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/attime.h"
#include "model/datefunctions.h"
#include "model/timezones.h"
#include "services/textlimits.h"
#include "tests/support/clocktexts.h"

namespace qm::engine {
namespace {

using namespace qm::model;

// Starts from the handled default and overrides status and content, so the remaining fields stay
// valid and equal across the tests.
PlanState stateOf(PlanStatus status, std::string content = "") {
  PlanState state = PlanState::beenHandledDefault();
  state.status = status;
  state.content = std::move(content);
  return state;
}

// The at text is passed on as written, so it may be a clock time, a word with an offset such as
// sunset-30m, or a reference to a tag such as after_x.
Plan planOf(const char* desc, std::optional<std::string> at = std::nullopt,
            std::vector<std::string> tags = {}) {
  Plan plan = Plan::create(PlanModel::create(Json(desc), std::move(tags), std::move(at)),
                           UuidBytes::random(), 40);
  return plan;
}

Task timed(const char* content, int hour) {
  return createTask(DateTime::local(2026, 3, 14),
                    {.content = content, .startTime = DateTime::local(2026, 3, 14, hour)});
}

Task untimed(const char* content) {
  return createTask(DateTime::local(2026, 3, 14), {.content = content});
}

// Reduces drafts to their texts, which lets the ordering tests compare plain lists.
std::vector<std::string> contents(const std::vector<Task>& tasks) {
  std::vector<std::string> out;
  for (const Task& t : tasks) {
    out.push_back(t.content);
  }
  return out;
}

TEST(CreateTask, FillsTheNewTaskDefaults) {
  const Task task = createTask(std::nullopt);
  EXPECT_FALSE(task.uuid || task.planPk || task.date || task.startTime || task.timezone);
  EXPECT_EQ(task.content, "");
  EXPECT_EQ(task.assign, Assign{});
  // createTask does not stamp the current time: createdAt holds the emptyDate() marker.
  EXPECT_EQ(task.createdAt, emptyDate());
  EXPECT_EQ(task.sync, SyncModel::initial());
  EXPECT_FALSE(task.done || task.deleted);
}

TEST(BuildTaskFromPlan, FollowsTheStatus) {
  const DateTime date = DateTime::local(2026, 3, 14);
  Plan plan = planOf("Run", std::string("07:30"), {"sport"});
  plan.link.progressId = UuidBytes::random();
  // A handled plan and a delayed one both yield no draft, so callers must expect an empty result.
  EXPECT_FALSE(
      buildTaskFromPlan(plan, date, stateOf(PlanStatus::beenHandled), nullptr, std::nullopt));
  EXPECT_FALSE(
      buildTaskFromPlan(plan, date, stateOf(PlanStatus::shouldDelay), nullptr, std::nullopt));
  // Both firing states give the same draft, and it takes its link, order key and tags from the
  // plan.
  for (const PlanStatus firing : {PlanStatus::shouldOutput, PlanStatus::delayOutput}) {
    const auto draft = buildTaskFromPlan(plan, date, stateOf(firing), nullptr, std::nullopt);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->content, "Run");
    EXPECT_EQ(formatHm(*draft->startTime), "07:30");
    EXPECT_EQ(draft->planPk, plan.uuid);
    EXPECT_EQ(draft->link.progressId, plan.link.progressId);
    EXPECT_EQ(draft->seq, 40);
    EXPECT_EQ(draft->tag, std::vector<std::string>{"sport"});
  }
  // A failed state still produces a draft, whose text is the state's message instead of the
  // plan's. The plan's 07:30 is left out, so the message has no start time.
  const auto failed = buildTaskFromPlan(
      plan, date, stateOf(PlanStatus::catchException, "dependency cycle"), nullptr, std::nullopt);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->content, "dependency cycle");
  EXPECT_FALSE(failed->startTime || failed->style);
  // With nobody assigned even the failure message is withheld.
  plan.model.assign.to = AssignTarget::nobody;
  EXPECT_FALSE(buildTaskFromPlan(plan, date, stateOf(PlanStatus::catchException, "x"), nullptr,
                                 std::nullopt));
}

TEST(BuildTaskFromPlan, RendersTemplatesAndResolvesTimesInThePlansZone) {
  const Json tables{{"sunset", "18:08"}, {"lunar", "农历二月廿六"}};
  const DateTime date = DateTime::local(2026, 3, 14);
  // The table's sunset of 18:08 less 30 minutes gives 17:38. The name x is not in the table, so
  // its placeholder stays in the text as it is.
  Plan plan = planOf("Walk at {{sunset}} ({{lunar}}) {{x}}", std::string("sunset-30m"));
  plan.timezone = "Asia/Tokyo";
  const auto draft = buildTaskFromPlan(plan, date, stateOf(PlanStatus::shouldOutput), &tables,
                                       std::string("Europe/Paris"));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->content, "Walk at 18:08 (农历二月廿六) {{x}}");
  EXPECT_EQ(draft->timezone, "Asia/Tokyo");
  // The offset +0900 shows that the plan's Tokyo zone is used ahead of the Paris default passed
  // in.
  EXPECT_EQ(draft->startTime->toIsoString(), "2026-03-14T17:38:00.000+0900");
  plan.timezone = "";
  // Without a table the placeholders stay unrendered, and a start that depends on sunset cannot be
  // resolved, so the draft has none; the draft itself is still made.
  const auto inDefault = buildTaskFromPlan(plan, date, stateOf(PlanStatus::shouldOutput), nullptr,
                                           std::string("Europe/Paris"));
  EXPECT_EQ(inDefault->timezone, std::nullopt);
  EXPECT_EQ(inDefault->content, "Walk at {{sunset}} ({{lunar}}) {{x}}");
  EXPECT_FALSE(inDefault->startTime);
}

TEST(BuildTaskFromPlan, AStoredTextNeverGrowsPastTheLengthBound) {
  // Each placeholder of five characters becomes ten; the service's own text may be any length.
  const Json tables{{"d", "2026-03-14"}};
  std::string desc;
  // Fills the description up to about the bound, so that rendering would double it: five
  // characters in, ten out.
  for (std::size_t i = 0; i < services::kMaxTextChars / 5; ++i) {
    desc += "{{d}}";
  }
  const DateTime date = DateTime::local(2026, 3, 14);
  const auto rendered = buildTaskFromPlan(planOf(desc.c_str()), date,
                                          stateOf(PlanStatus::shouldOutput), &tables, std::nullopt);
  ASSERT_TRUE(rendered);
  // The rendered text is cut exactly at the bound, and the start of the text is what is kept.
  EXPECT_EQ(rendered->content.size(), services::kMaxTextChars);
  EXPECT_TRUE(rendered->content.starts_with("2026-03-142026-03-14"));
  // The bound holds for failure messages too: nine characters too many are cut from the end.
  const auto failed = buildTaskFromPlan(
      planOf("p"), date,
      stateOf(PlanStatus::catchException, std::string(services::kMaxTextChars + 9, 'e')), nullptr,
      std::nullopt);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->content, std::string(services::kMaxTextChars, 'e'));
}

TEST(BuildTaskFromPlan, AClockTextThatIsNoClockTimeGivesNoStartRatherThanTheNextDay) {
  // An outside service may fire a plan the built-in one would have failed.
  const DateTime date = DateTime::local(2026, 3, 14);
  for (const test::ClockTextCase& c : test::clockTextCases()) {
    const auto draft =
        buildTaskFromPlan(planOf("Tea", c.text), date, stateOf(PlanStatus::shouldOutput),
                          &defaultTimeWordTable(), std::nullopt);
    ASSERT_TRUE(draft) << c.name;
    // A refused clock text costs the draft its start time, not its existence; the draft was
    // already required above.
    if (c.kind == test::ClockTextCase::Kind::refused) {
      EXPECT_FALSE(draft->startTime) << c.name;
    } else {
      ASSERT_TRUE(draft->startTime) << c.name;
      // The day is compared along with the clock, so a text that rolled over into 15 March would
      // fail here.
      EXPECT_EQ(dateKey(*draft->startTime) + " " + formatHms(*draft->startTime),
                "2026-03-14 " + c.at)
          << c.name;
    }
  }
}

TEST(SortDraftsByTime, KeepsUntimedDraftsBehindTheirTimedDraft) {
  // An untimed draft travels with the timed one before it: "after ten" follows "ten" when "eight"
  // moves to the front.
  EXPECT_EQ(contents(sortDraftsByTime({timed("ten", 10), untimed("after ten"), timed("eight", 8)})),
            (std::vector<std::string>{"eight", "ten", "after ten"}));
  // With no timed draft before it, an untimed one keeps its place at the head of the list.
  EXPECT_EQ(contents(sortDraftsByTime({untimed("first"), timed("nine", 9), timed("seven", 7)})),
            (std::vector<std::string>{"first", "seven", "nine"}));
  // Equal times keep their incoming order.
  EXPECT_EQ(contents(sortDraftsByTime({timed("a", 9), timed("b", 9)})),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(sortDraftsByTime({}).empty());
}

TEST(PlaceAfterTagged, MovesDraftsBehindTheFirstTaggedDraft) {
  const Plan gym = planOf("Gym", std::nullopt, {"x"});
  const Plan stretch = planOf("Stretch", std::string("after_x"));
  const Plan shower = planOf("Shower", std::string("after_x"));
  const Plan orphan = planOf("Orphan", std::string("after_none"));
  // The draft carries only its plan's uuid and tags, not the at text, which is why the plans are
  // passed along to find who waits for whom.
  const auto draftOf = [](const Plan& plan) {
    return createTask(std::nullopt,
                      {.planPk = plan.uuid, .content = plan.behavior(), .tag = plan.model.tag});
  };
  const std::vector<Plan> plans{gym, stretch, shower, orphan};
  // "Stretch" and "Shower" wait for tag x and move behind "Gym" in their incoming order. "Orphan"
  // names a tag that no draft has and stays put, which leaves it first.
  EXPECT_EQ(contents(placeAfterTagged(
                {draftOf(stretch), draftOf(orphan), draftOf(shower), draftOf(gym)}, plans)),
            (std::vector<std::string>{"Orphan", "Gym", "Stretch", "Shower"}));
  // The tagged plan is known here but has no draft in the list, so nothing moves.
  EXPECT_EQ(contents(placeAfterTagged({draftOf(orphan), draftOf(stretch)}, plans)),
            (std::vector<std::string>{"Orphan", "Stretch"}));
}

TEST(BuildTaskDrafts, OrdersKeysAndMakesBannerDraftsDone) {
  Plan late = planOf("late", std::string("10:00"));
  Plan early = planOf("early", std::string("08:00"));
  Plan banner = planOf("banner");
  banner.model.style = StyleModel{.showInBanner = true};
  Plan silent = planOf("silent");
  // States match plans by position: late, early and banner fire, while silent is already handled
  // and gives no draft.
  const NewScheduleAndState answer{
      .date = "2026-03-14T00:00:00+08:00",
      .planStates = {stateOf(PlanStatus::shouldOutput), stateOf(PlanStatus::shouldOutput),
                     stateOf(PlanStatus::shouldOutput), stateOf(PlanStatus::beenHandled)}};
  const DayDrafts day = buildTaskDrafts({late, early, banner, silent}, answer,
                                        DateTime::local(2026, 3, 14), std::nullopt);
  // The untimed banner draft stays behind the timed draft before it.
  EXPECT_EQ(contents(day.drafts), (std::vector<std::string>{"early", "banner", "late"}));
  // The banner style makes its draft start out done; the two ordinary drafts stay open.
  EXPECT_TRUE(day.drafts[1].done);
  EXPECT_FALSE(day.drafts[0].done || day.drafts[2].done);
  // 2^29 is a quarter of 2^31, so three drafts get keys near one, two and three quarters of that
  // range, leaving gaps for later inserts. The tolerance of 16 allows for keys that are not
  // exactly on those points.
  const std::int64_t quarter = std::int64_t{1} << 29;
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_LE(std::llabs(day.drafts[k].seq - quarter * static_cast<std::int64_t>(k + 1)), 16) << k;
  }
  EXPECT_EQ(day.planStates, answer.planStates);
}

}  // namespace
}  // namespace qm::engine
