// The My Day list over a day of 1,000 tasks, on the offscreen platform: from choosing the day to
// its rows laid out in the list view, beside reading the same rows through the DAO alone in the
// same run (target at most 2x), and one task's change (ticked in the database) reaching the view
// and painted (the list's viewport drawn as a frame draws it; target 8 ms), beside that write
// alone and beside the change reaching the view without the paint; and the list's frame over
// tasks of 100,000 characters beside one over short texts.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ratioreporter.h"
#include "data/appdatabase.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "engine/dayselection.h"
#include "engine/httptransport.h"
#include "engine/providers.h"
#include "engine/remindersink.h"
#include "engine/taskoperations.h"
#include "model/datetime.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "model/timezones.h"
#include "pages/common/overlays.h"
#include "pages/common/scripteddialogpresenter.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "services/datelocalenamesprovider.h"
#include "services/settingsproviders.h"
#include "state/providercontainer.h"
#include "tests/pages/common/pagefixture.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/fakeclipboard.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/memorypreferences.h"
#include "tests/support/tempdir.h"

namespace {

using qm::model::DateTime;
using qm::model::UuidBytes;

constexpr int kTasksPerDay = 1000;
constexpr int kLongTasks = 12;

// Past days are listed as stored: nothing is ever sent.
class NoNetwork final : public qm::engine::HttpTransport {
 public:
  qm::model::Future<qm::engine::HttpResponse> send(const qm::engine::HttpRequest&) override {
    throw std::logic_error("A past day sends no request");
  }
};

class NoReminders final : public qm::engine::ReminderScheduler {
 public:
  std::optional<std::int64_t> scheduleTaskReminder(const qm::model::Task&) override {
    return std::nullopt;
  }
  void cancelReminder(std::int64_t) override {}
};

// Two past days of 1,000 tasks each (a past day lists what is stored, with no generation), a
// third of them done, many with a start time and a duration, so the list chains and shapes them
// as a real day.
DateTime dayOf(int which) {
  return DateTime::local(2026, 12, 1 + which);
}

struct Day {
  qm::test::TempDir folder;
  qm::test::ManualScheduler scheduler;
  qm::model::ScopedLocalZone local{"UTC"};
  std::unique_ptr<qm::data::AppDatabase> database =
      std::make_unique<qm::data::AppDatabase>(folder.file("quillmor.db"), scheduler);
  std::shared_ptr<qm::test::MemoryPreferences> store =
      std::make_shared<qm::test::MemoryPreferences>();
  std::vector<UuidBytes> firstDay;

  Day() {
    qm::data::IndependentTasksDao tasks(*database);
    for (int which = 0; which < 2; ++which) {
      std::vector<qm::model::Task> batch;
      for (int i = 0; i < kTasksPerDay; ++i) {
        qm::model::Task task;
        task.content = "Task " + std::to_string(i) + " of the day 当天的任务";
        task.date = dayOf(which);
        task.seq = (i + 1) * 1024;
        task.done = i % 3 == 0;
        if (i % 4 == 0) {
          task.startTime = DateTime::local(0, 1, 1, 6 + i % 12, i % 60);
        }
        if (i % 2 == 0) {
          qm::model::StyleModel style;
          style.timeTaken = std::chrono::minutes(5 + i % 30);
          task.style = style;
        }
        task.createdAt = DateTime::nowUtc();
        batch.push_back(task);
      }
      const std::vector<UuidBytes> stored = tasks.insertTasks(batch);
      if (which == 0) {
        firstDay = stored;
      }
    }
    // A third day of a few tasks at the longest text a task holds, more than a window shows.
    std::vector<qm::model::Task> longTasks;
    for (int i = 0; i < kLongTasks; ++i) {
      qm::model::Task task;
      while (task.content.size() < 100'000) {
        task.content += "Call the bank about the card 给银行打电话 ";
      }
      task.date = dayOf(2);
      task.seq = (i + 1) * 1024;
      task.createdAt = DateTime::nowUtc();
      longTasks.push_back(task);
    }
    tasks.insertTasks(longTasks);
  }
};

Day& sharedDay() {
  static Day& day = *new Day();
  return day;
}

// The day list of the program over the shared database, in a window of the program's size.
struct ShownList {
  Day& day = sharedDay();
  QApplication& application = qm::test::widgetApplication();
  std::shared_ptr<NoReminders> reminders = std::make_shared<NoReminders>();
  qm::state::ProviderContainer container{
      day.scheduler,
      {qm::services::sharedPreferencesProvider.overrideWithValue(
           std::shared_ptr<qm::services::PreferencesStore>(day.store)),
       qm::services::systemLocaleProvider.overrideWithValue(std::string("en-US")),
       qm::engine::httpTransportProvider.overrideWithValue(
           std::shared_ptr<qm::engine::HttpTransport>(std::make_shared<NoNetwork>())),
       qm::engine::reminderSchedulerProvider.overrideWithValue(
           std::shared_ptr<qm::engine::ReminderScheduler>(reminders)),
       qm::engine::databaseProvider.overrideWithValue(day.database.get())}};
  const qm::services::AppLocalizations& texts = qm::services::lookupAppLocalizations("en");
  qm::pages::ScriptedDialogPresenter dialogs{day.scheduler};
  qm::test::FakeClipboard clipboard;
  qm::test::RecordingSnackbars snackbars;
  QWidget window;
  qm::pages::DayTaskList* list = nullptr;

  explicit ShownList(int which = 0, int tasks = kTasksPerDay) {
    window.resize(1150, 750);
    qm::engine::chooseDay(container, dayOf(which));
    list = new qm::pages::DayTaskList(
        qm::pages::PageContext{texts, dialogs, clipboard, snackbars, day.scheduler}, container, {},
        &window);
    list->resize(window.size());
    window.show();
    list->start();
    settle([this, tasks] { return rows() == tasks + 1; });
  }

