#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

#include "engine/daygeneration.h"
#include "engine/todaytaskgenerate.h"
#include "model/datetime.h"
#include "model/future.h"
#include "model/scheduler.h"
#include "state/asyncnotifier.h"
#include "state/ref.h"

namespace qm::engine {

// The state container's face of TodayTaskGenerateNotifier (todayTaskGenerateProvider): its build
// makes nothing, and every state the runs publish (loading, then done or the error) becomes the
// provider's state. The runs use the day generator of dayGeneratorProvider and the settings as
// stored when each run starts.
class TodayTaskGenerateAsyncNotifier : public state::AsyncNotifier<std::monostate> {
 public:
  TodayTaskGenerateAsyncNotifier() = default;
  ~TodayTaskGenerateAsyncNotifier() override;

  model::Future<std::monostate> build(state::Ref& ref) override;

  void ensureTasksGenerated(const model::DateTime& date);
  void ensurePTasksGenerated(const model::DateTime& date);
  // The count of the last run when it ran for that date (forgotten once read), else none.
  std::optional<std::int64_t> lastCountFor(const model::DateTime& date);

 private:
  TodayTaskGenerateNotifier& runs();
  // Lets go of the runs of an earlier build. A run still going keeps them (and the generator it
  // runs on) alive until it ends, so its completion never reaches a freed object.
  void retire();

  model::Scheduler* m_scheduler = nullptr;
  std::shared_ptr<DayGenerator> m_generator;
  std::shared_ptr<TodayTaskGenerateNotifier> m_runs;
};

}  // namespace qm::engine
