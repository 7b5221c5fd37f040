// The longest gap between two turns of the UI thread's event loop while a case runs, beside the
// target of 1 s (the window draws and answers only between turns), on the offscreen platform.
// The cases of the single-instance socket: other programs of the user hold 20 connections to the
// running program that stay silent, send the request a byte at a time or send junk, and a later
// start hands over meanwhile; beside that hand-over alone in the same run. The others run on a
// thread of their own, as they would in processes of their own.
// The cases of big texts and days: a paste under the 64 MiB cap into an import page (one line of
// 32 MB into Import Tasks, 64 MiB of 100-character lines into Import Tasks, a plan of 40 MB into
// Import Plan), each from Ctrl+V to the import's answer after Ctrl+Return; and My Day choosing a
// day stored with 670,000 tasks, until it is listed.
// The cases of the imports at their caps, each into an empty profile until it is stored: 10,000
// tasks in 64 MiB of JSON pasted into Import Tasks; a full category of the largest plans (100
// plans at the definition's bound, about 100 MiB) pasted into Import Plan; a whole-data export
// just under the whole-data paste's cap pasted; whole-data exports of 150,000 rows and of 200 MB
// picked with From File, with the memory the import added at its peak. The exports are written
// once through the program's export and kept in $TMPDIR/quillmor-bench/.
// The cases of plans at their bounds: Import Multiple confirming 1,000 descriptions that fill a
// plan's definition, the plans page after Import Plan stored a category of a hundred plans of
// 1 MiB, and the plan editor opening the largest plans there may be and one a whole-data import
// left with 89,190 descriptions; each until the page is drawn.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main/singleinstance.h"
#include "app/qt/qtbackgroundwork.h"
#include "bench/loopgap.h"
#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/planinfosdao.h"
#include "engine/dayselection.h"
#include "exchange/fullexport.h"
#include "exchange/fullimport.h"
#include "exchange/importcaps.h"
#include "exchange/planimport.h"
#include "exchange/taskimport.h"
#include "model/datetime.h"
#include "model/daybounds.h"
#include "model/planbounds.h"
#include "model/planmodel.h"
#include "model/task.h"
#include "pages/common/importdialog.h"
#include "pages/common/routepaths.h"
#include "pages/day/mydaypage.h"
#include "pages/plans/categoryplansview.h"
#include "pages/plans/descriptionlisteditor.h"
#include "pages/plans/planeditpage.h"
#include "pages/plans/planlistmodel.h"
#include "pages/plans/planspage.h"
#include "pages/plans/plantree.h"
#include "pages/tasks/daylistmodel.h"
#include "pages/tasks/daytasklist.h"
#include "tests/pages/common/dayfixture.h"
#include "tests/pages/common/widgetapplication.h"
#include "tests/support/fakefilepicker.h"
#include "tests/support/largeplans.h"
#include "tests/support/localpeer.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace {

using namespace std::chrono_literals;
using qm::app::SingleInstance;
using Peers = std::vector<std::unique_ptr<qm::test::LocalPeer>>;

constexpr int kCrowd = 20;
// As the program's own later start waits.
constexpr auto kPatience = 10s;
// Long enough for the event loop to turn in between (it spins on the zero timer meanwhile).
constexpr auto kBetweenPieces = 1ms;

void openPeers(Peers& peers, const std::string& path, int count) {
  for (int i = 0; i < count; ++i) {
    auto peer = std::make_unique<qm::test::LocalPeer>(path);
    // The running program takes them as its event loop turns.
    while (!peer->tryConnect()) {
      std::this_thread::sleep_for(kBetweenPieces);
    }
    peers.push_back(std::move(peer));
  }
}

void sendPieces(Peers& peers, const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    for (auto& peer : peers) {
      peer->send(piece);
    }
    std::this_thread::sleep_for(kBetweenPieces);
  }
}

// What the other programs do before the later start claims and after it; the second gives the
// number of requests of theirs the running program answered.
struct Crowd {
  std::function<void(Peers&, const std::string&)> before;
  std::function<int(Peers&)> after;
};

const Crowd kNobody{[](Peers&, const std::string&) {}, [](Peers&) { return 0; }};

const Crowd kIdle{[](Peers& peers, const std::string& path) { openPeers(peers, path, kCrowd); },
                  [](Peers&) { return 0; }};

