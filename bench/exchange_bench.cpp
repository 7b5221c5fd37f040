// The whole-data import and export of 10,000 tasks (with their order rows) against hand-written
// baselines doing the same work on the same schema, in the same run:
//   import: fullImportFromText on the export text, beside parsing the same text with nlohmann
//           and inserting the same rows with one prepared sqlite3 insert per table in one
//           transaction;
//   export: exportAllData and exportText, beside sqlite3 selects of the seven tables turned
//           into the same document by hand and written with dump(2) (the text is checked to be
//           the same byte for byte before anything is timed).
// Each pair runs in turn in one loop, so both meet the same machine; the program prints the
// ratios at the end (target at most 2 for each).

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ratioreporter.h"
#include "data/appdatabase.h"
#include "data/independenttasksdao.h"
#include "exchange/fullexport.h"
#include "exchange/fullimport.h"
#include "model/base64.h"
#include "model/clock.h"
#include "model/datetime.h"
#include "model/scheduler.h"
#include "model/stylemodel.h"
#include "model/task.h"
#include "services/applocalizations.h"
#include "tests/support/tempdir.h"

namespace {

using namespace qm;
using model::Json;

// Times two pairs of import and export under Google Benchmark, the program's code against plain
// sqlite3 and nlohmann code. Source fills a program database once and keeps its exported text;
// that text is the input of both imports and the reference the baseline's export has to match. The
// import pair starts each iteration with two empty databases and clears them again off the clock,
// while the export pair only reads databases filled beforehand. Both benchmarks leave their times
// and ratio in named counters, which main looks up by the same names after the run.
constexpr int kTasks = 10'000;

// Nothing is watched here, so nothing is ever posted.
class IdleScheduler final : public model::Scheduler {
 public:
  TaskId post(Task) override { return 0; }
  TaskId postDelayed(std::int64_t, Task) override { return 0; }
  void cancel(TaskId) override {}
};

// Takes the result of open, exec, prepare and step alike, which is why SQLITE_ROW and SQLITE_DONE
// pass beside SQLITE_OK. The message is read from the connection, so it has to be called before
// another call on db replaces the error.
void check(int code, sqlite3* db, const char* what) {
  if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

// Both clear() methods empty these tables, and rawExport reads the same seven. A table added to
// one list belongs in the other too, or rows would be left over or go unread.
const char* const kTables[] = {"events_in_day",      "plan_categories", "task_progress_situations",
                               "task_progress_logs", "plan_infos",      "independent_tasks",
                               "global_orders"};

// A database file with the program's schema, under a connection of the program.
struct ProgramDatabase {
  explicit ProgramDatabase(const std::filesystem::path& file)
      : db(std::make_unique<data::AppDatabase>(file, scheduler)) {
    db->open();
  }
  void clear() {
    for (const char* table : kTables) {
      db->execute(std::string("DELETE FROM ") + table);
    }
  }
  // Declared before db because the database is constructed with it: members are built in this
  // order and destroyed in reverse, so the scheduler outlives the database.
  IdleScheduler scheduler;
  std::unique_ptr<data::AppDatabase> db;
};

// The same schema under a bare sqlite3 connection with the program's connection settings.
struct RawDatabase {
  explicit RawDatabase(const std::filesystem::path& file) {
    { ProgramDatabase schema(file); }
    // The ProgramDatabase in the inner braces has created the schema and is destroyed by now, so
    // this handle opens a finished file that no other connection here holds.
    check(sqlite3_open(file.c_str(), &db), db, "open");
    for (const std::string& pragma : data::AppDatabase::connectionSettings()) {
      check(sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr), db, "pragma");
    }
  }
  // sqlite3_close refuses to close while a prepared statement is open, so whoever prepares one on
  // db has to finalize it first.
  ~RawDatabase() { sqlite3_close(db); }
  void exec(const std::string& sql) {
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
  }
  void clear() {
    for (const char* table : kTables) {
      exec(std::string("DELETE FROM ") + table);
    }
  }
  sqlite3* db = nullptr;
};

// 10,000 tasks over a year, a third with a start time in a zone, every tenth with a style, each
// with its order row, as the program stores them.
struct Source {
  Source() : program(folder.file("source.db")) {
    std::vector<model::Task> tasks;
    tasks.reserve(kTasks);
    model::StyleModel style;
    style.reminder = true;
    for (int i = 0; i < kTasks; ++i) {
      model::Task task;
      task.content = "Task number " + std::to_string(i) + " of the exported history";
      // The month stays January while the day runs from 1 to 365: i = 31 asks for January 32. The
      // spread over the year rests on DateTime carrying such days into the later months.
      task.date = model::DateTime::local(2025, 1, 1 + i % 365);
      // True for 3,334 of the 10,000 tasks. The local date set above is replaced by a zoned one,
      // and the start is 9 o'clock plus i % 60 minutes, so i = 63 starts at 9:03.
      if (i % 3 == 0) {
        task.timezone = "Asia/Shanghai";
        task.date = model::DateTime::zoned("Asia/Shanghai", 2025, 1, 1 + i % 365);
        task.startTime = model::DateTime::local(0, 1, 1, 9, i % 60);
      }
      if (i % 10 == 0) {
        task.style = style;
      }
      task.done = i % 4 == 0;
      task.seq = i;
      tasks.push_back(std::move(task));
    }
    data::IndependentTasksDao(*program.db).insertTasks(tasks);
    // Taken from the stored rows, not from the tasks vector, so it holds what the database gives
    // back. ExportBesideBaseline later times the export of this same database.
    text = exchange::exportText(exchange::exportAllData(*program.db));
  }
  // The folder comes first because the path of program's file is taken from it; in destruction the
  // database goes before the folder.
  test::TempDir folder;
  ProgramDatabase program;
  std::string text;
};

Source& source() {
  // A local static is built on the first call and only once, so the costly fill is shared by both
  // benchmarks and all repetitions. It also happens after main has set the local zone, which a
  // namespace-scope object would not wait for.
  static Source made;
  return made;
}

// ---- Import baseline ------------------------------------------------------------------------

void bindUuid(sqlite3_stmt* statement, int index, const Json& value) {
  // An absent reference, such as plan_pk of a task without a plan, is null in the document and
  // becomes SQL NULL.
  if (!value.is_string()) {
    sqlite3_bind_null(statement, index);
    return;
  }
  const auto bytes = model::base64Decode(value.get_ref<const std::string&>());
  // SQLITE_TRANSIENT has SQLite copy the bytes now: the decoded buffer dies when this function
  // returns, before the statement is stepped.
  sqlite3_bind_blob(statement, index, bytes->data(), static_cast<int>(bytes->size()),
                    SQLITE_TRANSIENT);
}

// SQLITE_STATIC makes no copy, so the JSON string must stay alive and unchanged until the step; in
// rawImport it belongs to the document, which outlives both loops. With nullAsEmpty a null is
// stored as "", and rawExport turns it back into null for timezone, local_date and local_time.
void bindText(sqlite3_stmt* statement, int index, const Json& value, bool nullAsEmpty) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  } else if (nullAsEmpty) {
    sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC);
  } else {
    sqlite3_bind_null(statement, index);
  }
}

