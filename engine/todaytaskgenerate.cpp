/*
 * Runs one of two generator calls and reports its progress through a single listener. Both public
 * entry points share start, which publishes loading, launches the run and later publishes its
 * outcome. A run counter decides whose outcome counts, so starting again supersedes a run still
 * going without cancelling it.
 */
#include "engine/todaytaskgenerate.h"

#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/logger.h"

namespace qm::engine {

TodayTaskGenerateNotifier::TodayTaskGenerateNotifier(DayGenerator& generator,
                                                     SettingsSource settings)
    : m_generator(generator), m_settings(std::move(settings)) {}

void TodayTaskGenerateNotifier::publish(State state) {
  m_state = std::move(state);
  if (m_listener) {
    m_listener(m_state);
  }
}

void TodayTaskGenerateNotifier::start(const model::DateTime& date, const Run& run,
                                      const std::string& label) {
  publish(State::loading());
  m_lastDate = model::dateKey(date);
  m_lastCount.reset();
  // Taken before the run is launched, so even a launch that throws makes earlier runs outdated.
  const std::uint64_t thisRun = ++m_run;
  const std::int64_t started = model::nowMillis();
  // A copy, because a later start may change m_lastDate before this run's log line is written.
  const std::string key = *m_lastDate;
  model::Future<std::int64_t> future;
  // Covers reading the settings as well as launching the run; either failure ends as an error
  // state, not as an exception to the caller.
  try {
    future = run(date, m_settings());
  } catch (...) {
    publish(State::error(std::current_exception()));
    return;
  }
  future.onComplete(
      [this, thisRun, started, key, label](std::int64_t count) {
        model::logDebug(label + std::to_string(model::nowMillis() - started) + "ms for " + key);
        // If run 1 ends after run 2 has started, 1 != 2 and its count and state are dropped.
        if (thisRun != m_run) {
          return;
        }
        m_lastCount = count;
        publish(State::data(std::monostate{}));
      },
      [this, thisRun](std::exception_ptr error) {
        if (thisRun == m_run) {
          publish(State::error(error));
        }
      });
}

void TodayTaskGenerateNotifier::ensureTasksGenerated(const model::DateTime& date) {
  start(
      date,
      [this](const model::DateTime& d, const model::SettingsModel& s) {
        return m_generator.generateTasksOfDate(d, s, true);
      },
      "ensureTasksGenerated took ");
}

void TodayTaskGenerateNotifier::ensurePTasksGenerated(const model::DateTime& date) {
  start(
      date,
      [this](const model::DateTime& d, const model::SettingsModel& s) {
        return m_generator.generatePotentialTasksOfDate(d, s);
      },
      "ensurePTasksGenerated took ");
}

std::optional<std::int64_t> TodayTaskGenerateNotifier::lastCountFor(const model::DateTime& date) {
  if (!m_lastDate || *m_lastDate != model::dateKey(date)) {
    return std::nullopt;
  }
  // Empty while a run is going or after it failed, since start clears the count. Asking for
  // another date leaves it in place.
  return std::exchange(m_lastCount, std::nullopt);
}

}  // namespace qm::engine
