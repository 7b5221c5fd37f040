// The storage layer against hand-written sqlite3 calls doing the same work on the same schema:
// inserting 10,000 task rows in one transaction, and reading one day's rows back into rows.
// Prints the ratio of each pair at the end; the layer should stay within 1.3 times the baseline.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/ratioreporter.h"
#include "data/appdatabase.h"
#include "model/scheduler.h"
#include "tests/support/tempdir.h"

namespace {

using qm::data::AppDatabase;
using qm::data::IndependentTask;
using qm::data::IndependentTasksCompanion;
using qm::model::SyncStatus;
using qm::model::UuidBytes;

// Both insert benchmarks write this many rows, and it is also the multiplier for their
// items-per-second figure. The size of the day that the read benchmarks fetch follows from it and
// dayCount.
constexpr int rowCount = 10'000;
constexpr int dayCount = 30;

// Nothing is watched here, so nothing is ever posted.
class IdleScheduler final : public qm::model::Scheduler {
 public:
  TaskId post(Task) override { return 0; }
  TaskId postDelayed(std::int64_t, Task) override { return 0; }
  void cancel(TaskId) override {}
};

// Maps a row index to one of dayCount dates, wrapping round, so index 0 and index 30 both give
// "2025-03-01" and index 7 gives "2025-03-08". The longest result is ten characters plus the
// terminator, which fits the buffer as long as dayCount stays at two digits.
std::string dayKey(int day) {
  char text[16];
  std::snprintf(text, sizeof text, "2025-03-%02d", day % dayCount + 1);
  return text;
}

struct Source {
  UuidBytes uuid;
  std::string localDate;
  std::string localTime;
  std::int64_t startAtUtc;
  std::int64_t seq;
  std::string content;
  std::string assign;
  std::string tags;
};

// Built once, on the first call, and then shared by the layer and the hand-written insert, so both
// store the same rows with the same uuids. The vector is not changed afterwards, which lets
// insertByHand bind pointers into its strings.
const std::vector<Source>& sources() {
  static const std::vector<Source> rows = [] {
    std::vector<Source> out;
    out.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
      // The values follow the field order of Source. Row 7 gets the date "2025-03-08", the start
      // 1,740,000,000,007 and seq 7, so seq is distinct for each row and ordering a day by it
      // leaves no ties.
      out.push_back({UuidBytes::random(), dayKey(i), "08:30:00", 1'740'000'000'000 + i, i,
                     "Task number " + std::to_string(i),
                     "{\"to\":\"myself\",\"via\":\"app\",\"url\":null,\"data\":null,\"auth\":null}",
                     "work,home"});
    }
    return out;
  }();
  return rows;
}

// ---- Insert --------------------------------------------------------------------------------

void insertThroughLayer(AppDatabase& db) {
  // One transaction round the whole loop matches the single BEGIN and COMMIT of insertByHand. A
  // commit per row would measure the commits rather than the inserts.
  db.transaction([&] {
    for (const Source& s : sources()) {
      db.insert(db.independentTasks(),
                IndependentTasksCompanion::insert(s.uuid, std::nullopt, "floating", s.startAtUtc,
                                                  s.localDate, s.localTime, s.seq, s.content,
                                                  s.assign, s.tags, false, false));
    }
  });
}

