#pragma once

#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "engine/httptransport.h"
#include "engine/providers.h"
#include "engine/remindersink.h"
#include "model/datetime.h"
#include "model/plan.h"
#include "model/planmodel.h"
#include "model/task.h"
#include "model/timezones.h"
#include "pages/common/overlays.h"
#include "pages/common/pagecontext.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/scripteddialogpresenter.h"
#include "services/applocalizations.h"
#include "services/datelocalenamesprovider.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"
#include "tests/pages/common/pagefixture.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/fakefilepicker.h"
#include "tests/support/manualbackgroundwork.h"
#include "tests/support/manualclock.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"
#include "tests/support/tempdir.h"

namespace qm::test::day {

// The network of a server that never answers: each request fails as the test says. The day
// pages ask the built-in service unless the settings name a server.
class UnreachableNetwork final : public engine::HttpTransport {
 public:
  explicit UnreachableNetwork(model::Scheduler& scheduler) : m_scheduler(scheduler) {}
  model::Future<engine::HttpResponse> send(const engine::HttpRequest&) override {
    ++requests;
    return model::Future<engine::HttpResponse>::failed(
        m_scheduler, std::make_exception_ptr(engine::HttpTransportError(failure, "unreachable")));
  }
  engine::HttpTransportError::Kind failure = engine::HttpTransportError::Kind::connection;
  int requests = 0;

 private:
  model::Scheduler& m_scheduler;
};

// Hands out reminder ids and remembers what it was asked.
class CountingReminders final : public engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const model::Task&) override {
    return ++scheduled;
  }
  void cancelReminder(std::int64_t) override { ++cancelled; }
  bool notificationsAvailable() const override { return available; }
  int scheduled = 0;
  int cancelled = 0;
  // False plays a desktop without a notification service.
  bool available = true;
};

// Monday 14 December 2026 at noon, local time UTC.
inline model::DateTime monday() {
  return model::DateTime::local(2026, 12, 14, 12);
}

inline model::DateTime clockTime(int hour, int minute = 0) {
  return model::DateTime::local(0, 1, 1, hour, minute);
}

// What a day page is made with: the state container over a database in a temporary folder,
// preferences in memory, the built-in service and counted reminders; scripted dialogs, a fake
// clipboard, recorded snackbars and a bottom sheet over a host widget. The clock stands on
// Monday 14 December 2026, 12:00 UTC, and local time is UTC. Posted work runs only when the test
// says so.
struct DayPageFixture {
  explicit DayPageFixture(std::string_view locale = "en")
      : texts(services::lookupAppLocalizations(locale)),
        container(scheduler, {services::sharedPreferencesProvider.overrideWithValue(
                                  std::shared_ptr<services::PreferencesStore>(store)),
                              services::systemLocaleProvider.overrideWithValue(
                                  std::string(locale == "zh" ? "zh-CN" : "en-US")),
                              engine::httpTransportProvider.overrideWithValue(
                                  std::shared_ptr<engine::HttpTransport>(network)),
                              engine::reminderSchedulerProvider.overrideWithValue(
                                  std::shared_ptr<engine::ReminderScheduler>(reminders)),
                              engine::databaseProvider.overrideWithValue(database.get()),
                              engine::backgroundWorkProvider.overrideWithValue(
                                  static_cast<model::BackgroundWork*>(&background))}) {
    host.resize(1150, 750);
  }

  pages::PageContext pageContext() {
    return pages::PageContext{texts, dialogs, clipboard, snackbars, scheduler};
  }

  // Runs the posted work, the work off the window's thread and the toolkit's events until all
  // are quiet.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      QApplication::processEvents();
      background.runAll();
      if (scheduler.runPending() == 0) {
        QApplication::processEvents();
        if (scheduler.pendingCount() == 0 || scheduler.runPending() == 0) {
          return;
        }
      }
    }
  }

  struct TaskFields {
    std::string content;
    std::optional<model::DateTime> date = monday();
    bool done = false;
    std::int64_t seq = 0;
    std::optional<model::DateTime> start{};
    std::optional<model::UuidBytes> parent{};
    bool deleted = false;
  };
  model::UuidBytes addTask(const TaskFields& fields) {
    model::Task task;
    task.content = fields.content;
    task.date = fields.date;
    task.done = fields.done;
    task.seq = fields.seq;
    task.startTime = fields.start;
    task.link.parentId = fields.parent;
    task.deleted = fields.deleted;
    task.createdAt = model::DateTime::nowUtc();
    return data::IndependentTasksDao(*database).insertTask(task);
  }
  // A plan that fires every day, at the clock time given ("08:30") or at none; one that is off
  // never fires.
  model::UuidBytes addDailyPlan(const std::string& description,
                                const std::optional<std::string>& at = std::nullopt,
                                std::int64_t seq = 1000, bool off = false) {
    nlohmann::ordered_json json = {{"desc", description},
                                   {"trigger", {{{"pattern", "DateRP"}, {"every", "day"}}}},
                                   {"tag", nlohmann::ordered_json::array()},
                                   {"off", off},
                                   {"comment", ""}};
    if (at) {
      json["at"] = *at;
    }
    model::Plan plan = model::Plan::create(model::PlanModel::fromJson(json));
    plan.seq = seq;
    return data::PlanInfosDao(*database).insertPlan(plan);
  }

  std::optional<model::Task> storedTask(const model::UuidBytes& uuid) {
    return data::IndependentTasksDao(*database).getTaskByUuid(uuid);
  }

  // First: every widget needs it.
  QApplication& application = widgetApplication();
  ScopedManualClock clock{model::DateTime::utc(2026, 12, 14, 12)};
  model::ScopedLocalZone local{"UTC"};
  ManualScheduler scheduler;
  ManualBackgroundWork background{scheduler};
  TempDir folder;
  std::shared_ptr<MemoryPreferences> store = std::make_shared<MemoryPreferences>();
  std::unique_ptr<data::AppDatabase> database =
      std::make_unique<data::AppDatabase>(folder.file("quillmor.db"), scheduler);
  std::shared_ptr<CountingReminders> reminders = std::make_shared<CountingReminders>();
  std::shared_ptr<UnreachableNetwork> network = std::make_shared<UnreachableNetwork>(scheduler);
  const services::AppLocalizations& texts;
  state::ProviderContainer container;
  pages::ScriptedDialogPresenter dialogs{scheduler};
  FakeClipboard clipboard;
  RecordingSnackbars snackbars;
  FakeFilePicker files;
  QWidget host;
  pages::BottomSheet sheet{&host};
  pages::Router router;
  int drawerOpened = 0;
  pages::RouteContext context{
      container, router, pageContext(), sheet, files, [this] { ++drawerOpened; }, true};
};

}  // namespace qm::test::day
