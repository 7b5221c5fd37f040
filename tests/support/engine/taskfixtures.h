#pragma once

#include <cctype>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/potentialtasksdao.h"
#include "data/taskprogressdao.h"
#include "engine/remindersink.h"
#include "model/progressdebtmodel.h"
#include "tests/support/data/taskdatabase.h"

namespace qm::test {

// The reminder id the stored tasks of a case start with.
inline constexpr std::int64_t kStoredReminderId = 7;

// Records what the task operations ask of the reminder service; ids handed out start at 1001.
class FakeReminders final : public engine::ReminderScheduler {
 public:
  struct Scheduled {
    std::optional<model::UuidBytes> uuid;
    std::string content;
    std::optional<model::DateTime> date;
  };

  std::optional<std::int64_t> scheduleTaskReminder(const model::Task& task) override {
    if (fail) {
      throw std::runtime_error("no notification daemon");
    }
    scheduled.push_back({task.uuid, task.content, task.date});
    m_calls.push_back("schedule " + task.content);
    return 1000 + static_cast<std::int64_t>(scheduled.size());
  }
  void cancelReminder(std::int64_t notificationId) override {
    cancelled.push_back(notificationId);
    m_calls.push_back("cancel " + std::to_string(notificationId));
  }

  // Every call in order: "schedule <content>" or "cancel <id>".
  const std::vector<std::string>& calls() const { return m_calls; }
  void clear() {
    m_calls.clear();
    scheduled.clear();
    cancelled.clear();
  }

  std::vector<Scheduled> scheduled;
  std::vector<std::int64_t> cancelled;
  bool fail = false;

 private:
  std::vector<std::string> m_calls;
};

// One progress log row as the tests compare it.
struct LogEntry {
  model::UuidBytes account;
  std::string reason;
  std::int64_t durationMs = 0;
  std::int64_t times = 0;
  friend bool operator==(const LogEntry&, const LogEntry&) = default;
  friend std::ostream& operator<<(std::ostream& out, const LogEntry& value) {
    return out << "LogEntry(" << value.account.toString() << ", " << value.reason << ", "
               << value.durationMs << ", " << value.times << ")";
  }
};

// A gtest case name from a sentence: letters and digits, each word capitalised.
inline std::string caseName(std::string_view sentence) {
  std::string out;
  bool upper = true;
  for (const char c : sentence) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return out;
}

// A temporary database per test (see TaskDatabase), the recording reminder service, and small
// builders of stored tasks, potential tasks and progress accounts.
class TaskFixture : public testing::Test {
 protected:
  TaskDatabase base;
  data::AppDatabase& db = base.db;
  FakeReminders reminders;

  static model::DateTime day() { return model::DateTime::local(2025, 3, 20); }
  static model::DateTime at(int hour, int minute = 0) { return TaskDatabase::at(hour, minute); }

  static model::Task plain(std::string content, std::int64_t seq = 0) {
    return TaskDatabase::task(std::move(content), day(), std::nullopt, std::nullopt, seq);
  }
  static model::Task sub(std::string content, const model::UuidBytes& parent) {
    model::Task out = plain(std::move(content));
    out.link.parentId = parent;
    return out;
  }
  // A task whose reminder is due: reminder on, a date and a start time, no parent.
  static model::Task reminded(std::string content, std::int64_t seq = 0) {
    model::Task out = TaskDatabase::task(std::move(content), day(), at(9, 30), std::nullopt, seq);
    out.style = model::StyleModel{.reminder = true};
    return out;
  }

  model::UuidBytes add(const model::Task& task) {
    return data::IndependentTasksDao(db).insertTask(task);
  }
  model::UuidBytes addPTask(const model::UuidBytes& plan, std::string content,
                            std::optional<model::UuidBytes> parent = std::nullopt,
                            std::optional<model::DateTime> startTime = std::nullopt,
                            std::int64_t seq = 0) {
    model::PTask pTask = TaskDatabase::pTask(plan, std::move(content), day(), std::move(startTime),
                                             std::nullopt, seq);
    if (parent) {
      pTask.link = model::LinkModel{.parentId = parent};
    }
    return data::PotentialTasksDao(db).insertPotentialTasks({pTask}).front();
  }
  model::PTask pTaskOf(const model::UuidBytes& uuid) {
    return data::PotentialTasksDao(db).getPotentialTaskWithOrder(uuid).value();
  }
  std::optional<model::Task> getTask(const model::UuidBytes& uuid) {
    return data::IndependentTasksDao(db).getTaskByUuid(uuid);
  }
  // The stored task with its order key.
  model::Task stored(const model::UuidBytes& uuid) { return getTask(uuid).value(); }
  data::IndependentTask taskRow(const model::UuidBytes& uuid) { return base.taskRow(uuid); }
  std::int64_t orderRows(const model::UuidBytes& uuid) {
    return db
        .queryScalar<std::int64_t>("SELECT count(*) FROM global_orders WHERE entity_uuid = ?", uuid)
        .value_or(-1);
  }

  model::UuidBytes addAccount(std::string name) {
    return data::TaskProgressDao(db).insertSituation(model::newProgressAccountModel(
        model::ProgressDebtMode::time, std::move(name), ++m_accounts, model::SyncModel::initial()));
  }
  // Every log entry in the order written.
  std::vector<LogEntry> allLogs() {
    std::vector<LogEntry> out;
    for (const data::TaskProgressLog& row :
         db.select(db.taskProgressLogs(), "SELECT * FROM task_progress_logs ORDER BY rowid")) {
      out.push_back({row.progressId, row.reason, row.delta4duration, row.delta4times});
    }
    return out;
  }

 private:
  std::int64_t m_accounts = 0;
};

}  // namespace qm::test
