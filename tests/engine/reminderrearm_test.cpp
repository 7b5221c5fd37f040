#include "engine/reminderrearm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/independenttasksdao.h"
#include "data/recordreaders.h"
#include "engine/maintenanceproviders.h"
#include "engine/notificationbackend.h"
#include "engine/notificationservice.h"
#include "engine/providers.h"
#include "model/datetime.h"
#include "model/settingsmodel.h"
#include "model/task.h"
#include "services/settingsproviders.h"
#include "services/settingsrepository.h"
#include "state/providercontainer.h"
#include "tests/engine/maintenancefixture.h"

namespace qm::engine {
namespace {

using model::DateTime;
using model::Task;
using model::UuidBytes;

class SilentBackend final : public NotificationBackend {
 public:
  bool initialize() override { return true; }
  void show(std::int64_t, const std::string&, const std::string&) override {}
  void close(std::int64_t) override {}
};

// Passes every task on to the service except the ones named "broken", which fail as a task with
// a zone the zone database lacks would.
class BreakingOn final : public ReminderScheduler {
 public:
  explicit BreakingOn(ReminderScheduler& inner) : m_inner(inner) {}
  std::optional<std::int64_t> scheduleTaskReminder(const Task& task) override {
    if (task.content == "broken") {
      throw std::invalid_argument("Unknown time zone: Mars/Olympus");
    }
    return m_inner.scheduleTaskReminder(task);
  }
  void cancelReminder(std::int64_t id) override { m_inner.cancelReminder(id); }

 private:
  ReminderScheduler& m_inner;
};

// Now is 14 March 2025 12:00 UTC, 20:00 in Shanghai (the local and the default zone): what a
// previous run stored, and what this run's fresh service arms again.
class ReminderRearmTest : public test::MaintenanceFixture {
 protected:
  // A stored task at that day and clock time in Shanghai, reminder on; with the id a previous
  // run stored for it unless told otherwise.
  UuidBytes stored(std::string content, int day, int hour, void (*change)(Task&) = nullptr,
                   bool withId = true) {
    Task task = test::TaskDatabase::task(std::move(content), DateTime::local(2025, 3, day),
                                         test::TaskDatabase::at(hour));
    task.style = model::StyleModel{.reminder = true};
    if (change != nullptr) {
      change(task);
    }
    data::IndependentTasksDao tasks(db);
    const UuidBytes uuid = tasks.insertTask(task);
    if (withId) {
      tasks.setNotificationId(uuid, notificationIdFromUuid(uuid));
    }
    return uuid;
  }

  bool armed(const UuidBytes& uuid) const {
    return service->pendingAt(notificationIdFromUuid(uuid)).has_value();
  }

  // The fixture's scheduler outlives the service: borrowed, not owned.
  std::shared_ptr<model::Scheduler> scheduler{std::shared_ptr<void>(), &base.scheduler};
  std::shared_ptr<NotificationService> service = std::make_shared<NotificationService>(
      "Asia/Shanghai", scheduler, std::make_shared<SilentBackend>());
};

TEST_F(ReminderRearmTest, OnlyFutureRemindersOfLiveUndoneTopLevelTasksWithAnIdAreArmedAgain) {
  const UuidBytes due = stored("due tomorrow", 15, 9);
  const UuidBytes tonight = stored("due tonight", 14, 21);
  const UuidBytes past = stored("this morning", 14, 9);
  const UuidBytes done = stored("done", 15, 9, [](Task& t) { t.done = true; });
  const UuidBytes deleted = stored("deleted", 15, 9, [](Task& t) { t.deleted = true; });
  const UuidBytes off = stored("reminder off", 15, 9, [](Task& t) { t.style->reminder = false; });
  const UuidBytes sub =
      stored("sub-task", 15, 9, [](Task& t) { t.link.parentId = UuidBytes::random(); });
  const UuidBytes neverScheduled = stored("no id", 15, 9, nullptr, false);
  const UuidBytes undated = stored("no date", 15, 9, [](Task& t) { t.date.reset(); });

  EXPECT_EQ(rearmReminders(db, *service), 2);

  EXPECT_EQ(service->pendingAt(notificationIdFromUuid(due)),
            DateTime::utc(2025, 3, 15, 1).microsSinceEpoch());
  EXPECT_TRUE(armed(tonight));
  for (const UuidBytes& uuid : {past, done, deleted, off, sub, neverScheduled, undated}) {
    EXPECT_FALSE(armed(uuid));
  }
  EXPECT_EQ(service->pendingCount(), 2u);
}

TEST_F(ReminderRearmTest, EveryPageOfFutureTasksIsReadAndAFailingTaskKeepsNoOtherFromBeingArmed) {
  std::vector<UuidBytes> future;
  for (int i = 0; i < 45; ++i) {
    future.push_back(stored("future " + std::to_string(i), 15 + i % 10, 8 + i % 12));
  }
  stored("broken", 16, 10);
  stored("long past", 1, 10);

  BreakingOn scheduling(*service);
  EXPECT_EQ(rearmReminders(db, scheduling), 45);
  for (const UuidBytes& uuid : future) {
    EXPECT_TRUE(armed(uuid));
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings.front().find("broken"), std::string::npos);
  EXPECT_NE(warnings.front().find("Mars/Olympus"), std::string::npos);
}

// A recorder of what it was asked to arm, in order.
class Recording final : public ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const Task& task) override {
    asked.push_back(*task.uuid);
    return 1;
  }
  void cancelReminder(std::int64_t) override {}
  std::vector<UuidBytes> asked;
};

