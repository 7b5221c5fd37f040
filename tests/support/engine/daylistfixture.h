#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "data/potentialtasksdao.h"
#include "engine/daygeneration.h"
#include "engine/httptransport.h"
#include "exchange/importwork.h"
#include "model/datefunctions.h"
#include "model/future.h"
#include "model/settingsmodel.h"
#include "model/stream.h"
#include "model/taskwrapper.h"
#include "state/asyncvalue.h"
#include "tests/support/manualbackgroundwork.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace qm::test {

// A network that never answers: every request fails as a refused connection, and is counted.
class RefusingNetwork final : public engine::HttpTransport {
 public:
  explicit RefusingNetwork(model::Scheduler& scheduler) : m_scheduler(scheduler) {}
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override {
    ++sent;
    return model::Future<engine::HttpResponse>::failed(
        m_scheduler, std::make_exception_ptr(engine::HttpTransportError(
                         engine::HttpTransportError::Kind::connection, "Connection refused")));
  }
  int sent = 0;

 private:
  model::Scheduler& m_scheduler;
};

// A temporary database on Monday 2026-12-14, 09:00 in Shanghai (after the day start), settings
// in that zone with the built-in inference service, and builders of stored tasks, potential tasks
// and plans of that week.
class DayListFixture : public testing::Test {
 protected:
  TempDir dir;
  ScopedManualClock clock{model::DateTime::zoned("Asia/Shanghai", 2026, 12, 14, 9)};
  model::ScopedLocalZone local{"Asia/Shanghai"};
  ManualScheduler scheduler;
  ManualBackgroundWork background{scheduler};
  data::AppDatabase db{dir.file("quillmor.db"), scheduler};
  std::shared_ptr<RefusingNetwork> network = std::make_shared<RefusingNetwork>(scheduler);
  std::shared_ptr<engine::DayGenerator> generator =
      std::make_shared<engine::DayGenerator>(db, scheduler, *network);
  model::SettingsModel settings = [] {
    model::SettingsModel s;
    s.timezone = "Asia/Shanghai";
    s.serverUrl = "builtin:";
    return s;
  }();

  // A moment of a day of December 2026 in the settings' zone.
  static model::DateTime day(int d, int hour = 10) {
    return model::DateTime::zoned("Asia/Shanghai", 2026, 12, d, hour);
  }
  static model::DateTime clockAt(int hour, int minute = 0) {
    return model::DateTime::local(0, 1, 1, hour, minute);
  }

  model::UuidBytes addTask(const std::string& content, std::optional<int> d, std::int64_t seq,
                           std::optional<model::DateTime> start = std::nullopt,
                           std::optional<model::Duration> timeTaken = std::nullopt,
                           std::optional<model::UuidBytes> parent = std::nullopt,
                           std::vector<std::string> tags = {}) {
    model::Task task;
    task.content = content;
    if (d) {
      task.date = model::DateTime::local(2026, 12, *d);
    }
    task.startTime = start;
    task.seq = seq;
    task.link.parentId = parent;
    task.tag = std::move(tags);
    if (timeTaken) {
      task.style = model::StyleModel{.timeTaken = timeTaken};
    }
    return data::IndependentTasksDao(db).insertTask(task);
  }

  // A plan with the given JSON definition; "" gives a plan without triggers (no part in
  // generation), which the potential tasks below join.
  model::UuidBytes addPlan(const std::string& desc, const std::string& trigger = "",
                           const std::string& extra = "");

  model::UuidBytes addPTask(const model::UuidBytes& plan, const std::string& content, int d,
                            std::int64_t seq, std::optional<model::DateTime> start = std::nullopt) {
    model::PTask pTask;
    pTask.planPk = plan;
    pTask.content = content;
    pTask.whichDay = model::DateTime::local(2026, 12, d);
    pTask.seq = seq;
    pTask.startTime = start;
    return data::PotentialTasksDao(db).insertPotentialTasks({pTask}).front();
  }

  // Runs the scheduler until the future completes; rethrows its error.
  template <class T>
  T await(model::Future<T> future) {
    std::optional<T> value;
    std::exception_ptr error;
    future.onComplete([&](const T& v) { value = v; }, [&](std::exception_ptr e) { error = e; });
    for (int i = 0; i < 100 && !value && !error; ++i) {
      scheduler.runPending();
    }
    if (error) {
      std::rethrow_exception(error);
    }
    EXPECT_TRUE(value) << "the future never completed";
    return value.value_or(T{});
  }

  // Everything a subscription to a stream has received so far.
  template <class T>
  struct Recorder {
    std::vector<T> values;
    std::vector<std::string> errors;
    model::Subscription subscription;
  };

  template <class T>
  std::shared_ptr<Recorder<T>> record(const model::Stream<T>& stream) {
    auto recorder = std::make_shared<Recorder<T>>();
    Recorder<T>* raw = recorder.get();
    recorder->subscription = stream.subscribe(
        [raw](const T& v) { raw->values.push_back(v); },
        [raw](std::exception_ptr e) { raw->errors.push_back(state::exceptionText(e)); });
    settle();
    return recorder;
  }

  // Runs whatever is due now, the work it posts and the work off the window's thread included.
  void settle() {
    for (int i = 0; i < 100 && (background.runAll() + scheduler.runPending()) > 0; ++i) {
    }
  }
  // Where the imports run, as the pages hand them out.
  exchange::ImportWork importWork(engine::ReminderScheduler* reminders = nullptr) {
    return {db, background, reminders};
  }

  static std::vector<std::string> contents(const std::vector<model::TaskWrapper>& items) {
    std::vector<std::string> out;
    for (const model::TaskWrapper& item : items) {
      out.push_back(item.content());
    }
    return out;
  }

 private:
  std::int64_t m_plans = 0;
};

}  // namespace qm::test