const Crowd kSlow{[](Peers& peers, const std::string& path) {
                    openPeers(peers, path, kCrowd);
                    sendPieces(peers, {"s", "h", "o"});
                  },
                  [](Peers& peers) {
                    sendPieces(peers, {"w", "\n"});
                    // Each is answered or, if it made room for a newer one, closed.
                    int answered = 0;
                    for (auto& peer : peers) {
                      const auto until = std::chrono::steady_clock::now() + 5s;
                      peer->poll();
                      while (!peer->closed() && std::chrono::steady_clock::now() < until) {
                        std::this_thread::sleep_for(kBetweenPieces);
                        peer->poll();
                      }
                      answered += peer->received() == "ok\n" ? 1 : 0;
                    }
                    return answered;
                  }};

const Crowd kGarbage{[](Peers& peers, const std::string& path) {
                       openPeers(peers, path, kCrowd);
                       for (int i = 0; i < kCrowd; ++i) {
                         peers[static_cast<std::size_t>(i)]->send(
                             i % 2 == 0 ? std::string(200, 'x') : std::string("open\n"));
                       }
                     },
                     [](Peers&) { return 0; }};

void handOverAmong(benchmark::State& state, const Crowd& crowd) {
  qm::bench::LoopGapCounters counters;
  for (auto _ : state) {
    const qm::test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    SingleInstance running(folder);
    if (running.claim(1s) != SingleInstance::Claim::first) {
      state.SkipWithError("the first claim did not get the lock");
      return;
    }
    int shown = 0;
    running.serve([&] { ++shown; });
    const std::string path = running.socketPath().toStdString();
    // Touched by the others' thread only, until it is joined.
    Peers peers;
    std::optional<SingleInstance::Claim> claim;
    int answered = 0;
    std::atomic<bool> over = false;
    std::thread others;
    const qm::bench::LoopGap gap = qm::bench::measureLoopGap(
        [&] {
          others = std::thread([&] {
            crowd.before(peers, path);
            SingleInstance later(QString::fromStdString(dir.path().string()));
            claim = later.claim(kPatience);
            answered = crowd.after(peers);
            over = true;
          });
        },
        [&] { return over.load(); }, 30s);
    others.join();
    state.SetIterationTime(std::chrono::duration<double>(gap.elapsed).count());
    if (!gap.ended) {
      state.SkipWithError("the case did not end in 30 s");
      return;
    }
    if (claim != SingleInstance::Claim::handedOver) {
      state.SkipWithError("the later start did not hand over");
      return;
    }
    if (shown != 1 + answered) {
      state.SkipWithError("the window was not shown once per request");
      return;
    }
    counters.add(gap);
  }
  counters.report(state);
}

void HandOverAlone(benchmark::State& state) {
  handOverAmong(state, kNobody);
}
void IdleConnectionsThenHandOver(benchmark::State& state) {
  handOverAmong(state, kIdle);
}
void SlowConnectionsThenHandOver(benchmark::State& state) {
  handOverAmong(state, kSlow);
}
void GarbageConnectionsThenHandOver(benchmark::State& state) {
  handOverAmong(state, kGarbage);
}

// ---- Big texts and days ----------------------------------------------------------------------

void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &release);
}

std::string manyLines(std::size_t bytes) {
  const std::string line = std::string(99, 'l') + "\n";
  std::string text;
  text.reserve(bytes);
  while (text.size() + line.size() <= bytes) {
    text += line;
  }
  return text;
}

std::string bigPlan(std::size_t bytes) {
  return R"({"desc": ")" + std::string(bytes, 'd') +
         R"(", "trigger": [{"pattern": "DateRP", "every": "day"}], "tag": []})";
}

enum class ImportKind { tasks, plan };

