#include "exchange/taskimport.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "data/appdatabase.h"
#include "data/errors.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "engine/listroom.h"
#include "engine/nexttaskseq.h"
#include "engine/orderkeys.h"
#include "engine/remindersink.h"
#include "engine/taskdrafts.h"
#include "engine/tasklistsource.h"
#include "exchange/importedtext.h"
#include "exchange/textbounds.h"
#include "model/backgroundwork.h"
#include "model/datefunctions.h"
#include "model/daybounds.h"
#include "model/decimaltext.h"
#include "model/jsonread.h"
#include "model/logger.h"
#include "model/task.h"
#include "model/textmatch.h"
#include "model/uuidbytes.h"
#include "services/applocalizations.h"

namespace qm::exchange {
namespace {

using model::DateTime;
using model::Json;
using model::Task;
using model::UuidBytes;

// How many bad elements of a task list the message names one by one.
constexpr std::size_t kNamedTaskErrors = 5;

// The key after k: 1024 further while that stays below 2^32, else half the way to 2^32; k
// itself when no key is left above it.
std::int64_t keyAfter(std::int64_t k) {
  if (k < engine::kOrderKeyTop - engine::kOrderKeyAppendStep) {
    return k + engine::kOrderKeyAppendStep;
  }
  if (k < engine::kOrderKeyTop) {
    return k + (engine::kOrderKeyTop - k) / 2;
  }
  return k;
}

// count keys from first by keyAfter, when each is above the one before and all stay below limit.
std::optional<std::vector<std::int64_t>> chainedKeys(std::int64_t first, std::size_t count,
                                                     std::int64_t limit) {
  std::vector<std::int64_t> keys;
  keys.reserve(count);
  std::int64_t key = first;
  for (std::size_t i = 0; i < count; ++i) {
    if (key >= limit || (i > 0 && key <= keys.back())) {
      return std::nullopt;
    }
    keys.push_back(key);
    key = keyAfter(key);
  }
  return keys;
}

// count keys spread evenly from first up to (not including) limit, when there is room.
std::optional<std::vector<std::int64_t>> spreadKeys(std::int64_t first, std::size_t count,
                                                    std::int64_t limit) {
  std::int64_t span = 0;
  if (first >= limit || __builtin_sub_overflow(limit, first, &span)) {
    return std::nullopt;
  }
  const auto step = span / static_cast<std::int64_t>(count);
  if (step < 1) {
    return std::nullopt;
  }
  std::vector<std::int64_t> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    keys.push_back(first + step * static_cast<std::int64_t>(i));
  }
  return keys;
}

// The keys of count new tasks of a day, placed where one new task would go and in the order
// given: the chain from nextTaskSeqForDate while it fits below the next item's key, else spread
// over the room there. Without room the day's order rows are renumbered once and the keys found
// again, so no key of the day is given twice.
std::vector<std::int64_t> keysForDay(data::AppDatabase& database,
                                     const std::optional<DateTime>& date,
                                     const std::optional<std::string>& zone, std::size_t count) {
  for (int attempt = 0;; ++attempt) {
    const std::int64_t first = engine::nextTaskSeqForDate(database, date, zone);
    std::optional<std::int64_t> above;
    for (const model::TaskWrapper& item :
         engine::loadDayItems(database, date, zone, false, false)) {
      if (item.seq() > first && (!above || item.seq() < *above)) {
        above = item.seq();
      }
    }
    const std::int64_t limit = above.value_or(engine::kOrderKeyTop);
    if (auto keys = chainedKeys(first, count, limit)) {
      return *keys;
    }
    if (auto keys = spreadKeys(first, count, limit)) {
      return *keys;
    }
    if (attempt > 0) {
      throw std::length_error("Too many tasks for one day");
    }
    data::GlobalOrdersDao orders(database);
    if (date) {
      orders.respaceOrdersOfDate(date, zone);
    } else {
      orders.respaceUndatedOrders();
    }
  }
}

// Tasks of one calendar day share a run of keys.
using DayKey = std::optional<std::tuple<int, int, int>>;

DayKey dayKeyOf(const std::optional<DateTime>& date) {
  if (!date) {
    return std::nullopt;
  }
  return std::tuple{date->year(), date->month(), date->day()};
}

// Gives every task its key, day by day in the order the days first appear.
void assignKeys(data::AppDatabase& database, std::vector<Task>& tasks,
                const std::optional<std::string>& zone) {
  std::vector<DayKey> days;
  std::map<DayKey, std::vector<std::size_t>> members;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const DayKey key = dayKeyOf(tasks[i].date);
    auto& list = members[key];
    if (list.empty()) {
      days.push_back(key);
    }
    list.push_back(i);
  }
  for (const DayKey& day : days) {
    const std::vector<std::size_t>& list = members[day];
    const std::vector<std::int64_t> keys =
        keysForDay(database, tasks[list.front()].date, zone, list.size());
    for (std::size_t n = 0; n < list.size(); ++n) {
      tasks[list[n]].seq = keys[n];
    }
  }
}

