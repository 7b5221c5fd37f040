/*
 * Checks the start-up pass that cleans old progress logs, cleans old trash and counts the tasks
 * left open yesterday. Each test builds a container over the fixture's scheduler and database;
 * runStartupMaintenance queues the runs there, and runPending lets them happen. The outcome shows
 * in the database rows, in the markers in the store and in yesterdayUncompletedCountProvider. A
 * run that succeeds writes its marker and is not due again that day, while a failed one logs a
 * warning, leaves its marker unwritten and is tried at the next start.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/maintenancemarkers.h"
#include "engine/maintenanceproviders.h"
#include "engine/providers.h"
#include "model/datetime.h"
#include "model/settingsmodel.h"
#include "services/settingsproviders.h"
#include "services/settingsrepository.h"
#include "state/providercontainer.h"
#include "tests/engine/maintenancefixture.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::SettingsModel;
using model::UuidBytes;

class StartupMaintenanceTest : public test::MaintenanceFixture {
 protected:
  StartupMaintenanceTest() {
    // 09:00 on 14 March in Shanghai: past the day start, yesterday is the 13th.
    clock().set(DateTime::zoned("Asia/Shanghai", 2025, 3, 14, 9));
  }

  // As start-up makes it: over the opened store (holding these settings) and the database.
  std::unique_ptr<state::ProviderContainer> makeContainer(const SettingsModel& settings) {
    // Saved before the container exists, so the services read these settings from the store when
    // they are first built.
    services::SettingsRepository(store).save(settings);
    return std::make_unique<state::ProviderContainer>(
        base.scheduler, std::vector<state::Override>{
                            services::sharedPreferencesProvider.overrideWithValue(store),
                            databaseProvider.overrideWithValue(&db),
                        });
  }

  static SettingsModel shanghaiSettings() {
    SettingsModel s;
    s.timezone = "Asia/Shanghai";
    return s;
  }

  // One item for each run to find: an old log entry, old trash and an open task of yesterday.
  void addWork() {
    // With the default limits of 30 and 180 days, which shanghaiSettings leaves alone, 31 and 181
    // days are each one day too old. Both items are therefore due for removal.
    logEntry(31 * dayMs);
    m_trashed = trashedTask("trashed long ago", 181 * dayMs);
    base.insertRawTask("open yesterday", "floating", "", 0, "2025-03-13");
  }
  // Valid only after addWork has run, since reading an empty optional is undefined behavior.
  UuidBytes trashed() const { return *m_trashed; }

 private:
  std::optional<UuidBytes> m_trashed;
};

TEST_F(StartupMaintenanceTest, EachServiceIsBuiltFromTheCurrentSettings) {
  SettingsModel settings = shanghaiSettings();
  settings.logCleanupDays = 7;
  settings.trashCleanupDays = 9;
  auto container = makeContainer(settings);

  EXPECT_EQ(container->read(cleanupProgressLogsProvider)->logCleanupDays(), 7);
  EXPECT_EQ(container->read(cleanupTrashProvider)->trashCleanupDays(), 9);
  EXPECT_EQ(container->read(checkYesterdayTasksProvider)->settings(), settings);

  // The container stays the same, so the reads below show that a settings change makes it rebuild
  // the services. Services kept from the first reads would still answer 7 and 9.
  container->notifier(services::settingsProvider).update([](const SettingsModel& s) {
    return s.copyWith({.logCleanupDays = 3, .trashCleanupDays = 0});
  });
  EXPECT_EQ(container->read(cleanupProgressLogsProvider)->logCleanupDays(), 3);
  EXPECT_EQ(container->read(cleanupTrashProvider)->trashCleanupDays(), 0);
}

TEST_F(StartupMaintenanceTest, StartsTheThreeRunsInOrderWithoutWaitingForThem) {
  addWork();
  auto container = makeContainer(shanghaiSettings());
  std::vector<std::optional<std::int64_t>> announced;
  // Attached before the runs start so that no announcement is missed, and held in a variable so
  // that the subscription lasts to the end of the test.
  auto listening = container->listen(
      yesterdayUncompletedCountProvider,
      [&](const std::optional<std::int64_t>& count) { announced.push_back(count); });
  std::vector<std::string> markersWritten;
  // Set after makeContainer, which saves the settings to this same store. Set earlier, it would
  // record that write among the markers.
  store->onWrite([&](std::string_view key) { markersWritten.emplace_back(key); });

  runStartupMaintenance(*container);

  EXPECT_TRUE(markersWritten.empty()) << "nothing runs before the call returns";
  EXPECT_EQ(count("task_progress_logs"), 1);
  EXPECT_TRUE(exists("independent_tasks", trashed()));

  // Runs the queued work, including turns that the work itself adds, so all three runs have
  // finished when this returns.
  base.scheduler.runPending();

  // The trash clean-up goes over the order rows on later turns: its marker comes last.
  EXPECT_EQ(markersWritten, (std::vector<std::string>{std::string(lastProgressLogCleanupKey),
                                                      std::string(lastYesterdayTasksCheckDateKey),
                                                      std::string(lastTrashCleanupKey)}));
  EXPECT_EQ(count("task_progress_logs"), 0);
  EXPECT_FALSE(exists("independent_tasks", trashed()));
  // addWork leaves one open task dated yesterday, so the count is 1 and it is announced once.
  EXPECT_EQ(announced, (std::vector<std::optional<std::int64_t>>{1}));
  EXPECT_EQ(container->read(yesterdayUncompletedCountProvider), 1);
  EXPECT_TRUE(warnings.empty());

  // The next start the same day finds nothing due: no marker is written again and nothing is
  // announced.
  markersWritten.clear();
  runStartupMaintenance(*container);
  base.scheduler.runPending();
  EXPECT_TRUE(markersWritten.empty());
  EXPECT_EQ(announced.size(), 1U);
}

TEST_F(StartupMaintenanceTest, AFailingRunKeepsNeitherTheOthersNorTheStartFromGoingOn) {
  addWork();
  // Fails the trash clean-up, the second run to be started, so the test covers a run before the
  // failure and one after it.
  failDeletesOf("independent_tasks");
  auto container = makeContainer(shanghaiSettings());
  auto listening = container->listen(yesterdayUncompletedCountProvider,
                                     [](const std::optional<std::int64_t>&) {});

  ASSERT_NO_THROW(runStartupMaintenance(*container));
  ASSERT_NO_THROW(base.scheduler.runPending());

  EXPECT_TRUE(store->contains(lastProgressLogCleanupKey));
  EXPECT_FALSE(store->contains(lastTrashCleanupKey)) << "the failed run leaves its marker";
  EXPECT_TRUE(exists("independent_tasks", trashed()));
  // The order row is still there along with its task, so the failed clean-up has not left the task
  // half removed.
  EXPECT_EQ(orderRows(trashed()), 1);
  EXPECT_EQ(container->read(yesterdayUncompletedCountProvider), 1)
      << "the run after the failed one still ran";
  ASSERT_EQ(warnings.size(), 1U);
  // The warning names the provider, which is how the log tells which of the three runs failed.
  EXPECT_NE(warnings[0].find("cleanupTrashProvider"), std::string::npos) << warnings[0];

  // The next start tries the trash again, and only the trash is due.
  healDeletesOf("independent_tasks");
  runStartupMaintenance(*container);
  base.scheduler.runPending();
  EXPECT_FALSE(exists("independent_tasks", trashed()));
  EXPECT_TRUE(store->contains(lastTrashCleanupKey));
}

TEST_F(StartupMaintenanceTest, ServicesThatCannotBeBuiltAreLoggedAndNothingThrows) {
  // No preferences store was given: every service fails to build.
  state::ProviderContainer container(base.scheduler, {databaseProvider.overrideWithValue(&db)});

  ASSERT_NO_THROW(runStartupMaintenance(container));
  ASSERT_NO_THROW(base.scheduler.runPending());

  // One warning for each service: the two clean-ups and yesterday's check. The first failure does
  // not keep the others from being tried.
  EXPECT_EQ(warnings.size(), 3U);
}

TEST_F(StartupMaintenanceTest, ACheckThatIsNotDueLeavesTheCountAtNone) {
  // The same date as in the other tests, but 05:00 is before the day start, so the check is not
  // due yet even though addWork gives it a task to find.
  clock().set(DateTime::zoned("Asia/Shanghai", 2025, 3, 14, 5));
  addWork();
  auto container = makeContainer(shanghaiSettings());
  int heard = 0;
  auto listening = container->listen(yesterdayUncompletedCountProvider,
                                     [&](const std::optional<std::int64_t>&) { ++heard; });

  runStartupMaintenance(*container);
  base.scheduler.runPending();

  // The listener is not called at all, not even with an empty count. The marker stays absent too,
  // so a start later the same day can still make the check.
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(container->read(yesterdayUncompletedCountProvider), std::nullopt);
  EXPECT_FALSE(store->contains(lastYesterdayTasksCheckDateKey));
}

}  // namespace
}  // namespace qm::engine