// The import page of My Day or of the plans page over the program's import, shown; the text on
// the clipboard, pasted with Ctrl+V and imported with Ctrl+Return, until the import answers.
void pasteAndImport(benchmark::State& state, ImportKind kind, const std::string& text) {
  qm::bench::LoopGapCounters counters;
  const QString pasted = QString::fromStdString(text);
  for (auto _ : state) {
    qm::test::day::DayPageFixture f;
    qm::app::QtBackgroundWork background;
    const qm::exchange::ImportWork work{*f.database, background, nullptr};
    qm::exchange::ImportCallback import =
        kind == ImportKind::tasks
            ? qm::exchange::taskImportCallback(work, f.texts, qm::test::day::monday(), std::nullopt)
            : qm::exchange::planImportCallback(work, std::nullopt, f.texts);
    std::optional<std::string> closed;
    auto* page = new qm::pages::ImportDialog(
        f.pageContext(), nullptr,
        qm::pages::ImportDialogInput{
            .title = "Import",
            .hint = "",
            .confirmLabel = "Import",
            .initialText = "",
            .onImport = import,
            .onClose =
                [&closed](std::optional<std::string> result) { closed = result.value_or("left"); }},
        &f.host);
    page->resize(f.host.size());
    f.host.show();
    page->show();
    QApplication::processEvents();
    QGuiApplication::clipboard()->setText(pasted);
    bool asked = false;
    const qm::bench::LoopGap gap = qm::bench::measureLoopGap(
        [&] {
          pressKey(page->field(), Qt::Key_V, Qt::ControlModifier);
          pressKey(page->field(), Qt::Key_Return, Qt::ControlModifier);
          asked = page->isBusy();
        },
        [&] {
          f.scheduler.runPending();
          return asked && !page->isBusy();
        },
        60s);
    state.SetIterationTime(std::chrono::duration<double>(gap.elapsed).count());
    if (!gap.ended) {
      state.SkipWithError("the import did not answer");
      return;
    }
    if (closed || !page->errorText()) {
      state.SkipWithError("the import was not refused");
      return;
    }
    counters.add(gap);
    QGuiApplication::clipboard()->clear();
  }
  counters.report(state);
}

void PasteALineOf32MbIntoImportTasks(benchmark::State& state) {
  pasteAndImport(state, ImportKind::tasks, std::string(32'000'000, 'x'));
}
void Paste64MibOfLinesIntoImportTasks(benchmark::State& state) {
  pasteAndImport(state, ImportKind::tasks, manyLines(std::size_t{64} * 1024 * 1024 - 1024));
}
void PasteAPlanOf40MbIntoImportPlan(benchmark::State& state) {
  pasteAndImport(state, ImportKind::plan, bigPlan(40'000'000));
}

// ---- Imports at their caps ------------------------------------------------------------------

// The page of an import over the program's callbacks, shown, and what it answered.
struct ShownImport {
  qm::test::day::DayPageFixture f;
  qm::app::QtBackgroundWork background;
  qm::test::FakeFilePicker files;
  std::optional<std::string> closed;
  qm::pages::ImportDialog* page = nullptr;

  // Builds the page once the callbacks are made over `work()`.
  template <class MakeInput>
  void show(MakeInput&& makeInput) {
    qm::pages::ImportDialogInput input = makeInput(work());
    input.onClose = [this](std::optional<std::string> result) { closed = result.value_or("left"); };
    page = new qm::pages::ImportDialog(f.pageContext(), &files, std::move(input), &f.host);
    page->resize(f.host.size());
    f.host.show();
    page->show();
    QApplication::processEvents();
  }
  qm::exchange::ImportWork work() { return {*f.database, background, nullptr}; }

  // From `start` to the page's answer; false (the case skipped) when it did not answer with
  // "success".
  bool measure(benchmark::State& state, qm::bench::LoopGapCounters& counters,
               const std::function<void()>& start) {
    bool asked = false;
    const qm::bench::LoopGap gap = qm::bench::measureLoopGap(
        [&] {
          start();
          asked = page->isBusy();
        },
        [&] {
          f.scheduler.runPending();
          return asked && !page->isBusy();
        },
        120s);
    state.SetIterationTime(std::chrono::duration<double>(gap.elapsed).count());
    if (!gap.ended) {
      state.SkipWithError("the import did not answer");
      return false;
    }
    if (closed != "success") {
      state.SkipWithError(("the import was refused: " + page->errorText().value_or("?")).c_str());
      return false;
    }
    counters.add(gap);
    return true;
  }
};

qm::pages::ImportDialogInput importInput(qm::exchange::ImportCallback import) {
  return qm::pages::ImportDialogInput{.title = "Import",
                                      .hint = "",
                                      .confirmLabel = "Import",
                                      .initialText = "",
                                      .onImport = std::move(import),
                                      .onClose = {}};
}

