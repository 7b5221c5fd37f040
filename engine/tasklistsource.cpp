/*
 * Turns stored task rows into the list shown for a day, or for the tasks without a date, either as
 * a stream or once. A date is first classed as today, past or future in the settings' zone; the
 * class picks the queries, and for today the day generator runs before the rows are read. The rows
 * then pass through one shaping chain, so a watched and a loaded list of the same day follow the
 * same steps. Callbacks that run later capture the database by pointer and other values by copy,
 * so they do not need the source object.
 */
#include "engine/tasklistsource.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "data/globalordersdao.h"
#include "engine/daylist.h"
#include "engine/streams.h"
#include "engine/taskfilters.h"
#include "model/datefunctions.h"
#include "model/mapstream.h"
#include "model/nestsubitems.h"

namespace qm::engine {

using model::DateTime;
using model::SearchModel;
using model::TaskWrapper;

namespace {

using Items = std::vector<TaskWrapper>;

}  // namespace

std::vector<TaskWrapper> shapeDayList(const Items& rows, const SearchModel& filter) {
  // Nesting comes first because the keyword test reads a parent's text together with its
  // sub-items, and the filter drops items that have a parent unless includeChildren is set. Start
  // times are chained before filtering so that an item the filter hides still takes its place in
  // the chain.
  return renderTaskTexts(filterTaskWrappers(chainStartTimes(model::nestSubItems(rows)), filter));
}

std::vector<TaskWrapper> shapeUndatedList(const Items& rows, const SearchModel& filter) {
  return renderTaskTexts(filterTaskWrappers(model::nestSubItems(rows), filter));
}

std::vector<TaskWrapper> mergeByOrderKey(Items tasks, const Items& pTasks) {
  tasks.insert(tasks.end(), pTasks.begin(), pTasks.end());
  // With real keys 2 and 5 and potential keys 2 and 3 the result is real 2, potential 2, potential
  // 3, real 5; the tie comes out so because the sort is stable and the real items were put in
  // first.
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const TaskWrapper& a, const TaskWrapper& b) { return a.seq() < b.seq(); });
  return tasks;
}

model::Stream<Items> watchTasksAndPTasksOfDate(data::AppDatabase& database, const DateTime& date,
                                               const std::optional<std::string>& zone,
                                               bool includeDeleted) {
  data::GlobalOrdersDao orders(database);
  return combineLatest(
      orders.watchTasksOfDate(date, zone, includeDeleted),
      orders.watchPotentialTasksOfDate(date, zone, includeDeleted),
      [](const Items& tasks, const Items& pTasks) { return mergeByOrderKey(tasks, pTasks); });
}

std::vector<TaskWrapper> loadDayItems(data::AppDatabase& database,
                                      const std::optional<DateTime>& date,
                                      const std::optional<std::string>& zone, bool includeDeleted,
                                      bool allLevels) {
  data::GlobalOrdersDao orders(database);
  Items items = orders.loadTasksOfDate(date, zone, includeDeleted);
  if (date) {
    items = mergeByOrderKey(std::move(items),
                            orders.loadPotentialTasksOfDate(*date, zone, includeDeleted));
  }
  if (!allLevels) {
    std::erase_if(items, [](const TaskWrapper& item) { return item.parentId().has_value(); });
  }
  return items;
}

TaskListSource::TaskListSource(data::AppDatabase& database, model::SettingsModel settings,
                               std::shared_ptr<DayGenerator> generator, model::Scheduler& scheduler)
    : m_database(database),
      m_settings(std::move(settings)),
      m_generator(std::move(generator)),
      m_scheduler(scheduler) {
  // The member is tested, not the parameter, which has been moved from by now.
  if (!m_generator) {
    throw std::invalid_argument("TaskListSource needs a day generator");
  }
}

std::optional<std::string> TaskListSource::zone() const {
  // An empty zone name is treated like a missing one, for the clock and the queries alike.
  if (!m_settings.timezone || m_settings.timezone->empty()) {
    return std::nullopt;
  }
  return m_settings.timezone;
}

TaskListSource::DayKind TaskListSource::kindOf(const DateTime& date) const {
  // The clock is read once per call, so a stream opened before midnight keeps the kind of source
  // it was given then; a new watch is needed to class the day again.
  const DateTime now = model::nowInZone(zone());
  if (model::isSameDay(date, now)) {
    return DayKind::today;
  }
  return isBeforeDay(date, now) ? DayKind::past : DayKind::future;
}

model::Stream<Items> TaskListSource::watch(const std::optional<DateTime>& date,
                                           const std::optional<SearchModel>& filter) const {
  const SearchModel criteria = filter.value_or(SearchModel{});
  const bool includeDeleted = criteria.includeDeleted;
  data::GlobalOrdersDao orders(m_database);
  if (!date) {
    return model::mapStream(
        orders.watchTasksOfDate(std::nullopt, zone(), includeDeleted),
        [criteria](const Items& rows) { return shapeUndatedList(rows, criteria); });
  }
  model::Stream<Items> rows;
  switch (kindOf(*date)) {
    case DayKind::today:
      rows = watchToday(*date, includeDeleted);
      break;
    case DayKind::past:
      rows = orders.watchTasksOfDate(*date, zone(), includeDeleted);
      break;
    case DayKind::future:
      rows = watchTasksAndPTasksOfDate(m_database, *date, zone(), includeDeleted);
      break;
  }
  return model::mapStream(std::move(rows),
                          [criteria](const Items& items) { return shapeDayList(items, criteria); });
}

model::Stream<Items> TaskListSource::watchToday(const DateTime& date, bool includeDeleted) const {
  // Copies for the callbacks, which may run after this object is gone; capturing this would leave
  // them with dangling members.
  data::AppDatabase* database = &m_database;
  std::shared_ptr<DayGenerator> generator = m_generator;
  const model::SettingsModel settings = m_settings;
  const std::optional<std::string> dayZone = zone();
  return streamAfter<Items, std::int64_t>(
      [generator, date, settings] { return generator->generateTasksOfDate(date, settings); },
      [database, date, dayZone, includeDeleted] {
        return data::GlobalOrdersDao(*database).watchTasksOfDate(date, dayZone, includeDeleted);
      });
}

model::Future<Items> TaskListSource::load(const DateTime& date) const {
  const SearchModel defaults{};
  try {
    switch (kindOf(date)) {
      case DayKind::today: {
        data::AppDatabase* database = &m_database;
        const std::optional<std::string> dayZone = zone();
        // The rows are read only in the continuation, so they include what the generation has just
        // stored; the number it yields is not used.
        return m_generator->generateTasksOfDate(date, m_settings)
            .then([database, date, dayZone, defaults](const std::int64_t&) {
              return shapeDayList(data::GlobalOrdersDao(*database).loadTasksOfDate(date, dayZone),
                                  defaults);
            });
      }
      case DayKind::past:
        return model::Future<Items>::ready(
            m_scheduler,
            shapeDayList(data::GlobalOrdersDao(m_database).loadTasksOfDate(date, zone()),
                         defaults));
      case DayKind::future:
        break;
    }
    // All levels are loaded, since shaping needs the sub-item rows to nest them in their parents.
    return model::Future<Items>::ready(
        m_scheduler, shapeDayList(loadDayItems(m_database, date, zone()), defaults));
  } catch (...) {
    // Callers wait on the future: a failed query reaches them the same way a failed generation
    // does.
    return model::Future<Items>::failed(m_scheduler, std::current_exception());
  }
}

}  // namespace qm::engine
