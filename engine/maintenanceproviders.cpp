#include "engine/maintenanceproviders.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "data/appdatabase.h"
#include "engine/providers.h"
#include "engine/reminderrearm.h"
#include "engine/remindersink.h"
#include "model/freedmemory.h"
#include "model/logger.h"
#include "services/settingsproviders.h"

namespace qm::engine {

namespace {

// A service that also keeps the preferences store it refers to alive, for as long as anyone
// holds the service (a run posted by runStartupMaintenance outlives the provider's state).
template <class Service, class... Args>
std::shared_ptr<Service> withStore(std::shared_ptr<services::PreferencesStore> store,
                                   data::AppDatabase& database, Args&&... args) {
  if (!store) {
    throw model::StateError("The preferences store is missing");
  }
  struct Holder {
    std::shared_ptr<services::PreferencesStore> store;
    Service service;
  };
  services::PreferencesStore& preferences = *store;
  auto holder = std::make_shared<Holder>(
      Holder{std::move(store), Service(database, preferences, std::forward<Args>(args)...)});
  return std::shared_ptr<Service>(holder, &holder->service);
}

data::AppDatabase& databaseOf(state::Ref& ref) {
  data::AppDatabase* database = ref.watch(databaseProvider);
  if (database == nullptr) {
    throw model::StateError("The database is missing");
  }
  return *database;
}

std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

void logFailure(const std::string& what, std::exception_ptr error) {
  try {
    model::logWarning("Start-up maintenance: " + what + " failed: " + describe(error));
  } catch (...) {
    // Logging is best effort here: nothing may escape into the start.
  }
}

// Builds the service now and posts its run; a failure of either is logged.
template <class Provider, class OnResult>
void startRun(state::ProviderContainer& container, const Provider& provider, OnResult onResult) {
  try {
    auto service = container.read(provider);
    container.scheduler().post(
        [name = provider.name(), service = std::move(service), onResult = std::move(onResult)] {
          try {
            onResult(service->run());
          } catch (...) {
            logFailure(name, std::current_exception());
          }
        });
  } catch (...) {
    logFailure(provider.name(), std::current_exception());
  }
}

}  // namespace

std::shared_ptr<ProgressLogCleanupService> buildProgressLogCleanupService(state::Ref& ref) {
  auto store = ref.watch(services::sharedPreferencesProvider);
  const model::SettingsModel settings = ref.watch(services::settingsProvider);
  return withStore<ProgressLogCleanupService>(std::move(store), databaseOf(ref),
                                              settings.logCleanupDays);
}

std::shared_ptr<TrashCleanupService> buildTrashCleanupService(state::Ref& ref) {
  auto store = ref.watch(services::sharedPreferencesProvider);
  const model::SettingsModel settings = ref.watch(services::settingsProvider);
  return withStore<TrashCleanupService>(std::move(store), databaseOf(ref),
                                        settings.trashCleanupDays);
}

std::shared_ptr<YesterdayTasksCheckService> buildYesterdayTasksCheckService(state::Ref& ref) {
  auto store = ref.watch(services::sharedPreferencesProvider);
  model::SettingsModel settings = ref.watch(services::settingsProvider);
  return withStore<YesterdayTasksCheckService>(std::move(store), databaseOf(ref),
                                               std::move(settings));
}

void runStartupMaintenance(state::ProviderContainer& container,
                           std::function<void()> afterReminders) {
  startRun(container, cleanupProgressLogsProvider, [](std::int64_t) {});
  // The trash clean-up goes over the order rows in steps, a turn each (a long history would
  // hold the window for a tenth of a second otherwise); the page cache is handed back after it.
  const auto handBackPageCache = [&container] {
    try {
      if (data::AppDatabase* database = container.read(databaseProvider)) {
        container.scheduler().post([database] {
          try {
            // sqlite3_db_release_memory on the connection. The cache's pages go back to the
            // heap, in the middle of it, where the allocator would keep them for the whole run;
            // so they, and whatever else the start-up work has freed, go back to the system.
            database->execute("PRAGMA shrink_memory");
            model::handBackFreedMemory();
          } catch (...) {
            logFailure("handing back the page cache", std::current_exception());
          }
        });
      }
    } catch (...) {
      logFailure("handing back the page cache", std::current_exception());
    }
  };
  try {
    std::shared_ptr<TrashCleanupService> trash = container.read(cleanupTrashProvider);
    model::Scheduler& scheduler = container.scheduler();
    scheduler.post([trash = std::move(trash), &scheduler, handBackPageCache] {
      TrashCleanupService::runInSteps(
          trash, scheduler, [handBackPageCache](std::int64_t) { handBackPageCache(); },
          [handBackPageCache](std::exception_ptr error) {
            logFailure(cleanupTrashProvider.name(), error);
            handBackPageCache();
          });
    });
  } catch (...) {
    logFailure(cleanupTrashProvider.name(), std::current_exception());
    handBackPageCache();
  }
  startRun(container, checkYesterdayTasksProvider,
           [&container](const std::optional<std::int64_t>& count) {
             if (count) {
               container.notifier(yesterdayUncompletedCountProvider).set(*count);
             }
           });
  // The reminders of an earlier run died with it; without a reminder service there is nothing
  // to arm.
  const auto told = [afterReminders] {
    if (afterReminders) {
      afterReminders();
    }
  };
  try {
    data::AppDatabase* database = container.read(databaseProvider);
    std::shared_ptr<ReminderScheduler> reminders = container.read(reminderSchedulerProvider);
    if (database != nullptr && reminders) {
      container.scheduler().post([database, reminders = std::move(reminders), told] {
        try {
          const std::int64_t armed = rearmReminders(*database, *reminders);
          model::logInfo("Start-up maintenance: " + std::to_string(armed) +
                         " reminders armed again");
        } catch (...) {
          logFailure("re-arming the reminders", std::current_exception());
        }
        told();
      });
      return;
    }
  } catch (...) {
    logFailure("re-arming the reminders", std::current_exception());
  }
  container.scheduler().post(told);
}

}  // namespace qm::engine
