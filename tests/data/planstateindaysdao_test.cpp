/*
 * Exercises how the states that plans have on one calendar day are written, read and deleted,
 * against a test database. Each test first stores plans through `plans`, because a state row
 * refers to its plan by uuid, and then passes parallel lists of plans and states to `dao`. The
 * results are checked by reading the day back, which pairs each state with its plan, and in places
 * by counting rows with plain SQL. Several tests write good states first and then make a later
 * write fail, to show that the earlier states survive.
 */
#include "data/planstateindaysdao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/errors.h"
#include "data/planinfosdao.h"
#include "data/table.h"
#include "model/datefunctions.h"
#include "model/errors.h"
#include "model/logger.h"
#include "tests/data/daotestdatabase.h"
#include "tests/support/deepjson.h"

namespace qm::data {
namespace {

using model::DateTime;
using model::Plan;
using model::PlanState;
using model::PlanStatus;
using ::testing::ElementsAre;

class PlanStateInDaysDaoTest : public test::DaoTest {
 protected:
  // Reads the plan back after the insert, so the caller holds it as stored, with the uuid that
  // later writes need. A plan that cannot be found makes value() throw and ends the test.
  Plan stored(const std::string& desc, std::int64_t seq) {
    return plans.getPlanByUuid(plans.insertPlan(plan(desc, seq))).value();
  }

  // A diff is wrapped in a JsonValue only when one is given; otherwise the field keeps its
  // default, which the tests expect to be stored as NULL.
  static PlanState state(PlanStatus status, std::optional<bool> needDel = std::nullopt,
                         std::optional<model::Json> diff = std::nullopt) {
    PlanState out;
    out.status = status;
    out.needDel = needDel;
    if (diff) {
      out.diff = model::JsonValue(*diff);
    }
    return out;
  }

  // Keeps the order of the read, so that ElementsAre on the result also checks the sorting.
  static std::vector<std::string> descriptions(const PlanStatesOfDate& read) {
    std::vector<std::string> out;
    for (const Plan& p : read.plans) {
      out.push_back(p.behavior());
    }
    return out;
  }

  // Queries the database on each call instead of using an earlier result, so it can show what is
  // left after a failed write.
  std::vector<PlanStatus> statuses(const DateTime& date) {
    std::vector<PlanStatus> out;
    for (const PlanState& s : dao.getStatesOfDate(date).states) {
      out.push_back(s.status);
    }
    return out;
  }

  const DateTime day = DateTime::local(2026, 3, 10);
  PlanInfosDao plans{db};
  PlanStateInDaysDao dao{db};
};

TEST_F(PlanStateInDaysDaoTest, ReadsTheStatesOfTheDateWithTheirPlansInPlanOrder) {
  const Plan a = stored("a", 30);
  const Plan b = stored("b", 10);
  const Plan c = stored("c", 20);
  // Has a plan but no state on the day, so a read that listed plans instead of states would
  // wrongly include it.
  stored("without state", 5);
  // With seq 1 this plan would come first in the result if the read did not leave out deleted
  // plans.
  const Plan gone = stored("deleted", 1);
  dao.writePlanStatesOfDay(
      day, {a, b, gone},
      {state(PlanStatus::shouldOutput),
       state(PlanStatus::shouldDelay, true, model::Json{{"index", 2}, {"off", false}}),
       state(PlanStatus::shouldOutput)});
  // Plan c has seq 20, so a state leaking in from the next day would show up between b (10) and a
  // (30).
  dao.writePlanStatesOfDay(DateTime::local(2026, 3, 11), {c}, {state(PlanStatus::delayOutput)});
  // The plan is deleted after its state was written, so the state row stays in the table and only
  // the read hides it.
  plans.softDeletePlan(gone.uuid);

  // A time late on the same day finds the states written under midnight: only the calendar date
  // counts.
  const PlanStatesOfDate read = dao.getStatesOfDate(DateTime::local(2026, 3, 10, 23, 59));
  // The states were written as a, b but come back by plan seq, 10 before 30.
  EXPECT_THAT(descriptions(read), ElementsAre("b", "a"));
  ASSERT_EQ(read.states.size(), 2u);
  EXPECT_EQ(read.states[0].status, PlanStatus::shouldDelay);
  EXPECT_EQ(read.states[0].needDel, true);
  EXPECT_EQ(read.states[0].diff, model::JsonValue(model::Json{{"index", 2}, {"off", false}}));
  EXPECT_EQ(read.states[0].code, 0);
  EXPECT_EQ(read.states[0].content, "");
  // needDel none is stored as false, no diff as NULL.
  EXPECT_EQ(read.states[1].needDel, false);
  EXPECT_EQ(read.states[1].diff, std::nullopt);
  // Four rows are stored and only b has a diff. The three others are those of a, of the deleted
  // plan and of c on the next day.
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_state_in_days WHERE diff IS NULL"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_state_in_days WHERE timezone <> ''"), 0);
}

