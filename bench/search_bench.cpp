// The first page of a keyword search (IndependentTasksDao::searchTasks, and the same through the
// search page's provider) over 100,000 stored tasks, beside the same query written by hand over
// the sqlite3 C API on the same database in the same run: prepared once, the keyword bound, the
// 20 rows stepped and every column read into a record. Two keywords: one that 1 % of the tasks
// contain (the page fills early) and one that only 5 contain (the whole table is looked at). The
// program prints each ratio against the hand-written query (target at most 1.5).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratioreporter.h"
#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "data/likepattern.h"
#include "engine/providers.h"
#include "model/datetime.h"
#include "model/searchmodel.h"
#include "model/task.h"
#include "state/providercontainer.h"
#include "tests/support/manualscheduler.h"
#include "tests/support/tempdir.h"

namespace {

using namespace qm;
using model::DateTime;

constexpr int kStored = 100'000;
constexpr int kHistoryDays = 3653;
constexpr const char* kFrequent = "report";
constexpr const char* kRare = "invoice";

// Ten years of tasks, a few a day at different times; every hundredth is a report and five are
// invoices. Some are done, some deleted, every tenth a sub-task, as a planner's history holds.
struct Filled {
  test::TempDir folder;
  test::ManualScheduler scheduler;
  std::unique_ptr<data::AppDatabase> db;

  Filled() {
    db = std::make_unique<data::AppDatabase>(folder.file("quillmor.db"), scheduler);
    const DateTime start = DateTime::local(2020, 1, 1);
    std::vector<model::Task> tasks;
    tasks.reserve(kStored);
    for (int i = 0; i < kStored; ++i) {
      model::Task task;
      task.content = i % 100 == 0      ? "Weekly report " + std::to_string(i)
                     : i % 20'000 == 7 ? "Send the invoice " + std::to_string(i)
                                       : "Task number " + std::to_string(i);
      task.date = DateTime::local(start.year(), start.month(), start.day() + i % kHistoryDays);
      task.startTime = DateTime::local(0, 1, 1, 6 + i % 14, (i * 7) % 60);
      task.seq = i;
      task.done = i % 3 == 0;
      task.deleted = i % 50 == 1;
      task.tag = {"work"};
      tasks.push_back(std::move(task));
    }
    data::IndependentTasksDao(*db).insertTasks(tasks);
    db->execute("PRAGMA wal_checkpoint(TRUNCATE)");
  }
};

Filled& filled() {
  static Filled data;
  return data;
}

model::SearchModel keywordQuery(const char* keyword) {
  model::SearchModel query;
  query.keyword = keyword;
  return query;
}

void ourSearch(benchmark::State& state, const char* keyword) {
  data::IndependentTasksDao dao(*filled().db);
  const model::SearchModel query = keywordQuery(keyword);
  std::size_t items = 0;
  for (auto _ : state) {
    const auto page = dao.searchTasks(std::nullopt, query);
    items = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["items"] = static_cast<double>(items);
}

// Through the search page's provider: a new query builds its notifier and its first page.
void providerSearch(benchmark::State& state, const char* keyword) {
  Filled& data = filled();
  state::ProviderContainer container(data.scheduler,
                                     {engine::databaseProvider.overrideWithValue(data.db.get())});
  const auto provider = engine::advancedSearchProvider(keywordQuery(keyword));
  // Watched, as the results list watches it, so that it is not disposed between reads.
  const model::Subscription watching =
      container.listen(provider, [](const state::AsyncValue<engine::SearchState>&) {});
  std::size_t items = 0;
  for (auto _ : state) {
    container.invalidate(provider);
    container.read(provider);
    data.scheduler.runPending();
    const state::AsyncValue<engine::SearchState> value = container.read(provider);
    if (!value.hasData()) {
      state.SkipWithError("the search gave no page");
      return;
    }
    items = value.value()->items.size();
  }
  state.counters["items"] = static_cast<double>(items);
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// One row as a hand-written reader keeps it.
struct RawRow {
  std::vector<std::string> texts;
  std::vector<long long> numbers;
};

void handWritten(benchmark::State& state, const char* keyword) {
  sqlite3* db = nullptr;
  check(sqlite3_open(filled().folder.file("quillmor.db").c_str(), &db), db);
  // The connection settings the program's own connection has, so both sort alike.
  check(sqlite3_exec(db,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                     "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -2000",
                     nullptr, nullptr, nullptr),
        db);
  const char* sql =
      "SELECT * FROM independent_tasks WHERE +parent_id IS NULL AND deleted = 0 AND content LIKE ? "
      "ESCAPE '\\' ORDER BY start_at_utc DESC, seq ASC, uuid ASC LIMIT 20";
  sqlite3_stmt* select = nullptr;
  check(sqlite3_prepare_v2(db, sql, -1, &select, nullptr), db);
  const std::string pattern = "%" + data::escapeLike(keyword) + "%";
  std::size_t rows = 0;
  for (auto _ : state) {
    sqlite3_bind_text(select, 1, pattern.c_str(), static_cast<int>(pattern.size()), SQLITE_STATIC);
    std::vector<RawRow> page;
    while (sqlite3_step(select) == SQLITE_ROW) {
      RawRow row;
      const int columns = sqlite3_column_count(select);
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(select, c)) {
          case SQLITE_INTEGER:
            row.numbers.push_back(sqlite3_column_int64(select, c));
            break;
          case SQLITE_NULL:
            break;
          default: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, c));
            row.texts.emplace_back(bytes ? bytes : "",
                                   static_cast<std::size_t>(sqlite3_column_bytes(select, c)));
          }
        }
      }
      page.push_back(std::move(row));
    }
    sqlite3_reset(select);
    rows = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  state.counters["items"] = static_cast<double>(rows);
}