TEST_F(ReminderRearmTest, ALargeProfileArmsWhatTheWholeOrderedListOfTopLevelTasksGives) {
  // Many tasks sharing start times (ties of the order), with sub-tasks, deleted, done, silent
  // and never scheduled tasks between them, and a history long past.
  for (int i = 0; i < 600; ++i) {
    stored(
        "task " + std::to_string(i), 1 + i % 28, 8 + i % 3,
        [](Task& t) {
          const auto n = std::hash<std::string>()(t.content);
          t.done = n % 7 == 0;
          t.deleted = n % 11 == 0;
          t.style->reminder = n % 5 != 0;
          if (n % 13 == 0) {
            t.link.parentId = UuidBytes::random();
          }
        },
        i % 9 != 0);
  }
  // The search as it was written before, without pages: every top-level live task, latest start
  // first, up to the first one that is past in every zone.
  const std::int64_t oldest = model::nowMillis() - 2LL * 24 * 60 * 60 * 1000;
  std::vector<UuidBytes> expected;
  for (const data::IndependentTask& row :
       db.select(db.independentTasks(),
                 "SELECT * FROM independent_tasks WHERE parent_id IS NULL AND deleted = 0 ORDER BY "
                 "start_at_utc DESC, seq ASC, uuid ASC")) {
    const Task task = data::taskFromRow(row);
    if (task.scheduledTs < oldest) {
      break;
    }
    if (task.notificationId && !task.done && !task.deleted && task.needsReminder()) {
      expected.push_back(*task.uuid);
    }
  }
  ASSERT_GT(expected.size(), 3 * data::IndependentTasksDao::searchPageSize);

  Recording recording;
  EXPECT_EQ(rearmReminders(db, recording), static_cast<std::int64_t>(expected.size()));
  EXPECT_EQ(recording.asked, expected);
}

TEST_F(ReminderRearmTest, TheStartUpMaintenanceArmsThemWithTheRunsReminderService) {
  const UuidBytes due = stored("due tomorrow", 15, 9);
  model::SettingsModel settings;
  settings.timezone = "Asia/Shanghai";
  services::SettingsRepository(store).save(settings);
  state::ProviderContainer container(
      base.scheduler,
      {services::sharedPreferencesProvider.overrideWithValue(store),
       databaseProvider.overrideWithValue(&db),
       reminderSchedulerProvider.overrideWithValue(std::shared_ptr<ReminderScheduler>(service))});

  std::optional<bool> armedWhenTold;
  runStartupMaintenance(container, [&] { armedWhenTold = armed(due); });
  EXPECT_FALSE(armed(due)) << "the re-arming runs on a later turn";
  EXPECT_FALSE(armedWhenTold.has_value());
  base.scheduler.runPending();
  EXPECT_TRUE(armed(due));
  EXPECT_EQ(armedWhenTold, true) << "the caller is told once the reminders are armed";
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ReminderRearmTest, WithoutAReminderServiceTheCallerIsStillToldOnALaterTurn) {
  state::ProviderContainer container(base.scheduler,
                                     {services::sharedPreferencesProvider.overrideWithValue(store),
                                      databaseProvider.overrideWithValue(&db)});
  int told = 0;
  runStartupMaintenance(container, [&] { ++told; });
  EXPECT_EQ(told, 0);
  base.scheduler.runPending();
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace qm::engine