void bindInteger(sqlite3_stmt* statement, int index, const Json& value) {
  if (value.is_null()) {
    sqlite3_bind_null(statement, index);
  } else if (value.is_boolean()) {
    sqlite3_bind_int64(statement, index, value.get<bool>() ? 1 : 0);
  } else {
    sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
  }
}

// Parsing is part of the work, since fullImportFromText is also given bare text. Only tasks and
// orders are inserted; the other five arrays are not read, so a source with rows in them would
// fail the text comparison in ExportBesideBaseline.
void rawImport(RawDatabase& raw, const std::string& text) {
  // The document is const, and on a const object nlohmann's operator[] does not add a missing key:
  // each key used below has to be present, even if its value is null.
  const Json document = Json::parse(text);
  sqlite3_stmt* task = nullptr;
  sqlite3_stmt* order = nullptr;
  check(sqlite3_prepare_v2(
            raw.db,
            "INSERT INTO independent_tasks (uuid, updated_at, created_at, version, sync_status, "
            "last_modified_by, enable_sync, timezone, time_type, start_at_utc, local_date, "
            "local_time, plan_pk, seq, content, assign, style, tags_joined, done, deleted, "
            "progress_id, parent_id, completed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            -1, &task, nullptr),
        raw.db, "prepare");
  check(sqlite3_prepare_v2(raw.db,
                           "INSERT INTO global_orders (uuid, updated_at, created_at, version, "
                           "sync_status, last_modified_by, enable_sync, entity_type, entity_uuid, "
                           "seq) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &order, nullptr),
        raw.db, "prepare");
  // One transaction spans all the inserts, a task and an order row for each of the 10,000 tasks.
  // Without it each step would commit on its own and the baseline would be far slower.
  raw.exec("BEGIN IMMEDIATE");
  for (const Json& row : document["independentTasks"]) {
    // Parameter numbers start at 1 and follow the column list of the INSERT, so a column added in
    // the middle shifts all the numbers after it.
    bindUuid(task, 1, row["uuid"]);
    bindInteger(task, 2, row["updated_at"]);
    bindInteger(task, 3, row["created_at"]);
    bindInteger(task, 4, row["version"]);
    bindText(task, 5, row["sync_status"], false);
    bindText(task, 6, row["last_modified_by"], true);
    bindInteger(task, 7, row["enable_sync"]);
    bindText(task, 8, row["timezone"], true);
    bindText(task, 9, row["time_type"], false);
    bindInteger(task, 10, row["start_at_utc"]);
    bindText(task, 11, row["local_date"], true);
    bindText(task, 12, row["local_time"], true);
    bindUuid(task, 13, row["plan_pk"]);
    bindInteger(task, 14, row["seq"]);
    bindText(task, 15, row["content"], false);
    bindText(task, 16, row["assign"], false);
    bindText(task, 17, row["style"], false);
    bindText(task, 18, row["tags_joined"], false);
    bindInteger(task, 19, row["done"]);
    bindInteger(task, 20, row["deleted"]);
    bindUuid(task, 21, row["progress_id"]);
    bindUuid(task, 22, row["parent_id"]);
    bindInteger(task, 23, row["completed_at"]);
    check(sqlite3_step(task), raw.db, "insert task");
    // Reset readies the statement for the next row but keeps its bindings. That is why the bind
    // functions bind NULL explicitly: skipping a null would repeat the previous row's value.
    sqlite3_reset(task);
  }
  for (const Json& row : document["globalOrders"]) {
    bindUuid(order, 1, row["uuid"]);
    bindInteger(order, 2, row["updated_at"]);
    bindInteger(order, 3, row["created_at"]);
    bindInteger(order, 4, row["version"]);
    bindText(order, 5, row["sync_status"], false);
    bindText(order, 6, row["last_modified_by"], true);
    bindInteger(order, 7, row["enable_sync"]);
    bindText(order, 8, row["entity_type"], false);
    bindUuid(order, 9, row["entity_uuid"]);
    bindInteger(order, 10, row["seq"]);
    check(sqlite3_step(order), raw.db, "insert order");
    sqlite3_reset(order);
  }
  raw.exec("COMMIT");
  sqlite3_finalize(task);
  sqlite3_finalize(order);
}

// ---- Export baseline ------------------------------------------------------------------------

const std::set<std::string, std::less<>> kBooleanColumns{
    "enable_sync", "plan_is_updated", "closed", "deleted", "off", "done"};
// Optional texts stored as "" in NOT NULL columns: the document writes them as null.
const std::set<std::string, std::less<>> kEmptyAsNullColumns{"timezone", "local_date",
                                                             "local_time"};

std::string rawExport(RawDatabase& raw) {
  // Each document key with the table its rows come from.
  static const std::pair<const char*, const char*> keys[] = {
      {"eventsInDay", "events_in_day"},
      {"planCategories", "plan_categories"},
      {"taskProgressSituations", "task_progress_situations"},
      {"taskProgressLogs", "task_progress_logs"},
      {"planInfos", "plan_infos"},
      {"independentTasks", "independent_tasks"},
      {"globalOrders", "global_orders"}};
  Json document = Json::object();
  // One read transaction around the seven selects, so they all see the same state of the database.
  raw.exec("BEGIN");
  for (const auto& [key, table] : keys) {
    Json rows = Json::array();
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(raw.db, (std::string("SELECT * FROM ") + table).c_str(), -1, &select,
                             nullptr),
          raw.db, "prepare");
    const int columns = sqlite3_column_count(select);
    // Names are fetched once per table, not again for each row.
    std::vector<std::string> names;
    for (int i = 0; i < columns; ++i) {
      names.emplace_back(sqlite3_column_name(select, i));
    }
    while (sqlite3_step(select) == SQLITE_ROW) {
      Json row = Json::object();
      for (int i = 0; i < columns; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        // The program's document has no such key, so the column that SELECT * brings along is
        // dropped here.
        if (name == "notification_id") {
          continue;
        }
        // SQLite types each value, not the column, so the case is chosen per cell; NULL falls to
        // the default.
        switch (sqlite3_column_type(select, i)) {
          case SQLITE_INTEGER:
            // SQLite has no boolean type, so only the name tells them apart: a 1 in done becomes
            // true, a 1 in seq stays 1.
            if (kBooleanColumns.contains(name)) {
              row[name] = sqlite3_column_int64(select, i) != 0;
            } else {
              row[name] = sqlite3_column_int64(select, i);
            }
            break;
          case SQLITE_FLOAT:
            row[name] = sqlite3_column_double(select, i);
            break;
          case SQLITE_BLOB: {
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(select, i));
            // The reverse of bindUuid. The blob pointer holds only until the next step, and the
            // encoded text is made before that.
            row[name] = model::base64Encode(
                std::span(bytes, static_cast<std::size_t>(sqlite3_column_bytes(select, i))));
            break;
          }
          case SQLITE_TEXT: {
            std::string text(reinterpret_cast<const char*>(sqlite3_column_text(select, i)),
                             static_cast<std::size_t>(sqlite3_column_bytes(select, i)));
            // An empty timezone is written as null, while an empty content stays "".
            if (text.empty() && kEmptyAsNullColumns.contains(name)) {
              row[name] = nullptr;
            } else {
              row[name] = std::move(text);
            }
            break;
          }
          default:
            row[name] = nullptr;
        }
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
    document[key] = std::move(rows);
  }
  raw.exec("COMMIT");
  return document.dump(2);
}

// ---- Benchmarks -----------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

double perIteration(const benchmark::State& state, Clock::duration total) {
  return std::chrono::duration<double, std::milli>(total).count() /
         static_cast<double>(state.iterations());
}

void ImportBesideBaseline(benchmark::State& state) {
  const std::string& text = source().text;
  test::TempDir folder;
  ProgramDatabase program(folder.file("program.db"));
  RawDatabase raw(folder.file("raw.db"));
  const auto& english = services::lookupAppLocalizations("en");
  Clock::duration ours{};
  Clock::duration baseline{};
  for (auto _ : state) {
    const auto start = Clock::now();
    rawImport(raw, text);
    const auto middle = Clock::now();
    const std::string result = exchange::fullImportFromText(*program.db, english, text);
    const auto end = Clock::now();
    if (result != "success") {
      // Any result other than "success" is reported as the error text. Leaving the loop early is
      // allowed only after SkipWithError.
      state.SkipWithError(result.c_str());
      return;
    }
    baseline += middle - start;
    ours += end - middle;
    // The clearing counts neither in the library's time nor in the two totals, which were added up
    // just above. It gives the next iteration empty tables again.
    state.PauseTiming();
    raw.clear();
    program.clear();
    state.ResumeTiming();
  }
  state.counters["ours_ms"] = perIteration(state, ours);
  state.counters["baseline_ms"] = perIteration(state, baseline);
  // The iteration count cancels out, so this is the ratio of the totals: 300 ms against 200 ms
  // gives 1.5 however many iterations ran.
  state.counters["ratio"] = perIteration(state, ours) / perIteration(state, baseline);
}
BENCHMARK(ImportBesideBaseline)->Unit(benchmark::kMillisecond)->Repetitions(5);

void ExportBesideBaseline(benchmark::State& state) {
  Source& data = source();
  test::TempDir folder;
  RawDatabase raw(folder.file("raw.db"));
  // Fills the bare database from the very text the program exported, outside the timed loop, so
  // both sides export the same rows.
  rawImport(raw, data.text);
  if (rawExport(raw) != data.text) {
    state.SkipWithError("the baseline does not write the same text");
    return;
  }
  Clock::duration ours{};
  Clock::duration baseline{};
  for (auto _ : state) {
    const auto start = Clock::now();
    // The returned text is a temporary, freed at the end of this statement, so each side's time
    // includes releasing its own result.
    benchmark::DoNotOptimize(rawExport(raw));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(exchange::exportText(exchange::exportAllData(*data.program.db)));
    const auto end = Clock::now();
    baseline += middle - start;
    ours += end - middle;
  }
  state.counters["ours_ms"] = perIteration(state, ours);
  state.counters["baseline_ms"] = perIteration(state, baseline);
  state.counters["ratio"] = perIteration(state, ours) / perIteration(state, baseline);
}
BENCHMARK(ExportBesideBaseline)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  // Set before any benchmark can call source(), so the test dates are made and exported under one
  // named zone, and kept until main returns.
  const model::ScopedLocalZone local("Asia/Shanghai");
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto report = [&](const char* name, const char* what) {
    // A benchmark the reporter has no result for, for instance one left out by a filter flag, gets
    // no line.
    if (const auto* paired = reporter.find(name)) {
      const double ratio = paired->counters.at("ratio");
      std::printf(
          "%s of %d tasks: %.2f ms = %.2f x %.2f ms of the baseline (medians; target at "
          "most 2.00) %s\n",
          what, kTasks, paired->counters.at("ours_ms"), ratio, paired->counters.at("baseline_ms"),
          ratio <= 2.0 ? "ok" : "SLOW");
    }
  };
  std::printf("\n");
  report("ImportBesideBaseline", "import");
  report("ExportBesideBaseline", "export");
  benchmark::Shutdown();
  return 0;
}
