#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "engine/daygeneration.h"
#include "model/settingsmodel.h"
#include "state/asyncvalue.h"

namespace qm::engine {

// The forced generation and the preview that the empty day list offers. Its state carries no
// data: loading while a run goes, then done or the run's error. It remembers the date of its last
// run and how many drafts that run made.
class TodayTaskGenerateNotifier {
 public:
  using State = state::AsyncValue<std::monostate>;
  using SettingsSource = std::function<model::SettingsModel()>;

  TodayTaskGenerateNotifier(DayGenerator& generator, SettingsSource settings);

  const State& state() const { return m_state; }
  // Called with every new state.
  void setListener(std::function<void(const State&)> listener) { m_listener = std::move(listener); }

  void ensureTasksGenerated(const model::DateTime& date);
  void ensurePTasksGenerated(const model::DateTime& date);

  // The count of the last run when it ran for that date (forgotten once read), else none.
  std::optional<std::int64_t> lastCountFor(const model::DateTime& date);

 private:
  using Run = std::function<model::Future<std::int64_t>(const model::DateTime&,
                                                        const model::SettingsModel&)>;
  void start(const model::DateTime& date, const Run& run, const std::string& label);
  void publish(State state);

  DayGenerator& m_generator;
  SettingsSource m_settings;
  State m_state = State::data(std::monostate{});
  std::function<void(const State&)> m_listener;
  std::optional<std::string> m_lastDate;
  std::optional<std::int64_t> m_lastCount;
  std::uint64_t m_run = 0;
};

}  // namespace qm::engine