// The most a task import takes, as JSON: 10,000 tasks, 2,000 on each of five days (the day's
// bound), their contents as long as makes the list just under the 64 MiB cap.
std::string tasksAtTheCap() {
  constexpr std::size_t kDays = qm::model::kMaxTasksPerImport / qm::model::kMaxTasksPerDay;
  const auto taskOf = [](std::size_t i, std::size_t contentBytes) {
    qm::model::Task task;
    task.content = "Task " + std::to_string(i) + " ";
    task.content += std::string(contentBytes - task.content.size(), 'c');
    task.date = qm::model::DateTime::local(2026, 12, 15 + static_cast<int>(i % kDays));
    return task.toJson().dump();
  };
  const std::size_t overhead = taskOf(0, 100).size() - 100 + 8;
  const std::size_t contentBytes =
      qm::exchange::kMaxTaskImportTextBytes / qm::model::kMaxTasksPerImport - overhead;
  std::string text = "[";
  for (std::size_t i = 0; i < qm::model::kMaxTasksPerImport; ++i) {
    text += (i == 0 ? "" : ",") + taskOf(i, contentBytes);
  }
  return text + "]";
}

// A full category at its largest, as its export writes it: 100 plans, each of 1,000
// descriptions filled to just under the definition's bound.
std::string fullCategoryOfLargestPlans() {
  const auto planOf = [](std::size_t i, std::size_t descriptionBytes) {
    qm::model::Json list = qm::model::Json::array();
    for (std::size_t d = 0; d < qm::model::kMaxPlanDescriptions; ++d) {
      std::string text = "Plan " + std::to_string(i) + " step " + std::to_string(d) + " ";
      list.push_back(text + std::string(descriptionBytes - text.size(), 's'));
    }
    qm::model::PlanModel model = qm::model::PlanModel::create(std::move(list));
    model.trigger = {qm::model::TriggerModel::dateRP(std::vector<std::string>{"day"})};
    return model.toJsonString();
  };
  const std::size_t overhead = planOf(0, 100).size() - 100 * qm::model::kMaxPlanDescriptions;
  const std::size_t descriptionBytes =
      (qm::model::kMaxPlanDefinitionBytes - overhead - 64) / qm::model::kMaxPlanDescriptions;
  std::string text = "[";
  for (std::size_t i = 0; i < qm::model::kMaxPlans; ++i) {
    text += (i == 0 ? "" : ",") + planOf(i, descriptionBytes);
  }
  return text + "]";
}

// The text pasted with Ctrl+V and imported with Ctrl+Return, until the import has stored it.
void pasteAndStore(
    benchmark::State& state, const std::string& text,
    const std::function<qm::pages::ImportDialogInput(qm::exchange::ImportWork)>& makeInput) {
  qm::bench::LoopGapCounters counters;
  const QString pasted = QString::fromStdString(text);
  state.counters["text_mb"] = static_cast<double>(text.size()) / 1e6;
  for (auto _ : state) {
    ShownImport shown;
    shown.show(makeInput);
    QGuiApplication::clipboard()->setText(pasted);
    const bool stored = shown.measure(state, counters, [&] {
      pressKey(shown.page->field(), Qt::Key_V, Qt::ControlModifier);
      pressKey(shown.page->field(), Qt::Key_Return, Qt::ControlModifier);
    });
    QGuiApplication::clipboard()->clear();
    if (!stored) {
      return;
    }
  }
  counters.report(state);
}

void Paste64MibOfTasksIntoImportTasks(benchmark::State& state) {
  static const std::string text = tasksAtTheCap();
  pasteAndStore(state, text, [](qm::exchange::ImportWork work) {
    qm::pages::ImportDialogInput input = importInput(qm::exchange::taskImportCallback(
        work, qm::services::lookupAppLocalizations("en"), qm::test::day::monday(), std::nullopt));
    input.maxTextBytes = qm::exchange::kMaxTaskImportTextBytes;
    return input;
  });
}

void PasteAFullCategoryIntoImportPlan(benchmark::State& state) {
  static const std::string text = fullCategoryOfLargestPlans();
  pasteAndStore(state, text, [](qm::exchange::ImportWork work) {
    qm::pages::ImportDialogInput input = importInput(qm::exchange::planImportCallback(
        work, std::nullopt, qm::services::lookupAppLocalizations("en")));
    input.maxTextBytes = qm::exchange::kMaxPlanImportTextBytes;
    return input;
  });
}