TEST_F(PlanStateInDaysDaoTest, WritingReplacesTheDatesStatesAsAWhole) {
  const Plan a = stored("a", 1);
  const Plan b = stored("b", 2);
  dao.writePlanStatesOfDay(day, {a, b},
                           {state(PlanStatus::shouldOutput), state(PlanStatus::shouldOutput)});
  // The second write does not name plan a, and a's row must still go: two rows become one. A write
  // that only updated the given plans would leave two.
  dao.writePlanStatesOfDay(day, {b}, {state(PlanStatus::beenHandled)});
  EXPECT_THAT(statuses(day), ElementsAre(PlanStatus::beenHandled));
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_state_in_days"), 1);
}

TEST_F(PlanStateInDaysDaoTest, APlanGivenTwiceKeepsOneRowWithItsLaterState) {
  const Plan a = stored("a", 1);
  dao.writePlanStatesOfDay(day, {a, a},
                           {state(PlanStatus::shouldOutput),
                            state(PlanStatus::catchException, true, model::Json{{"k", 1}})});
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_state_in_days"), 1);
  const PlanStatesOfDate read = dao.getStatesOfDate(day);
  ASSERT_EQ(read.states.size(), 1u);
  EXPECT_EQ(read.states[0].status, PlanStatus::catchException);
  EXPECT_EQ(read.states[0].needDel, true);
  EXPECT_EQ(read.states[0].diff, model::JsonValue(model::Json{{"k", 1}}));
}

// Rows written many to a statement inside a transaction run as one: a broken constraint ends
// the whole transaction, and the day's earlier states stay as they were.
TEST_F(PlanStateInDaysDaoTest, ABrokenConstraintInATransactionAsOneKeepsTheEarlierStates) {
  std::vector<Plan> many;
  std::vector<PlanState> states;
  for (int i = 0; i < 40; ++i) {
    many.push_back(stored("p" + std::to_string(i), i + 1));
    states.push_back(state(PlanStatus::shouldOutput));
  }
  // This single shouldDelay state is what has to survive the failing transaction below. Its status
  // differs from the shouldOutput of the new list, so the two cannot be confused.
  dao.writePlanStatesOfDay(day, {many[0]}, {state(PlanStatus::shouldDelay)});
  std::vector<PlanStateInDaysCompanion> rows;
  for (const Plan& p : many) {
    // These rows belong to the next day, so they cannot clash with the rows that
    // writePlanStatesOfDay stores for `day`. The repeated row is then the only broken constraint.
    rows.push_back(PlanStateInDaysCompanion::insert(std::string(), p.uuid,
                                                    model::dateKey(day.plusDays(1)), 0, false));
  }
  // The second row repeats the first one's plan and day, so the failing statement is one of
  // many rows.
  rows.insert(rows.begin() + 1, rows.front());
  // Both calls share one transaction. The failure of the second must also undo the first, which
  // had already replaced the old shouldDelay state with 40 new ones.
  EXPECT_THROW(db.transactionAsOne([&] {
    dao.writePlanStatesOfDay(day, many, states);
    db.insertRows(db.planStateInDays(), rows);
  }),
               DatabaseException);
  EXPECT_THAT(statuses(day), ElementsAre(PlanStatus::shouldDelay));
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_state_in_days"), 1);
  // The next transaction runs as usual.
  db.transactionAsOne([&] { dao.writePlanStatesOfDay(day, many, states); });
  // Exactly 40 rows means that the old state of the first plan was replaced and that no next-day
  // row was left behind by the failed transaction.
  EXPECT_EQ(count("SELECT COUNT(*) FROM plan_state_in_days"), 40);
}

TEST_F(PlanStateInDaysDaoTest, ListsOfDifferentLengthsAreRefusedBeforeAnyWrite) {
  const Plan a = stored("a", 1);
  const Plan b = stored("b", 2);
  dao.writePlanStatesOfDay(day, {a}, {state(PlanStatus::shouldDelay)});
  // The exception is caught by hand because its text is checked too. ADD_FAILURE, unlike FAIL,
  // does not leave the test, so the stored states are still checked afterwards.
  try {
    dao.writePlanStatesOfDay(day, {a, b}, {state(PlanStatus::shouldOutput)});
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "plans 和 stateList 长度必须一致");
  }
  EXPECT_THAT(statuses(day), ElementsAre(PlanStatus::shouldDelay));
}