// For each task, the index of its parent within the batch, or none: a link to a task outside the
// batch is dropped, and so is the link that closes a cycle.
std::vector<std::optional<std::size_t>> parentsWithin(const std::vector<Task>& tasks) {
  std::map<UuidBytes, std::size_t> indexOf;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (tasks[i].uuid && !tasks[i].uuid->isZero()) {
      indexOf.emplace(*tasks[i].uuid, i);
    }
  }
  std::vector<std::optional<std::size_t>> parents(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (const auto& parent = tasks[i].link.parentId) {
      const auto found = indexOf.find(*parent);
      if (found != indexOf.end() && found->second != i) {
        parents[i] = found->second;
      }
    }
  }
  // Each task has at most one parent, so walking up from every task meets any cycle.
  enum class Seen : unsigned char { no, onPath, done };
  std::vector<Seen> seen(tasks.size(), Seen::no);
  std::vector<std::size_t> path;
  for (std::size_t start = 0; start < tasks.size(); ++start) {
    path.clear();
    std::optional<std::size_t> at = start;
    while (at && seen[*at] == Seen::no) {
      seen[*at] = Seen::onPath;
      path.push_back(*at);
      at = parents[*at];
    }
    if (at && seen[*at] == Seen::onPath) {
      parents[path.back()].reset();
    }
    for (const std::size_t member : path) {
      seen[member] = Seen::done;
    }
  }
  return parents;
}

// Stores the tasks, links the sub-tasks to their parents' new rows and gives back the stored
// tasks under their new uuids; one transaction, keys included.
std::vector<Task> storeTasks(data::AppDatabase& database, std::vector<Task> tasks,
                             const std::vector<std::optional<std::size_t>>& parents,
                             const std::optional<std::string>& zone) {
  for (Task& task : tasks) {
    task.link.parentId.reset();
    task.notificationId.reset();
  }
  return database.transaction([&] {
    assignKeys(database, tasks, zone);
    data::IndependentTasksDao dao(database);
    const std::vector<UuidBytes> uuids = dao.insertTasks(tasks);
    engine::ListRoom(database, zone).check(uuids);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      tasks[i].uuid = uuids[i];
    }
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      if (parents[i]) {
        tasks[i].link.parentId = uuids[*parents[i]];
        dao.setParent(uuids[i], tasks[i].link.parentId);
      }
    }
    return tasks;
  });
}

// After the commit: the stored tasks that want a reminder get one. A reminder that cannot be set
// does not undo the import.
void scheduleReminders(data::AppDatabase& database, engine::ReminderScheduler* reminders,
                       const std::vector<Task>& stored) {
  if (!reminders) {
    return;
  }
  data::IndependentTasksDao dao(database);
  for (const Task& task : stored) {
    if (task.done || task.deleted || !task.needsReminder()) {
      continue;
    }
    try {
      if (const auto id = reminders->scheduleTaskReminder(task)) {
        dao.setNotificationId(*task.uuid, id);
      }
    } catch (const std::exception& e) {
      model::logError("The reminder of the imported task \"" + task.content +
                      "\" could not be scheduled: " + e.what());
    }
  }
}

// Throws OverlongTextError, placed at its line, for a line too long to be a task's content.
std::vector<Task> importLines(data::AppDatabase& database, const services::AppLocalizations& texts,
                              std::string_view text, const std::optional<DateTime>& date,
                              const std::optional<std::string>& zone) {
  std::vector<Task> tasks;
  std::size_t start = 0;
  std::size_t line = 0;
  while (start <= text.size()) {
    ++line;
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view piece = model::trimAsciiSpace(text.substr(start, end - start));
    if (!piece.empty()) {
      try {
        checkTextLength("content", piece);
      } catch (OverlongTextError& e) {
        const std::string n = std::to_string(line);
        e.setPlace(texts.pick("第 " + n + " 行：", "Line " + n + ": "));
        throw;
      }
      tasks.push_back(engine::createTask(date, {.content = std::string(piece)}));
    }
    start = end + 1;
  }
  const std::vector<std::optional<std::size_t>> noParents(tasks.size());
  return storeTasks(database, std::move(tasks), noParents, zone);
}

// An object read as a task: its own date when it names one (null: no date), else the day's.
// Throws OverlongTextError for a text value too long to take in.
Task taskFromObject(const Json& object, const std::optional<DateTime>& date) {
  checkJsonTexts(object, "");
  Task task = Task::fromJson(object);
  if (!object.contains("date")) {
    task.date = date;
  }
  return task;
}

}  // namespace