  int rows() const { return list->isLoading() ? 0 : list->model()->rowCount(); }

  template <class Done>
  void settle(const Done& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      day.scheduler.runPending();
    }
    if (!done()) {
      throw std::runtime_error(
          "The list did not settle: " + list->errorLabel()->text().toStdString() + " rows " +
          std::to_string(rows()));
    }
  }
};

void ChooseDayToLaidOut(benchmark::State& state) {
  ShownList shown;
  int which = 0;
  for (auto _ : state) {
    which = 1 - which;
    qm::engine::chooseDay(shown.container, dayOf(which));
    shown.settle([&shown, which] {
      return shown.rows() == kTasksPerDay + 1 &&
             shown.list->model()->layout().listItems.front().date() &&
             qm::model::dateKey(*shown.list->model()->layout().listItems.front().date()) ==
                 qm::model::dateKey(dayOf(which));
    });
    shown.list->view()->doItemsLayout();
    benchmark::DoNotOptimize(
        shown.list->view()->visualRect(shown.list->model()->index(kTasksPerDay - 1)));
  }
}
BENCHMARK(ChooseDayToLaidOut)->Unit(benchmark::kMillisecond)->Repetitions(5);

void ReadDayThroughDao(benchmark::State& state) {
  Day& day = sharedDay();
  int which = 0;
  for (auto _ : state) {
    which = 1 - which;
    benchmark::DoNotOptimize(
        qm::data::GlobalOrdersDao(*day.database).loadTasksOfDate(dayOf(which), std::nullopt));
  }
}
BENCHMARK(ReadDayThroughDao)->Unit(benchmark::kMillisecond)->Repetitions(5);

// A task in the middle of the day, ticked and unticked in turn, and shown: the list is scrolled
// to it, so the frame after the change draws it.
struct TickedTask {
  ShownList shown;
  qm::engine::TaskOperations operations{*shown.day.database, *shown.reminders, std::nullopt};
  UuidBytes uuid = shown.day.firstDay[kTasksPerDay / 2 + 1];
  bool done = false;

  TickedTask() {
    shown.list->view()->scrollTo(shown.list->model()->index(shown.list->model()->rowOfItem(uuid)),
                                 QAbstractItemView::PositionAtCenter);
  }

  void tick() {
    done = !done;
    operations.setTaskDone(uuid, done);
    shown.settle([this] {
      const int row = shown.list->model()->rowOfItem(uuid);
      return row >= 0 && shown.list->model()->rowAt(row).item->isDone() == done;
    });
  }
};

void OneChangeReachesTheView(benchmark::State& state) {
  TickedTask ticked;
  for (auto _ : state) {
    ticked.tick();
  }
}
BENCHMARK(OneChangeReachesTheView)->Unit(benchmark::kMillisecond)->Repetitions(5);

void OneChangeReachesTheViewPainted(benchmark::State& state) {
  TickedTask ticked;
  QWidget* viewport = ticked.shown.list->view()->viewport();
  for (auto _ : state) {
    ticked.tick();
    // The list's area drawn whole, as the frame after the change draws at most.
    const QPixmap frame = viewport->grab();
    benchmark::DoNotOptimize(frame.cacheKey());
  }
}
BENCHMARK(OneChangeReachesTheViewPainted)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The list's area drawn whole, over the day of short texts and over the day whose tasks hold
// 100,000 characters each (target: no slower than twice the short day's frame).
void FramePainted(benchmark::State& state, int which, int tasks) {
  ShownList shown(which, tasks);
  QWidget* viewport = shown.list->view()->viewport();
  for (auto _ : state) {
    const QPixmap frame = viewport->grab();
    benchmark::DoNotOptimize(frame.cacheKey());
  }
}
BENCHMARK_CAPTURE(FramePainted, ShortTexts, 0, kTasksPerDay)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(FramePainted, TextsOf100000Characters, 2, kLongTasks)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

void OneChangeWrittenAlone(benchmark::State& state) {
  Day& day = sharedDay();
  NoReminders reminders;
  qm::engine::TaskOperations operations(*day.database, reminders, std::nullopt);
  const UuidBytes uuid = day.firstDay[kTasksPerDay / 2 + 2];
  bool done = false;
  for (auto _ : state) {
    done = !done;
    operations.setTaskDone(uuid, done);
    day.scheduler.runPending();
  }
}
BENCHMARK(OneChangeWrittenAlone)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto* shown = reporter.find("ChooseDayToLaidOut");
  const auto* read = reporter.find("ReadDayThroughDao");
  if (shown && read && read->real > 0) {
    const double ratio = shown->real / read->real;
    std::printf(
        "\nchoosing a day of %d tasks to the list laid out: %.2f ms = %.2f x reading them through "
        "the DAO (%.2f ms; medians; target at most 2) %s\n",
        kTasksPerDay, shown->real, ratio, read->real, ratio <= 2 ? "ok" : "OVER");
  }
  const auto* change = reporter.find("OneChangeReachesTheView");
  const auto* painted = reporter.find("OneChangeReachesTheViewPainted");
  const auto* write = reporter.find("OneChangeWrittenAlone");
  if (change && painted && write) {
    std::printf(
        "one task's change reaching the view and painted: %.2f ms (reaching the view %.2f ms, "
        "the write alone %.2f ms; medians; target at most 8) %s\n",
        painted->real, change->real, write->real, painted->real <= 8 ? "ok" : "OVER");
  }
  benchmark::Shutdown();
  return 0;
}