void BM_SearchFrequent(benchmark::State& state) {
  ourSearch(state, kFrequent);
}
void BM_ProviderFrequent(benchmark::State& state) {
  providerSearch(state, kFrequent);
}
void BM_HandWrittenFrequent(benchmark::State& state) {
  handWritten(state, kFrequent);
}
void BM_SearchRare(benchmark::State& state) {
  ourSearch(state, kRare);
}
void BM_ProviderRare(benchmark::State& state) {
  providerSearch(state, kRare);
}
void BM_HandWrittenRare(benchmark::State& state) {
  handWritten(state, kRare);
}

void repeated(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->Repetitions(5);
}

BENCHMARK(BM_SearchFrequent)->Apply(repeated);
BENCHMARK(BM_ProviderFrequent)->Apply(repeated);
BENCHMARK(BM_HandWrittenFrequent)->Apply(repeated);
BENCHMARK(BM_SearchRare)->Apply(repeated);
BENCHMARK(BM_ProviderRare)->Apply(repeated);
BENCHMARK(BM_HandWrittenRare)->Apply(repeated);

void printRatio(const bench::RatioReporter& reporter, const char* what, const char* ours,
                const char* baseline) {
  const bench::RatioReporter::Times* a = reporter.find(ours);
  const bench::RatioReporter::Times* b = reporter.find(baseline);
  if (!a || !b || b->real <= 0) {
    return;
  }
  const double ratio = a->real / b->real;
  std::printf("%s / hand-written sqlite3 = %.2f (target at most 1.50) %s\n", what, ratio,
              ratio <= 1.5 ? "ok" : "SLOWER");
}

}  // namespace

int main(int argc, char** argv) {
  const model::ScopedLocalZone local("Asia/Shanghai");
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printRatio(reporter, "search, frequent keyword", "BM_SearchFrequent", "BM_HandWrittenFrequent");
  printRatio(reporter, "provider, frequent keyword", "BM_ProviderFrequent",
             "BM_HandWrittenFrequent");
  printRatio(reporter, "search, rare keyword", "BM_SearchRare", "BM_HandWrittenRare");
  printRatio(reporter, "provider, rare keyword", "BM_ProviderRare", "BM_HandWrittenRare");
  benchmark::Shutdown();
  return 0;
}
