#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/daygeneration.h"
#include "model/datetime.h"
#include "model/future.h"
#include "model/scheduler.h"
#include "model/searchmodel.h"
#include "model/settingsmodel.h"
#include "model/stream.h"
#include "model/taskwrapper.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// Where the items of one day's list come from, by the kind of day, and the steps that turn the
// stored rows into the shown list. Made anew whenever the day list's provider builds, with the
// settings as stored at that moment: their time zone decides which day is today and bounds
// every day query.
//
// The streams it hands out hold what they need themselves, so they may outlive this object;
// the database and the scheduler must outlive the streams.
class TaskListSource {
 public:
  // Throws std::invalid_argument for a null generator.
  TaskListSource(data::AppDatabase& database, model::SettingsModel settings,
                 std::shared_ptr<DayGenerator> generator, model::Scheduler& scheduler);

  // The list of a date, or of the tasks without a date for none, emitted again after every
  // write below it. The filter defaults to the default search model. Without a date: the
  // undated tasks, nested, filtered and rendered (no chained start times). Today: the day is
  // generated first, then its real tasks; a past day: its real tasks; a future day: its real and
  // potential tasks by order key. Dated lists are nested, chained, filtered and rendered.
  model::Stream<std::vector<model::TaskWrapper>> watch(
      const std::optional<model::DateTime>& date,
      const std::optional<model::SearchModel>& filter = std::nullopt) const;

  // Generates the date's tasks (not forced) once per subscription, then follows its real tasks
  // as stored (not yet nested). A failed generation is the stream's only event, an error.
  model::Stream<std::vector<model::TaskWrapper>> watchToday(const model::DateTime& date,
                                                            bool includeDeleted) const;

  // The list of a date once, by the same rules, with the default filter; like the shown list, at
  // most model::kListReadLimit of its tasks.
  model::Future<std::vector<model::TaskWrapper>> load(const model::DateTime& date) const;

  const model::SettingsModel& settings() const { return m_settings; }
  // The settings' time zone, none when they name none.
  std::optional<std::string> zone() const;

 private:
  enum class DayKind { today, past, future };
  DayKind kindOf(const model::DateTime& date) const;

  data::AppDatabase& m_database;
  model::SettingsModel m_settings;
  std::shared_ptr<DayGenerator> m_generator;
  model::Scheduler& m_scheduler;
};

// The nested, chained, filtered and rendered form of a dated list's rows.
std::vector<model::TaskWrapper> shapeDayList(const std::vector<model::TaskWrapper>& rows,
                                             const model::SearchModel& filter);
// The same for the list of tasks without a date: no start times are chained.
std::vector<model::TaskWrapper> shapeUndatedList(const std::vector<model::TaskWrapper>& rows,
                                                 const model::SearchModel& filter);

// Real items followed by potential ones, sorted by order key; equal keys keep real items first.
std::vector<model::TaskWrapper> mergeByOrderKey(std::vector<model::TaskWrapper> tasks,
                                                const std::vector<model::TaskWrapper>& pTasks);

// The latest real and potential items of a date, merged by order key; emits once both queries
// have answered, and again whenever either does.
model::Stream<std::vector<model::TaskWrapper>> watchTasksAndPTasksOfDate(
    data::AppDatabase& database, const model::DateTime& date,
    const std::optional<std::string>& zone, bool includeDeleted);

// The real and (with a date) potential items of a date once, merged by order key; with allLevels
// false only the items without a parent.
std::vector<model::TaskWrapper> loadDayItems(data::AppDatabase& database,
                                             const std::optional<model::DateTime>& date,
                                             const std::optional<std::string>& zone,
                                             bool includeDeleted = false, bool allLevels = true);

}  // namespace qm::engine