// A profile of `tasks` tasks, 2,000 a day (the day's bound) with their order rows, written
// through the program's whole-data export, once: kept in $TMPDIR/quillmor-bench/.
std::filesystem::path exportOfTasks(std::size_t tasks) {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder =
      std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "quillmor-bench";
  const std::filesystem::path file = folder / ("export-" + std::to_string(tasks) + "-tasks.json");
  if (std::filesystem::exists(file)) {
    return file;
  }
  std::filesystem::create_directories(folder);
  qm::test::TempDir scratch;
  qm::test::ManualScheduler turns;
  qm::data::AppDatabase source(scratch.file("profile.db"), turns);
  qm::data::IndependentTasksDao dao(source);
  std::vector<qm::model::Task> batch;
  for (std::size_t i = 0; i < tasks; ++i) {
    qm::model::Task task;
    task.content = "Task " + std::to_string(i) + " of a long profile " + std::string(40, 't');
    task.date = qm::model::DateTime::local(2020, 1, 1)
                    .plusDays(static_cast<int>(i / qm::model::kMaxTasksPerDay));
    task.seq = static_cast<std::int64_t>(i % qm::model::kMaxTasksPerDay + 1) * 1024;
    task.tag = {"work", "long"};
    task.done = i % 3 == 0;
    task.createdAt = qm::model::DateTime::nowUtc();
    batch.push_back(std::move(task));
    if (batch.size() == qm::model::kMaxTasksPerDay) {
      dao.insertTasks(batch);
      batch.clear();
    }
  }
  dao.insertTasks(batch);
  const std::filesystem::path written = file.string() + ".part";
  std::ofstream(written, std::ios::binary)
      << qm::exchange::exportText(qm::exchange::exportAllData(source));
  std::filesystem::rename(written, file);
  return file;
}

// The most this process has held resident since the mark, in MB.
void markPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMemoryMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return -1;
}