std::optional<std::string> importTasksFromText(data::AppDatabase& database,
                                               const services::AppLocalizations& texts,
                                               engine::ReminderScheduler* reminders,
                                               const std::string& text,
                                               const std::optional<DateTime>& date,
                                               const std::optional<std::string>& zone) {
  // Every message of the task import is English, as its others are.
  const services::AppLocalizations& english = services::lookupAppLocalizations("en");
  if (auto problem = importTextProblem(text, english)) {
    return problem;
  }
  const std::string_view t = model::trimAsciiSpace(text);
  if (t.empty()) {
    return "Empty input";
  }
  const bool mayNest = t.front() == '[' || t.front() == '{';
  if (mayNest) {
    if (auto problem = importJsonProblem(t, english)) {
      return problem;
    }
  }
  if (const auto length = outerArrayLength(t, model::kMaxTasksPerImport);
      length && *length > model::kMaxTasksPerImport) {
    const std::string bound = model::formatGroupedCount(model::kMaxTasksPerImport);
    return texts.pick(
        "文本中的任务超过 " + bound + " 条：一次导入最多 " + bound + " 条",
        "The text holds more than " + bound + " tasks: one import takes at most " + bound);
  }
  Json parsed = Json::parse(t, nullptr, false);
  if (parsed.is_discarded() || parsed.is_string()) {
    std::vector<Task> stored;
    try {
      stored = importLines(database, texts, t, date, zone);
    } catch (const OverlongTextError& e) {
      return e.message(texts);
    } catch (const engine::ListFullError& e) {
      return texts.pick(e.chinese(), e.what());
    }
    scheduleReminders(database, reminders, stored);
    return std::nullopt;
  }
  if (auto literal = integerBeyond64Bits(t)) {
    return "Invalid format: integer beyond 64 bits: " + *literal;
  }
  if (parsed.is_object()) {
    Task task;
    try {
      task = taskFromObject(parsed, date);
    } catch (const OverlongTextError& e) {
      return e.message(texts);
    } catch (const std::exception& e) {
      return std::string("Invalid task format: ") + e.what();
    }
    std::vector<Task> stored;
    try {
      stored = storeTasks(database, {std::move(task)}, {std::nullopt}, zone);
    } catch (const data::DatabaseException&) {
      // The store failed, not the task (a full disk): shown as the failure it is.
      throw;
    } catch (const engine::ListFullError& e) {
      return texts.pick(e.chinese(), e.what());
    } catch (const std::exception& e) {
      return std::string("Invalid task format: ") + e.what();
    }
    scheduleReminders(database, reminders, stored);
    return std::nullopt;
  }
  if (parsed.is_array()) {
    std::vector<Task> tasks;
    std::string errors;
    std::size_t failures = 0;
    std::size_t n = 0;
    for (const Json& element : parsed) {
      ++n;
      std::string error;
      if (!element.is_object()) {
        error = "Not a valid object";
      } else {
        try {
          tasks.push_back(taskFromObject(element, date));
        } catch (const OverlongTextError& e) {
          error = e.message(texts);
        } catch (const std::exception& e) {
          error = e.what();
        }
      }
      if (error.empty()) {
        continue;
      }
      // The first few are named; the rest only counted, so a long list of bad elements gives
      // a message that can be read, and laid out, at once.
      if (++failures <= kNamedTaskErrors) {
        errors += (errors.empty() ? "Task " : "; Task ") + std::to_string(n) + ": " + error;
      }
    }
    if (failures > kNamedTaskErrors) {
      const std::string more = std::to_string(failures - kNamedTaskErrors);
      errors += texts.pick("；另有 " + more + " 项失败", "; and " + more + " more failed");
    }
    if (!errors.empty()) {
      return errors;
    }
    if (tasks.empty()) {
      return std::nullopt;
    }
    const auto parents = parentsWithin(tasks);
    std::vector<Task> stored;
    try {
      stored = storeTasks(database, std::move(tasks), parents, zone);
    } catch (const engine::ListFullError& e) {
      return texts.pick(e.chinese(), e.what());
    }
    scheduleReminders(database, reminders, stored);
    return std::nullopt;
  }
  return "Invalid format: expected string, map, or list";
}

ImportCallback taskImportCallback(const ImportWork& work, const services::AppLocalizations& texts,
                                  std::optional<DateTime> date, std::optional<std::string> zone) {
  return [work, &texts, date = std::move(date), zone = std::move(zone)](std::string text,
                                                                        ImportCompletion done) {
    if (text.empty()) {
      work.background.run(
          [] {}, [done = std::move(done)](std::exception_ptr) { done(std::string(), nullptr); });
      return;
    }
    runImportOffThread(
        work, texts,
        [&texts, date, zone, text = std::move(text)](data::AppDatabase& connection,
                                                     engine::ReminderScheduler& reminders) {
          // The text is read and checked before the store's transaction takes the write lock,
          // so the window's own writes give way only while the tasks are stored; the lists'
          // checks run inside that transaction.
          return importTasksFromText(connection, texts, &reminders, text, date, zone)
              .value_or("success");
        },
        std::move(done));
  };
}

}  // namespace qm::exchange
