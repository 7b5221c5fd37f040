#pragma once

#include <functional>
#include <memory>

#include "engine/progresslogcleanupservice.h"
#include "engine/trashcleanupservice.h"
#include "engine/yesterdaycountnotifier.h"
#include "engine/yesterdaytaskscheckservice.h"
#include "state/provider.h"
#include "state/providercontainer.h"
#include "state/ref.h"

// The providers of the start-up maintenance: the three services, each built over
// databaseProvider, sharedPreferencesProvider and settingsProvider (so tests replace the
// database and the store by overriding those), and the count of yesterday's unfinished tasks
// that the My Day page announces. All auto-dispose.
namespace qm::engine {

std::shared_ptr<ProgressLogCleanupService> buildProgressLogCleanupService(state::Ref& ref);
std::shared_ptr<TrashCleanupService> buildTrashCleanupService(state::Ref& ref);
std::shared_ptr<YesterdayTasksCheckService> buildYesterdayTasksCheckService(state::Ref& ref);

// The progress-log clean-up with the settings' logCleanupDays.
inline const state::Provider<std::shared_ptr<ProgressLogCleanupService>>
    cleanupProgressLogsProvider{"cleanupProgressLogsProvider", &buildProgressLogCleanupService,
                                state::Lifetime::autoDispose};

// The trash clean-up with the settings' trashCleanupDays.
inline const state::Provider<std::shared_ptr<TrashCleanupService>> cleanupTrashProvider{
    "cleanupTrashProvider", &buildTrashCleanupService, state::Lifetime::autoDispose};

// The yesterday check with the whole settings.
inline const state::Provider<std::shared_ptr<YesterdayTasksCheckService>>
    checkYesterdayTasksProvider{"checkYesterdayTasksProvider", &buildYesterdayTasksCheckService,
                                state::Lifetime::autoDispose};

// None at first; the start-up maintenance sets the count, the My Day page resets it.
inline const state::NotifierProvider<YesterdayCountNotifier> yesterdayUncompletedCountProvider{
    "yesterdayUncompletedCountProvider", state::Lifetime::autoDispose};

// The start-up maintenance, run once per start after the first frame. Reads the three service
// providers and posts their runs to the container's scheduler in the order progress logs,
// trash, yesterday check, and then the re-arming of the stored reminders (when
// reminderSchedulerProvider gives a scheduler), then returns: it neither waits for them nor throws.
// The trash clean-up goes over the order rows a step per turn (TrashCleanupService::runInSteps),
// so it ends after the others; the database's page cache, and the heap memory freed by then, are
// handed back to the system once it has ended.
// A service that cannot be built or whose run fails is logged and keeps neither the others nor the
// start from going on. When the yesterday check gives a count, yesterdayUncompletedCountProvider
// takes it. The container must outlive the scheduler turns that run the posted work (the
// application's lives for the whole run). afterReminders, when given, runs on the scheduler once
// the stored reminders were armed again, or could not be, or there was nothing to arm them with.
void runStartupMaintenance(state::ProviderContainer& container,
                           std::function<void()> afterReminders = {});

}  // namespace qm::engine
