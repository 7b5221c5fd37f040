// A day generated after the program was closed for a while asks the built-in service for every
// day since the last generated one and applies only the last day's states: a plan started or
// stopped on an earlier day of that range must come out started or stopped all the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/globalordersdao.h"
#include "data/planinfosdao.h"
#include "engine/daygeneration.h"
#include "tests/support/engine/daylistfixture.h"

namespace qm::engine {
namespace {

using model::UuidBytes;

class DayCatchUpTest : public test::DayListFixture {
 protected:
  std::vector<std::string> tasksOf(int d) {
    return contents(data::GlobalOrdersDao(db).loadTasksOfDate(day(d, 0), settings.timezone));
  }

  std::optional<bool> activeOf(const UuidBytes& plan) {
    return data::PlanInfosDao(db).getPlanByUuid(plan).value().model.active;
  }

  // Generates Monday 14 December, then, with the program closed until Thursday the 17th,
  // Thursday: one request for Tuesday to Thursday.
  void generateMondayThenThursday() {
    const std::int64_t monday = await(generator->generateTasksOfDate(day(14, 9), settings));
    ASSERT_EQ(monday, static_cast<std::int64_t>(tasksOf(14).size()));
    clock.clock().set(day(17, 9));
    await(generator->generateTasksOfDate(day(17, 9), settings));
    ASSERT_TRUE(generator->isDayGenerated(day(17)));
    EXPECT_FALSE(generator->isDayGenerated(day(15)));
  }
};

TEST_F(DayCatchUpTest, APlanStartedOnTheFirstDayOfTheCatchUpIsActiveAndFiresOnTheLast) {
  const UuidBytes started =
      addPlan("Started", R"({"pattern":"DateRP","every":["Thur"]})", R"(,"start_if":["12-15"])");
  generateMondayThenThursday();
  EXPECT_EQ(activeOf(started), true);
  EXPECT_EQ(tasksOf(17), std::vector<std::string>{"Started"});
}

TEST_F(DayCatchUpTest, APlanStoppedOnTheFirstDayOfTheCatchUpIsInactiveAndDoesNotFire) {
  const UuidBytes stopped = addPlan("Stopped", R"({"pattern":"DateRP","every":["day"]})",
                                    R"(,"active":true,"stop_if":["12-15"])");
  generateMondayThenThursday();
  EXPECT_EQ(tasksOf(14), std::vector<std::string>{"Stopped"});
  EXPECT_EQ(activeOf(stopped), false);
  EXPECT_TRUE(tasksOf(17).empty());
}

}  // namespace
}  // namespace qm::engine