TEST_F(PlanStateInDaysDaoTest, AFailurePartWayKeepsTheOldStates) {
  const Plan a = stored("a", 1);
  const Plan b = stored("b", 2);
  dao.writePlanStatesOfDay(day, {a, b},
                           {state(PlanStatus::shouldOutput), state(PlanStatus::shouldDelay)});
  // Set up after the first write, so that only the second one can run into it.
  failInsertsWhen("plan_state_in_days", "NEW.status = 4");
  EXPECT_ANY_THROW(dao.writePlanStatesOfDay(
      day, {a, b}, {state(PlanStatus::beenHandled), state(PlanStatus::catchException)}));
  // If the removal of the old rows were not undone together with the failed insert, the day would
  // come back empty or half written.
  EXPECT_THAT(statuses(day), ElementsAre(PlanStatus::shouldOutput, PlanStatus::shouldDelay));
}

TEST_F(PlanStateInDaysDaoTest, DeleteStatesOfDateLeavesOtherDates) {
  const Plan a = stored("a", 1);
  dao.writePlanStatesOfDay(day, {a}, {state(PlanStatus::shouldOutput)});
  dao.writePlanStatesOfDay(DateTime::local(2026, 3, 11), {a}, {state(PlanStatus::shouldOutput)});
  dao.deleteStatesOfDate(day);
  EXPECT_TRUE(dao.getStatesOfDate(day).plans.empty());
  EXPECT_EQ(dao.getStatesOfDate(DateTime::local(2026, 3, 11)).plans.size(), 1u);
}

TEST_F(PlanStateInDaysDaoTest, AStoredStatusThatIsNoStatusFailsTheRead) {
  const Plan a = stored("a", 1);
  dao.writePlanStatesOfDay(day, {a}, {state(PlanStatus::shouldOutput)});
  // Plain SQL goes round the enum-typed write of the dao and puts a number into the column that no
  // PlanStatus stands for.
  db.execute("UPDATE plan_state_in_days SET status = 9");
  // A bad status makes the whole read fail, whereas an unreadable diff, tested next, costs only
  // that diff.
  EXPECT_THROW(dao.getStatesOfDate(day), model::StateError);
}

TEST_F(PlanStateInDaysDaoTest, AStoredDiffThatCannotBeReadIsNoDiffWithAWarning) {
  const Plan a = stored("a", 1);
  const Plan b = stored("b", 2);
  dao.writePlanStatesOfDay(day, {a, b},
                           {state(PlanStatus::shouldOutput),
                            state(PlanStatus::beenHandled, true, model::Json{{"k", 1}})});
  // The texts are broken JSON, an array where an object is expected, a number too large for a
  // double (the limit is about 1.8e308), and two that are nested too deeply.
  for (const std::string& diff :
       {std::string("{not json"), std::string("[1]"), std::string(R"({"sleep":1e400})"),
        R"({"a":)" + test::nestedArrays(65) + "}", test::objectWithNestedArrays()}) {
    SCOPED_TRACE(diff.substr(0, 40));
    // Only a's row is spoiled. The good diff of b shows that one bad row does not affect its
    // neighbours.
    db.execute("UPDATE plan_state_in_days SET diff = ? WHERE plan_pk = ?", diff, a.uuid);
    // Declared before the sink, which refers to it, so that it is destroyed after the sink.
    std::vector<std::string> warnings;
    const model::ScopedLogSink sink([&](model::LogLevel level, std::string_view message) {
      if (level == model::LogLevel::warning) {
        warnings.emplace_back(message);
      }
    });
    const PlanStatesOfDate read = dao.getStatesOfDate(day);
    EXPECT_THAT(descriptions(read), ElementsAre("a", "b"));
    EXPECT_EQ(read.states[0].status, PlanStatus::shouldOutput);
    EXPECT_EQ(read.states[0].diff, std::nullopt);
    EXPECT_EQ(read.states[1].diff, model::JsonValue(model::Json{{"k", 1}}));
    // One warning for two rows: the readable diff of b must not cause one. The message has to name
    // the plan's uuid so that the row can be found.
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_NE(warnings[0].find(a.uuid.toString()), std::string::npos) << warnings[0];
  }
}

}  // namespace
}  // namespace qm::data