// The whole-data import page of an empty profile, the export picked with From File, until it
// is stored.
void importExportFromFile(benchmark::State& state, std::size_t tasks) {
  const std::filesystem::path file = exportOfTasks(tasks);
  state.counters["text_mb"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  qm::bench::LoopGapCounters counters;
  double peak = 0;
  for (auto _ : state) {
    ShownImport shown;
    const qm::services::AppLocalizations& texts = qm::services::lookupAppLocalizations("en");
    shown.show([&](qm::exchange::ImportWork work) {
      qm::pages::ImportDialogInput input =
          importInput(qm::exchange::fullImportCallback(work, texts));
      input.allowFile = true;
      input.onImportFile = qm::exchange::fullImportFileCallback(work, texts);
      input.maxTextBytes = std::nullopt;
      return input;
    });
    auto* fromFile = shown.page->findChild<QPushButton*>(QStringLiteral("importFileButton"));
    shown.files.queue(file);
    markPeakMemory();
    const double before = peakMemoryMb();
    if (!shown.measure(state, counters, [&] { fromFile->click(); })) {
      return;
    }
    peak = std::max(peak, peakMemoryMb() - before);
  }
  counters.report(state);
  state.counters["peak_rss_added_mb"] = peak;
}

// The largest export a paste into the whole-data import takes: 92,000 tasks, some 104 MB, just
// under the paste's cap.
void PasteAnExportAtTheCapIntoImport(benchmark::State& state) {
  std::ifstream in(exportOfTasks(92'000), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pasteAndStore(state, text, [](qm::exchange::ImportWork work) {
    const qm::services::AppLocalizations& texts = qm::services::lookupAppLocalizations("en");
    qm::pages::ImportDialogInput input = importInput(qm::exchange::fullImportCallback(work, texts));
    input.maxTextBytes = qm::exchange::kMaxFullImportPasteBytes;
    return input;
  });
}

void ImportAnExportOf150000RowsFromFile(benchmark::State& state) {
  importExportFromFile(state, 75'000);
}
void ImportA200MbExportFromFile(benchmark::State& state) {
  importExportFromFile(state, 175'000);
}

constexpr std::size_t kCrowdedDay = 670'000;

// My Day over a database whose past day holds 670,000 tasks (written once, shared by the runs).
struct CrowdedDay {
  qm::test::day::DayPageFixture f;
  const qm::model::DateTime day = qm::model::DateTime::local(2026, 12, 1);

  CrowdedDay() {
    qm::data::IndependentTasksDao tasks(*f.database);
    std::vector<qm::model::Task> batch;
    for (std::size_t i = 0; i < kCrowdedDay; ++i) {
      qm::model::Task task;
      task.content = "Task " + std::to_string(i) + std::string(90, 't');
      task.date = day;
      task.seq = static_cast<std::int64_t>(i + 1) * 1024;
      task.createdAt = qm::model::DateTime::nowUtc();
      batch.push_back(std::move(task));
      if (batch.size() == 10'000) {
        tasks.insertTasks(batch);
        batch.clear();
      }
    }
    tasks.insertTasks(batch);
  }
};

void ChooseADayOf670000Tasks(benchmark::State& state) {
  static CrowdedDay& crowded = *new CrowdedDay();
  qm::test::day::DayPageFixture& f = crowded.f;
  qm::bench::LoopGapCounters counters;
  for (auto _ : state) {
    auto* page = new qm::pages::MyDayPage(f.context, {}, &f.host);
    page->resize(f.host.size());
    f.host.show();
    page->show();
    page->list()->start();
    f.settle();
    const qm::bench::LoopGap gap = qm::bench::measureLoopGap(
        [&] { qm::engine::chooseDay(f.container, crowded.day); },
        [&] {
          f.scheduler.runPending();
          return !page->list()->isLoading() && page->list()->model()->rowCount() > 1 &&
                 page->overflowNotice()->isVisible();
        },
        60s);
    state.SetIterationTime(std::chrono::duration<double>(gap.elapsed).count());
    delete page;
    qm::engine::chooseDay(f.container, qm::test::day::monday());
    f.settle();
    if (!gap.ended) {
      state.SkipWithError("the day was not listed");
      return;
    }
    counters.add(gap);
  }
  counters.report(state);
}

// ---- Plans at their bounds -------------------------------------------------------------------

// 1,000 descriptions filling a plan's definition to the byte: the most Import Multiple takes.
qm::model::PlanModel descriptionsAtTheBounds() {
  return qm::test::planOfManyDescriptions(qm::model::kMaxPlanDescriptions,
                                          qm::model::kMaxPlanDefinitionBytes);
}

// What a whole-data import may leave: 89,190 descriptions, 8.4 MB.
qm::model::PlanModel descriptionsOfAnOldImport() {
  return qm::test::planOfManyDescriptions(89'190, 8'400'000);
}

// The export of a category of as many plans as there may be, each as large as a plan may be,
// half by many descriptions, half by long Chinese texts.
const std::string& fullCategoryExport() {
  static const std::string text = [] {
    const qm::model::PlanModel kinds[] = {
        descriptionsAtTheBounds(),
        qm::test::planOfLongChineseText(qm::model::kMaxPlanDefinitionBytes)};
    std::string out = "[";
    for (std::size_t i = 0; i < qm::model::kMaxPlans; ++i) {
      out += (i == 0 ? "" : ",") + kinds[i % 2].toJsonString();
    }
    return out + "]";
  }();
  return text;
}

// The plan stored, and its editor over the page fixture as its route opens it; none is made yet.
struct PlanEditorStage {
  explicit PlanEditorStage(const qm::model::PlanModel& definition)
      : uuid(qm::data::PlanInfosDao(*f.database).insertPlan(qm::model::Plan::create(definition))) {
    f.router.go("/plans");
    f.router.push(qm::pages::routes::planEditLocation(uuid));
    f.context.isRoot = false;
  }
  std::unique_ptr<qm::pages::PlanEditPage> open() {
    auto page = std::make_unique<qm::pages::PlanEditPage>(
        f.context, *qm::data::PlanInfosDao(*f.database).getPlanByUuid(uuid));
    page->resize(1150, 750);
    page->show();
    return page;
  }

  qm::test::day::DayPageFixture f;
  qm::model::UuidBytes uuid;
};

// Import Multiple over a plan of two descriptions, holding the text of 1,000 descriptions at the
// definition bound (pasted before the case), from Ctrl+Return until the editor lists the 1,000
// and is drawn.
void ConfirmImportMultipleAtTheBounds(benchmark::State& state) {
  std::string lines;
  const qm::model::PlanModel plan = descriptionsAtTheBounds();
  for (const qm::model::Json& item : plan.desc.json()) {
    lines += item.get<std::string>() + "\n";
  }
  const QString pasted = QString::fromStdString(lines);
  qm::bench::LoopGapCounters counters;
  for (auto _ : state) {
    PlanEditorStage stage(qm::test::dailyPlanOf(qm::model::Json::array({"first", "second"})));
    qm::test::day::DayPageFixture& f = stage.f;
    std::unique_ptr<qm::pages::PlanEditPage> editor = stage.open();
    f.settle();
    editor->descriptionEditor()->editButton()->click();
    std::unique_ptr<QWidget> shown(
        f.router.entries().back().page(f.context, qm::pages::RouteMatch{}));
    auto* import = qobject_cast<qm::pages::ImportDialog*>(shown.get());
    if (import == nullptr) {
      state.SkipWithError("Edit opened no import page");
      return;
    }
    import->resize(1150, 750);
    import->show();
    import->field()->selectAll();
    QGuiApplication::clipboard()->setText(pasted);
    pressKey(import->field(), Qt::Key_V, Qt::ControlModifier);
    f.settle();
    const qm::bench::LoopGap gap = qm::bench::measureLoopGap(
        [&] { pressKey(import->field(), Qt::Key_Return, Qt::ControlModifier); },
        [&] {
          f.scheduler.runPending();
          if (!import->isClosed() ||
              editor->descriptionEditor()->shownLines().size() != qm::model::kMaxPlanDescriptions) {
            return false;
          }
          editor->grab();
          return true;
        },
        60s);
    state.SetIterationTime(std::chrono::duration<double>(gap.elapsed).count());
    QGuiApplication::clipboard()->clear();
    if (!gap.ended) {
      state.SkipWithError("Import Multiple did not take the lines");
      return;
    }
    counters.add(gap);
  }
  counters.report(state);
}

// The plans page shown while Import Plan stores a full category of the largest plans (the import
// itself before the case), until it lists the hundred plans and is drawn.
void PlansPageAfterImportingAFullCategoryOfTheLargestPlans(benchmark::State& state) {
  const std::string& text = fullCategoryExport();
  qm::bench::LoopGapCounters counters;
  for (auto _ : state) {
    qm::test::day::DayPageFixture f;
    auto page = std::make_unique<qm::pages::PlansPage>(f.context, &f.host);
    page->resize(f.host.size());
    f.host.show();
    page->show();
    f.settle();
    if (qm::exchange::importPlansFromText(*f.database, text, std::nullopt, f.texts) != "success") {
      state.SkipWithError("the import was refused");
      return;
    }
    const auto listed = [&] {
      auto* view = qobject_cast<qm::pages::CategoryPlansView*>(page->shownList());
      return view != nullptr &&
             view->tree()->model()->rowCount() == static_cast<int>(qm::model::kMaxPlans);
    };
    const qm::bench::LoopGap gap = qm::bench::measureLoopGap([] {},
                                                             [&] {
                                                               f.scheduler.runPending();
                                                               if (!listed()) {
                                                                 return false;
                                                               }
                                                               page->grab();
                                                               return true;
                                                             },
                                                             60s);
    state.SetIterationTime(std::chrono::duration<double>(gap.elapsed).count());
    if (!gap.ended) {
      state.SkipWithError("the plans were not listed");
      return;
    }
    counters.add(gap);
  }
  counters.report(state);
}

// The plan editor opened on the stored plan (read from the database as the route reads it) until
// it is drawn.
void openStoredPlan(benchmark::State& state, const qm::model::PlanModel& definition) {
  qm::bench::LoopGapCounters counters;
  for (auto _ : state) {
    PlanEditorStage stage(definition);
    std::unique_ptr<qm::pages::PlanEditPage> page;
    int turns = 0;
    const qm::bench::LoopGap gap = qm::bench::measureLoopGap([&] { page = stage.open(); },
                                                             [&] {
                                                               stage.f.scheduler.runPending();
                                                               // A few turns for what the page
                                                               // posts as it is shown, then a full
                                                               // draw.
                                                               if (++turns < 3) {
                                                                 return false;
                                                               }
                                                               page->grab();
                                                               return true;
                                                             },
                                                             60s);
    state.SetIterationTime(std::chrono::duration<double>(gap.elapsed).count());
    if (!gap.ended) {
      state.SkipWithError("the editor was not shown");
      return;
    }
    counters.add(gap);
  }
  counters.report(state);
}

void OpenAPlanOf1000DescriptionsAtTheBound(benchmark::State& state) {
  static const qm::model::PlanModel plan = descriptionsAtTheBounds();
  openStoredPlan(state, plan);
}
void OpenAPlanOfLongChineseTextsAtTheBound(benchmark::State& state) {
  static const qm::model::PlanModel plan =
      qm::test::planOfLongChineseText(qm::model::kMaxPlanDefinitionBytes);
  openStoredPlan(state, plan);
}
void OpenAPlanStoredWith89190Descriptions(benchmark::State& state) {
  static const qm::model::PlanModel plan = descriptionsOfAnOldImport();
  openStoredPlan(state, plan);
}

#define QM_LOOP_GAP_CASE(name) \
  BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)
QM_LOOP_GAP_CASE(HandOverAlone);
QM_LOOP_GAP_CASE(IdleConnectionsThenHandOver);
QM_LOOP_GAP_CASE(SlowConnectionsThenHandOver);
QM_LOOP_GAP_CASE(GarbageConnectionsThenHandOver);

#define QM_BIG_CASE(name) \
  BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
QM_BIG_CASE(PasteALineOf32MbIntoImportTasks);
QM_BIG_CASE(Paste64MibOfLinesIntoImportTasks);
QM_BIG_CASE(PasteAPlanOf40MbIntoImportPlan);
QM_BIG_CASE(ChooseADayOf670000Tasks);
QM_BIG_CASE(Paste64MibOfTasksIntoImportTasks);
QM_BIG_CASE(PasteAFullCategoryIntoImportPlan);
QM_BIG_CASE(PasteAnExportAtTheCapIntoImport);
QM_BIG_CASE(ImportAnExportOf150000RowsFromFile);
QM_BIG_CASE(ImportA200MbExportFromFile);

// Kept apart from the other cases' lines, so that each part of the program reads as its own.
void printImportsAtTheirCaps(const qm::bench::LoopGapReporter& reporter) {
  reporter.print("Paste64MibOfTasksIntoImportTasks",
                 "10,000 tasks in 64 MiB of JSON pasted into Import Tasks and stored");
  reporter.print(
      "PasteAFullCategoryIntoImportPlan",
      "a full category of the largest plans (100 MiB) pasted into Import Plan and stored");
  reporter.print("PasteAnExportAtTheCapIntoImport",
                 "an export of 104 MB (the paste's cap) pasted into the whole-data Import, stored");
  reporter.print("ImportAnExportOf150000RowsFromFile",
                 "an export of 150,000 rows imported From File into an empty profile");
  reporter.print("ImportA200MbExportFromFile",
                 "an export of 200 MB imported From File into an empty profile");
}

QM_BIG_CASE(ConfirmImportMultipleAtTheBounds);
QM_BIG_CASE(PlansPageAfterImportingAFullCategoryOfTheLargestPlans);
QM_BIG_CASE(OpenAPlanOf1000DescriptionsAtTheBound);
QM_BIG_CASE(OpenAPlanOfLongChineseTextsAtTheBound);
QM_BIG_CASE(OpenAPlanStoredWith89190Descriptions);

void printPlanCases(const qm::bench::LoopGapReporter& reporter) {
  reporter.print("ConfirmImportMultipleAtTheBounds",
                 "Import Multiple confirming 1,000 descriptions at the definition bound");
  reporter.print("PlansPageAfterImportingAFullCategoryOfTheLargestPlans",
                 "the plans page after Import Plan stored 100 plans of 1 MiB");
  reporter.print("OpenAPlanOf1000DescriptionsAtTheBound",
                 "the plan editor opening 1,000 descriptions in 1 MiB");
  reporter.print("OpenAPlanOfLongChineseTextsAtTheBound",
                 "the plan editor opening a 100,000-character Chinese description in 1 MiB");
  reporter.print("OpenAPlanStoredWith89190Descriptions",
                 "the plan editor opening a plan stored with 89,190 descriptions (8.4 MB)");
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  benchmark::Initialize(&argc, argv);
  qm::test::widgetApplication();
  qm::bench::LoopGapReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nthe event loop while a case runs (the window draws only between its turns):\n");
  reporter.print("HandOverAlone", "a later start's hand-over alone");
  reporter.print("IdleConnectionsThenHandOver",
                 "20 silent connections held open, then a later start's hand-over");
  reporter.print("SlowConnectionsThenHandOver",
                 "20 connections sending the request a byte at a time, a hand-over among them");
  reporter.print("GarbageConnectionsThenHandOver",
                 "20 connections sending junk or a wrong line, then a hand-over");
  reporter.print("PasteALineOf32MbIntoImportTasks",
                 "a line of 32 MB pasted into Import Tasks and imported");
  reporter.print("Paste64MibOfLinesIntoImportTasks",
                 "64 MiB of 100-character lines pasted into Import Tasks and imported");
  reporter.print("PasteAPlanOf40MbIntoImportPlan",
                 "a plan of 40 MB pasted into Import Plan and imported");
  reporter.print("ChooseADayOf670000Tasks", "My Day choosing a day of 670,000 stored tasks");
  printImportsAtTheirCaps(reporter);
  printPlanCases(reporter);
  benchmark::Shutdown();
  return 0;
}
