/*
 * Puts a repeating write load on one database file: generate a day from daily plans, overwrite a
 * fixed group of tasks by a full import, then move that group on by a day. Each round works out
 * its next step from what the database holds, not from counters in memory, so a run on a file left
 * by a killed run carries on from there. The plans must be stored before the first generation, and
 * the import must come before the move, which reads a date that the import stores. Steps are
 * bracketed by lines in one event log, shared by both connections. A step with an unexpected
 * result throws, which ends the run.
 */
#include "tools/killtrials/trialwork.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "engine/bulktaskactions.h"
#include "engine/daygeneration.h"
#include "engine/httptransport.h"
#include "exchange/fullimport.h"
#include "model/assign.h"
#include "model/clock.h"
#include "model/datefunctions.h"
#include "model/jsonread.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/settingsmodel.h"
#include "model/timezones.h"
#include "services/applocalizations.h"
#include "tests/support/manualscheduler.h"
#include "tools/killtrials/eventlog.h"
#include "tools/killtrials/trialdatabase.h"
#include "tools/killtrials/trialplan.h"

namespace qm::tools {
namespace {

using model::DateTime;
using model::Json;

// Stands still until set, so code that reads the model clock sees the simulated day and not the
// machine's time.
class SettableClock final : public model::Clock {
 public:
  std::int64_t nowMicros() const override { return m_micros; }
  void set(const DateTime& at) { m_micros = at.microsSinceEpoch(); }

 private:
  std::int64_t m_micros = 0;
};

// The built-in inference service needs no network.
class NoNetwork final : public engine::HttpTransport {
 public:
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override {
    throw std::logic_error("the trial sends no request");
  }
};

// Schedules nothing and returns no id, which leaves cancelReminder nothing to undo.
class NoReminders final : public engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const model::Task&) override {
    return std::nullopt;
  }
  void cancelReminder(std::int64_t) override {}
};

class TrialWork {
 public:
  TrialWork(const std::filesystem::path& file, const std::filesystem::path& logFile)
      : m_file(file), m_log(logFile), m_database(file, m_scheduler) {
    // The same zone goes into the settings for the generator and into the process's local zone,
    // since moveGroup builds local dates and generateNextDay zoned ones. With two zones they could
    // disagree on where a day starts.
    m_settings.timezone = trial::kZone;
    m_settings.serverUrl = "builtin:";
    model::setLocalZone(model::tryFindZone(trial::kZone));
  }