// Accepts the three codes that mean success for the calls made here, SQLITE_DONE and SQLITE_ROW
// being what a step returns. Anything else ends the program, so a failed setup or insert cannot
// end up as a timing.
void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// The baseline for insertThroughLayer: one statement prepared once and reused for each row. It
// expects the table to exist already and the connection to have no transaction open.
void insertByHand(sqlite3* db) {
  check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO independent_tasks (uuid, updated_at, created_at, timezone, "
                           "time_type, start_at_utc, local_date, local_time, seq, content, "
                           "assign, tags_joined, done, deleted) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr),
        db);
  for (const Source& s : sources()) {
    // The clock is read twice for each row, once for updated_at and once for created_at, so this
    // cost is part of the baseline and the two values may differ slightly.
    const std::int64_t now = qm::model::nowMillis();
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying the bytes. That holds because
    // the row belongs to the static vector and outlives the step.
    sqlite3_bind_blob(insert, 1, s.uuid.bytes().data(), 16, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 2, now);
    sqlite3_bind_int64(insert, 3, qm::model::nowMillis());
    sqlite3_bind_text(insert, 4, "", 0, SQLITE_STATIC);
    sqlite3_bind_text(insert, 5, "floating", -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 6, s.startAtUtc);
    sqlite3_bind_text(insert, 7, s.localDate.c_str(), static_cast<int>(s.localDate.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(insert, 8, s.localTime.c_str(), static_cast<int>(s.localTime.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int64(insert, 9, s.seq);
    sqlite3_bind_text(insert, 10, s.content.c_str(), static_cast<int>(s.content.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(insert, 11, s.assign.c_str(), static_cast<int>(s.assign.size()),
                      SQLITE_STATIC);
    sqlite3_bind_text(insert, 12, s.tags.c_str(), static_cast<int>(s.tags.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 13, 0);
    sqlite3_bind_int(insert, 14, 0);
    check(sqlite3_step(insert), db);
    // A statement that has been stepped must be reset before new values can be bound to it for the
    // next row.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
}

// Opens a new file with the program's schema and settings, as the program would.
sqlite3* openByHand(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db), db);
  for (const std::string& pragma : AppDatabase::connectionSettings()) {
    check(sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr), db);
  }
  return db;
}

// Lets the layer create the tables, then drops its connection on return, so that a benchmark can
// open the file afresh outside the timed part.
void createSchema(const std::filesystem::path& file) {
  IdleScheduler scheduler;
  AppDatabase db(file, scheduler);
  db.open();
}

// Each iteration gets a new folder and an empty table, since the same uuids are inserted each time
// and a growing table would change the cost. Only insertThroughLayer is meant to be timed: the
// clock is stopped again before the inner scope closes the database and the outer one removes the
// folder.
void BM_InsertLayer(benchmark::State& state) {
  IdleScheduler scheduler;
  for (auto _ : state) {
    state.PauseTiming();
    {
      qm::test::TempDir folder;
      createSchema(folder.file("quillmor.db"));
      {
        AppDatabase db(folder.file("quillmor.db"), scheduler);
        db.open();
        state.ResumeTiming();
        insertThroughLayer(db);
        state.PauseTiming();
      }
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rowCount);
}

void BM_InsertRaw(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      qm::test::TempDir folder;
      createSchema(folder.file("quillmor.db"));
      sqlite3* db = openByHand(folder.file("quillmor.db"));
      state.ResumeTiming();
      insertByHand(db);
      state.PauseTiming();
      // Closed while the clock is stopped and before the folder goes out of scope, as in the
      // layer's benchmark.
      sqlite3_close(db);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * rowCount);
}

// ---- Read one day ---------------------------------------------------------------------------

constexpr const char* daySql =
    "SELECT * FROM independent_tasks WHERE local_date = ? AND deleted = 0 ORDER BY seq";

// The members' order matters: db is declared last and so destroyed first, while the scheduler it
// was given and the folder holding its file still exist.
struct Filled {
  qm::test::TempDir folder;
  IdleScheduler scheduler;
  std::unique_ptr<AppDatabase> db;
  Filled() {
    db = std::make_unique<AppDatabase>(folder.file("quillmor.db"), scheduler);
    insertThroughLayer(*db);
  }
};

// Filled on the first call and shared by both read benchmarks, which only read from it. They call
// it before their loops, so the filling is not timed.
Filled& filled() {
  static Filled instance;
  return instance;
}

void BM_ReadDayLayer(benchmark::State& state) {
  AppDatabase& db = *filled().db;
  // Index 7 is "2025-03-08". The source rows 7, 37, 67 and so on up to 9,997 fall on it, which
  // makes 334 rows for each read.
  const std::string day = dayKey(7);
  std::size_t rows = 0;
  for (auto _ : state) {
    std::vector<IndependentTask> tasks = db.select(db.independentTasks(), daySql, day);
    rows = tasks.size();
    benchmark::DoNotOptimize(tasks.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
}

std::optional<std::string> optionalText(sqlite3_stmt* s, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  // The length is asked for after the text, so it counts the bytes of the UTF-8 form just fetched.
  const int size = sqlite3_column_bytes(s, i);
  if (sqlite3_column_type(s, i) == SQLITE_NULL) {
    return std::nullopt;
  }
  return std::string(text, static_cast<std::size_t>(size));
}

// Treats stored empty text like NULL. It serves the time zone, local date and local time; style
// goes through optionalText, which keeps an empty string apart from NULL.
std::optional<std::string> nonEmptyText(sqlite3_stmt* s, int i) {
  const auto text = optionalText(s, i);
  return text && !text->empty() ? text : std::nullopt;
}

std::optional<UuidBytes> optionalUuid(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) {
    return std::nullopt;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
  return UuidBytes(
      std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, i))));
}

// The type has to be looked at first, because sqlite3_column_int64 gives 0 for NULL and a stored 0
// would look the same.
std::optional<std::int64_t> optionalInt(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) {
    return std::nullopt;
  }
  return sqlite3_column_int64(s, i);
}

void BM_ReadDayRaw(benchmark::State& state) {
  Filled& data = filled();
  sqlite3* db = openByHand(data.folder.file("quillmor.db"));
  sqlite3_stmt* select = nullptr;
  check(sqlite3_prepare_v2(db, daySql, -1, &select, nullptr), db);
  const std::string day = dayKey(7);
  std::size_t rows = 0;
  for (auto _ : state) {
    std::vector<IndependentTask> tasks;
    sqlite3_bind_text(select, 1, day.c_str(), static_cast<int>(day.size()), SQLITE_STATIC);
    while (sqlite3_step(select) == SQLITE_ROW) {
      IndependentTask t;
      // Columns are read by position from a SELECT *, so the numbers 0 to 23 must follow the
      // table's column order; a column inserted in the middle shifts those after it. Fields read
      // with a leading * must not be NULL in the database.
      t.uuid = *optionalUuid(select, 0);
      t.updatedAt = sqlite3_column_int64(select, 1);
      t.createdAt = sqlite3_column_int64(select, 2);
      t.version = sqlite3_column_int64(select, 3);
      t.syncStatus = qm::data::SyncStatusConverter::fromSql(*optionalText(select, 4));
      t.lastModifiedBy = *optionalText(select, 5);
      t.enableSync = sqlite3_column_int64(select, 6) != 0;
      t.timezone = nonEmptyText(select, 7);
      t.timeType = *optionalText(select, 8);
      t.startAtUtc = sqlite3_column_int64(select, 9);
      t.localDate = nonEmptyText(select, 10);
      t.localTime = nonEmptyText(select, 11);
      t.planPk = optionalUuid(select, 12);
      t.seq = sqlite3_column_int64(select, 13);
      t.content = *optionalText(select, 14);
      t.assign = *optionalText(select, 15);
      t.style = optionalText(select, 16);
      t.tagsJoined = *optionalText(select, 17);
      t.done = sqlite3_column_int64(select, 18) != 0;
      t.deleted = sqlite3_column_int64(select, 19) != 0;
      t.progressId = optionalUuid(select, 20);
      t.parentId = optionalUuid(select, 21);
      t.notificationId = optionalInt(select, 22);
      t.completedAt = optionalInt(select, 23);
      tasks.push_back(std::move(t));
    }
    // Rewinds the statement so that the next iteration can bind and step it again, and ends its
    // read on the database.
    sqlite3_reset(select);
    rows = tasks.size();
    benchmark::DoNotOptimize(tasks.data());
  }
  // The statement goes first, since sqlite3_close refuses to close a connection that still has
  // unfinalized statements.
  sqlite3_finalize(select);
  sqlite3_close(db);
  state.counters["rows"] = static_cast<double>(rows);
}

BENCHMARK(BM_InsertLayer)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_InsertRaw)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);
BENCHMARK(BM_ReadDayLayer)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ReadDayRaw)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void printRatio(const qm::bench::RatioReporter& reporter, const std::string& what,
                const std::string& layer, const std::string& raw) {
  const auto* l = reporter.find(layer);
  const auto* r = reporter.find(raw);
  if (!l || !r || r->real <= 0 || r->cpu <= 0) {
    return;
  }
  const double real = l->real / r->real;
  const double cpu = l->cpu / r->cpu;
  std::printf(
      "%s: layer / hand-written sqlite3 = %.2f real, %.2f CPU (medians; target at most "
      "1.30) %s\n",
      what.c_str(), real, cpu, real <= 1.3 ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qm::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered benchmark functions exactly, or the lookup finds nothing
  // and the line is left out. A ratio over the target changes the printed word but not the exit
  // code.
  printRatio(reporter, "insert 10,000 tasks", "BM_InsertLayer", "BM_InsertRaw");
  printRatio(reporter, "read one day", "BM_ReadDayLayer", "BM_ReadDayRaw");
  benchmark::Shutdown();
  return 0;
}
