/*
 * Connects a TodayTaskGenerateNotifier to the provider's lifecycle. Each build replaces the runs
 * object and forwards its states through setState, while the public calls reach it through runs(),
 * which triggers the build when there is none yet. The runs refer to their generator by reference,
 * so the two are stored, replaced and released together.
 */
#include "engine/todaytaskgenerateasyncnotifier.h"

#include <utility>

#include "engine/providers.h"
#include "model/errors.h"
#include "services/settingsproviders.h"
#include "services/settingsrepository.h"

namespace qm::engine {

TodayTaskGenerateAsyncNotifier::~TodayTaskGenerateAsyncNotifier() {
  retire();
}

model::Future<std::monostate> TodayTaskGenerateAsyncNotifier::build(state::Ref& ref) {
  std::shared_ptr<DayGenerator> generator = ref.watch(dayGeneratorProvider);
  std::shared_ptr<services::PreferencesStore> store =
      ref.watch(services::sharedPreferencesProvider);
  if (!generator || !store) {
    throw model::StateError("Generation needs the day generator and the preferences store");
  }
  // Comes after the check, so a build that throws leaves the earlier runs in place.
  retire();
  m_scheduler = &ref.scheduler();
  m_generator = std::move(generator);
  m_runs = std::make_shared<TodayTaskGenerateNotifier>(
      *m_generator, [store] { return services::loadSettings(*store); });
  // A raw pointer, used for comparison only: a shared_ptr captured here would make the runs own
  // themselves through their listener.
  const TodayTaskGenerateNotifier* current = m_runs.get();
  m_runs->setListener([this, current](const TodayTaskGenerateNotifier::State& next) {
    if (m_runs.get() == current) {
      setState(next);
    }
  });
  return model::Future<std::monostate>::ready(ref.scheduler(), std::monostate{});
}

TodayTaskGenerateNotifier& TodayTaskGenerateAsyncNotifier::runs() {
  if (!m_runs) {
    state();  // builds, or rethrows why it cannot
  }
  if (!m_runs) {
    throw model::StateError("todayTaskGenerateProvider could not be built");
  }
  return *m_runs;
}

void TodayTaskGenerateAsyncNotifier::ensureTasksGenerated(const model::DateTime& date) {
  runs().ensureTasksGenerated(date);
}

void TodayTaskGenerateAsyncNotifier::ensurePTasksGenerated(const model::DateTime& date) {
  runs().ensurePTasksGenerated(date);
}

std::optional<std::int64_t> TodayTaskGenerateAsyncNotifier::lastCountFor(
    const model::DateTime& date) {
  return runs().lastCountFor(date);
}

void TodayTaskGenerateAsyncNotifier::retire() {
  std::shared_ptr<TodayTaskGenerateNotifier> runs = std::exchange(m_runs, nullptr);
  std::shared_ptr<DayGenerator> generator = std::exchange(m_generator, nullptr);
  if (!runs) {
    return;
  }
  // With no run going nothing can still complete, so dropping the listener, which refers to this
  // object, is enough.
  if (!runs->state().isLoading() || m_scheduler == nullptr) {
    runs->setListener({});
    return;
  }
  // The listener owns the runs until the run ends; the owner is dropped on a later turn, not
  // inside the call that publishes the end.
  model::Scheduler& scheduler = *m_scheduler;
  // Replacing the listener also cuts the link to this object, which may be gone when the run ends.
  runs->setListener([runs, generator, &scheduler](const TodayTaskGenerateNotifier::State& next) {
    if (next.isLoading()) {
      return;
    }
    // Clearing the listener breaks the cycle in which the runs hold a listener that holds the
    // runs.
    scheduler.post([runs, generator] { runs->setListener({}); });
  });
}

}  // namespace qm::engine
