#include "exchange/importwork.h"

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/appdatabase.h"
#include "data/storeconnection.h"
#include "engine/remindersink.h"
#include "model/backgroundwork.h"
#include "model/logger.h"
#include "model/task.h"
#include "model/uuidbytes.h"
#include "services/applocalizations.h"

namespace qm::exchange {
namespace {

// What a write of the window's is told while an import is stored.
data::Database::StoreNotice importNotice() {
  return {"An import is being stored: try again once it has finished",
          "正在存入导入的数据：请在导入完成后再试"};
}

// The reminders an import asks for off the window's thread, set on it afterwards: the
// notification service belongs to the window's thread, and so does the window's connection,
// where the reminders' ids are stored.
class DeferredReminders final : public engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const model::Task& task) override {
    m_scheduled.push_back(task);
    // No id yet: the import stores none, and the window's thread stores the real one.
    return std::nullopt;
  }
  void cancelReminder(std::int64_t notificationId) override {
    m_cancelled.push_back(notificationId);
  }

  // Cancels and sets them, from the tasks as stored, without reading a row; the ids go in one
  // transaction. A reminder whose id cannot be stored is cancelled again, since nothing could
  // take it back later.
  void apply(data::AppDatabase& database, engine::ReminderScheduler& reminders) const {
    for (const std::int64_t id : m_cancelled) {
      try {
        reminders.cancelReminder(id);
      } catch (const std::exception& e) {
        model::logWarning(std::string("An overwritten task's reminder could not be cancelled: ") +
                          e.what());
      }
    }
    std::vector<std::pair<model::UuidBytes, std::int64_t>> ids;
    for (const model::Task& task : m_scheduled) {
      if (!task.uuid) {
        continue;
      }
      try {
        if (const auto id = reminders.scheduleTaskReminder(task)) {
          ids.emplace_back(*task.uuid, *id);
        }
      } catch (const std::exception& e) {
        // The import is stored; a reminder that cannot be set must not undo it.
        model::logWarning("The reminder of the imported task \"" + task.content +
                          "\" could not be scheduled: " + e.what());
      }
    }
    if (ids.empty()) {
      return;
    }
    try {
      // The id is this machine's own: the row's change stamp stays as stored.
      database.transaction([&] {
        for (const auto& [uuid, id] : ids) {
          database.execute("UPDATE independent_tasks SET notification_id = ? WHERE uuid = ?", id,
                           uuid);
        }
      });
    } catch (const std::exception& e) {
      model::logWarning(std::string("The imported tasks' reminders could not be kept: ") +
                        e.what());
      for (const auto& [uuid, id] : ids) {
        try {
          reminders.cancelReminder(id);
        } catch (const std::exception&) {
        }
      }
    }
  }

 private:
  std::vector<std::int64_t> m_cancelled;
  std::vector<model::Task> m_scheduled;
};

// What the work off the window's thread hands back.
struct Outcome {
  std::string answer;
  data::TableUpdates written;
  DeferredReminders reminders;
};

bool ranOutOfMemory(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::string outOfMemoryText(const services::AppLocalizations& texts) {
  return texts.pick("内存不足，无法导入这段文本", "There is not enough memory to import this text");
}

void runImportOffThread(const ImportWork& work, const services::AppLocalizations& texts,
                        StoreOffThread store, ImportCompletion done) {
  data::AppDatabase& database = work.database;
  database.open();
  const std::optional<std::filesystem::path>& located = database.path();
  if (!located || located->empty() || *located == ":memory:") {
    throw std::logic_error("An import off the window's thread needs a database file");
  }
  auto outcome = std::make_shared<Outcome>();
  work.background.run(
      [outcome, file = *located, store = std::move(store)] {
        data::StoreConnection connection(file, importNotice());
        try {
          outcome->answer = store(connection.database(), outcome->reminders);
        } catch (...) {
          outcome->written = connection.database().takeCommittedWrites();
          throw;
        }
        outcome->written = connection.database().takeCommittedWrites();
      },
      [outcome, &database, reminders = work.reminders, &texts,
       done = std::move(done)](std::exception_ptr failure) {
        if (!outcome->written.empty()) {
          try {
            database.notifyUpdates(outcome->written);
          } catch (const std::exception& e) {
            model::logError(std::string("The lists could not be told of an import: ") + e.what());
          }
        }
        // A failed store committed none of the tasks the reminders were asked for.
        if (reminders && !failure) {
          outcome->reminders.apply(database, *reminders);
        }
        if (failure && ranOutOfMemory(failure)) {
          done(outOfMemoryText(texts), nullptr);
        } else if (failure) {
          done(std::string(), failure);
        } else {
          done(outcome->answer, nullptr);
        }
      });
}

}  // namespace qm::exchange