  // The hooks and the kill count are set before the plans are stored, so a kill can fall within
  // the setup too. The limit is checked between rounds: a round once begun is finished, and a
  // limit of zero stores the plans and runs no round.
  void run(double limitSeconds, long long killAtRowChange) {
    m_database.watchWrites(m_log);
    TrialDatabase::killAtRowChange(killAtRowChange);
    setUpPlans();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
           limitSeconds) {
      generateNextDay();
      importGroup();
      moveGroup();
    }
  }

 private:
  // The done line is written only when the body returns. A throw or a kill leaves an op line
  // without its done, which shows the step that was cut short.
  template <class Body>
  void step(const std::string& what, Body&& body) {
    m_log.write("op " + what);
    body();
    m_log.write("done " + what);
  }

  void setUpPlans() {
    // A second insert would double the daily plans, while generateNextDay expects exactly
    // kPlanCount tasks a day.
    if (m_database.queryScalar<std::int64_t>("SELECT count(*) FROM plan_infos").value_or(0) > 0) {
      return;
    }
    std::vector<model::Plan> plans;
    for (int i = 0; i < trial::kPlanCount; ++i) {
      Json plan = Json::parse(
          R"({"trigger":[{"pattern":"DateRP","every":"day"}],"tag":["trial"],"off":false,"comment":""})");
      plan["desc"] = "Plan " + std::to_string(i) + " " + std::string(200, 'p');
      plans.push_back(model::Plan::create(model::PlanModel::fromJson(plan)));
    }
    step("setup 0", [&] { data::PlanInfosDao(m_database).insertPlans(plans); });
  }

  // The day to generate follows the newest one marked as updated, so the position outlasts the
  // process. When no day is marked there is no date to parse, and generation starts at kFirstDay.
  void generateNextDay() {
    const std::optional<std::string> newest = m_database.queryScalar<std::string>(
        "SELECT max(date) FROM events_in_day WHERE plan_is_updated = 1");
    DateTime day = trial::kFirstDay;
    if (const auto parsed = model::parsePartialDate(newest)) {
      day = parsed->plusDays(1);
    }
    // With a window of 3, the days at offsets 0, 1 and 2 are generated; offset 3 clears them and
    // becomes offset 0 again. The reset line in the log names the day past the window, not the
    // first one.
    if (day >= trial::kFirstDay.plusDays(trial::kGeneratedWindow)) {
      step("reset " + model::dateKey(day), [&] { removeGeneratedDays(); });
      day = trial::kFirstDay;
    }
    const DateTime zoned = DateTime::zoned(trial::kZone, day.year(), day.month(), day.day());
    // Noon of the generated day becomes the current time, well away from the midnights where the
    // date changes.
    m_clock.set(DateTime::zoned(trial::kZone, day.year(), day.month(), day.day(), 12));
    step("generate " + model::dateKey(day), [&] {
      const std::int64_t made =
          awaitCount(m_generator.generateTasksOfDate(zoned, m_settings, true));
      // Each plan repeats daily, so one task per plan is due.
      if (made != trial::kPlanCount) {
        throw std::runtime_error("generated " + std::to_string(made) + " tasks");
      }
    });
  }

  // One transaction, so a kill in the middle leaves either all the generated days or none of them
  // removed. The orders go first, because their subquery finds the tasks by rows that the next
  // statement deletes. The imported group stays, as its tasks are given no plan_pk.
  void removeGeneratedDays() {
    m_database.transaction([&] {
      m_database.execute(
          "DELETE FROM global_orders WHERE entity_type = 'task' AND entity_uuid IN (SELECT uuid "
          "FROM independent_tasks WHERE plan_pk IS NOT NULL)");
      m_database.execute("DELETE FROM independent_tasks WHERE plan_pk IS NOT NULL");
      m_database.execute("DELETE FROM plan_state_in_days");
      m_database.execute("DELETE FROM events_in_day");
    });
  }

  // The number of the last import is read back from the content of the group's first task: after
  // import 4 comes 5, and without that task the count starts at 1.
  void importGroup() {
    std::int64_t k = 1;
    if (const auto content = m_database.queryScalar<std::string>(
            "SELECT content FROM independent_tasks WHERE uuid = ?", trial::rowUuid('t', 0))) {
      k = trial::importNumberOf(*content) + 1;
    }
    const std::string text = importDocument(k).dump();
    step("import " + std::to_string(k), [&] { importOffThisThread(text); });
  }

  // As the import page has it done: read and stored on a thread of its own, over a connection
  // of its own to the file, announced to the other connections of the process, while this
  // thread's connection stays open.
  void importOffThisThread(const std::string& text) {
    std::string answer;
    // An exception that leaves a thread's function ends the process, so it is kept here and
    // rethrown after the join. The join also makes it sound to read answer and failure without a
    // lock.
    std::exception_ptr failure;
    std::thread worker([&] {
      try {
        test::ManualScheduler turns;
        TrialDatabase connection(m_file, turns);
        connection.storeInBackground({"An import is being stored", "正在存入导入的数据"});
        // Hooks belong to one connection, so this one needs its own for its writes to reach the
        // log.
        connection.watchWrites(m_log);
        answer =
            exchange::fullImportFromText(connection, services::lookupAppLocalizations("en"), text);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    worker.join();
    if (failure) {
      std::rethrow_exception(failure);
    }
    if (answer != "success") {
      throw std::runtime_error("the import answered: " + answer);
    }
  }

  // The uuids depend on the row's index alone, so an import overwrites the rows of the one before
  // instead of adding to them. k goes into the contents, the category's description, the account
  // and its logs, which tells the rows of two imports apart.
  Json importDocument(std::int64_t k) const {
    const std::string account = trial::rowUuid('a', 0).toJson();
    Json logs = Json::array();
    for (int i = 0; i < 20; ++i) {
      logs.push_back({{"uuid", trial::rowUuid('l', i).toJson()},
                      {"progress_id", account},
                      {"reason", "manualAdjust"},
                      {"delta4duration", 0},
                      {"delta4times", k}});
    }
    Json tasks = Json::array();
    Json orders = Json::array();
    const std::string assign = model::Assign{}.toJson().dump();
    for (int i = 0; i < trial::kGroupSize; ++i) {
      const std::int64_t seq = (i + 1) * 1000;
      tasks.push_back({{"uuid", trial::rowUuid('t', i).toJson()},
                       {"time_type", "floating"},
                       {"local_date", trial::kImportDate},
                       {"seq", seq},
                       {"content", trial::importContent(k, i)},
                       {"assign", assign},
                       {"tags_joined", "trial"},
                       {"done", false}});
      orders.push_back({{"uuid", trial::rowUuid('o', i).toJson()},
                        {"entity_type", "task"},
                        {"entity_uuid", trial::rowUuid('t', i).toJson()},
                        {"seq", seq}});
    }
    return Json{{"planCategories", Json::array({{{"uuid", trial::rowUuid('c', 0).toJson()},
                                                 {"name", "Trial category"},
                                                 {"desc", "import " + std::to_string(k)},
                                                 {"seq", 1},
                                                 {"closed", false}}})},
                {"taskProgressSituations", Json::array({{{"uuid", account},
                                                         {"name", "Trial account"},
                                                         {"desc", ""},
                                                         {"duration", 0},
                                                         {"times", k},
                                                         {"mode", "count"},
                                                         {"seq", 1}}})},
                {"taskProgressLogs", logs},
                {"independentTasks", tasks},
                {"globalOrders", orders}};
  }

  // The first task stands for the whole group. The import of the same round has put it back on
  // kImportDate, so the group does not drift further with each round.
  void moveGroup() {
    const std::optional<std::string> current = m_database.queryScalar<std::string>(
        "SELECT local_date FROM independent_tasks WHERE uuid = ?", trial::rowUuid('t', 0));
    const auto parsed = model::parsePartialDate(current);
    if (!parsed) {
      throw std::runtime_error("the group has no date");
    }
    const DateTime next =
        DateTime::local(parsed->year(), parsed->month(), parsed->day()).plusDays(1);
    step("move " + model::dateKey(next),
         [&] { m_bulk.moveTasksToDate(trial::groupUuids(), next, std::string(trial::kZone)); });
  }

  // Turns the scheduler by hand until the future settles, which it must do for the loop to end.
  // When a turn runs nothing, the scheduler's time is moved on by 1000, so that work waiting for a
  // later time falls due.
  std::int64_t awaitCount(model::Future<std::int64_t> future) {
    std::optional<std::int64_t> value;
    std::exception_ptr error;
    future.onComplete([&](const std::int64_t& v) { value = v; },
                      [&](std::exception_ptr e) { error = e; });
    while (!value && !error) {
      if (m_scheduler.runPending() == 0 && !value && !error) {
        m_scheduler.advance(1000);
      }
    }
    if (error) {
      std::rethrow_exception(error);
    }
    return *value;
  }

  // The order matters: members are built from the top down and destroyed from the bottom up. The
  // clock must outlive its scope, and the scheduler must exist before the database, which must
  // exist before the generator and the bulk actions.
  std::filesystem::path m_file;
  SettableClock m_clock;
  model::ScopedClock m_clockScope{m_clock};
  EventLog m_log;
  test::ManualScheduler m_scheduler;
  TrialDatabase m_database;
  NoNetwork m_network;
  NoReminders m_reminders;
  engine::DayGenerator m_generator{m_database, m_scheduler, m_network, nullptr};
  engine::BulkTaskActions m_bulk{m_database, m_reminders};
  model::SettingsModel m_settings;
};

}  // namespace

void runTrialWork(const std::filesystem::path& file, const std::filesystem::path& logFile,
                  double limitSeconds, long long killAtRowChange) {
  TrialWork(file, logFile).run(limitSeconds, killAtRowChange);
}

}  // namespace qm::tools
