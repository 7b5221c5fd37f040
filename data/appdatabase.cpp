/*
 * Describes the whole SQLite database of the application and passes that description to the
 * Database base class, which opens the file and runs the callbacks. Tables, indexes, connection
 * settings, update rules and first rows are each built by a static function, and schema() joins
 * them into one DatabaseSchema. A new file gets its tables first, then its indexes, then its
 * server rows; the index step also serves as the opening callback, so existing files gain indexes
 * added later. The DAOs are made on first use and kept for as long as the database object lives.
 */
#include "data/appdatabase.h"

#include <set>
#include <stdexcept>
#include <utility>

#include "data/devicesdao.h"
#include "data/eventsindaydao.h"
#include "data/globalordersdao.h"
#include "data/independenttasksdao.h"
#include "data/plancategoriesdao.h"
#include "data/planinfosdao.h"
#include "data/planstateindaysdao.h"
#include "data/potentialtasksdao.h"
#include "data/taskprogressdao.h"

namespace qm::data {

FileLocator fileInDocuments(DocumentsFolder documentsFolder) {
  // The folder is asked for when the locator is called, not here, so building an AppDatabase from
  // it does not need the folder to be known yet.
  return [documentsFolder = std::move(documentsFolder)] {
    const std::optional<std::filesystem::path> folder =
        documentsFolder ? documentsFolder() : std::nullopt;
    // An unset function, no folder and an empty path all end here. An empty path has to be refused
    // as well: joined with the file name it would give a relative path, and the database would
    // land in the working directory.
    if (!folder || folder->empty()) {
      throw std::runtime_error("Unable to get application documents directory");
    }
    return *folder / std::string(AppDatabase::fileName);
  };
}

// schema() is evaluated before the base class and the members exist, so neither it nor anything it
// calls may touch this object's state.
AppDatabase::AppDatabase(std::filesystem::path file, model::Scheduler& scheduler)
    : Database(std::move(file), schema(), scheduler) {}

AppDatabase::AppDatabase(FileLocator locator, model::Scheduler& scheduler)
    : Database(std::move(locator), schema(), scheduler) {}

// Defined where the DAO headers are included, because deleting through the unique_ptr slots needs
// the complete types. The slots are destroyed before the Database base, so no DAO outlives the
// connection part of the object.
AppDatabase::~AppDatabase() = default;

namespace {

// Fills the slot on the first call and returns the same object afterwards, so callers share one
// DAO per database. The slot keeps ownership: the reference must not be used after the database is
// gone.
template <class Dao>
Dao& kept(std::unique_ptr<Dao>& slot, AppDatabase& database) {
  if (!slot) {
    slot = std::make_unique<Dao>(database);
  }
  return *slot;
}

}  // namespace

PlanInfosDao& AppDatabase::planInfosDao() {
  return kept(m_planInfosDao, *this);
}
PlanCategoriesDao& AppDatabase::planCategoriesDao() {
  return kept(m_planCategoriesDao, *this);
}
DevicesDao& AppDatabase::devicesDao() {
  return kept(m_devicesDao, *this);
}
EventsInDayDao& AppDatabase::eventsInDayDao() {
  return kept(m_eventsInDayDao, *this);
}
GlobalOrdersDao& AppDatabase::globalOrdersDao() {
  return kept(m_globalOrdersDao, *this);
}
PlanStateInDaysDao& AppDatabase::planStateInDaysDao() {
  return kept(m_planStateInDaysDao, *this);
}
TaskProgressDao& AppDatabase::taskProgressDao() {
  return kept(m_taskProgressDao, *this);
}
PotentialTasksDao& AppDatabase::potentialTasksDao() {
  return kept(m_potentialTasksDao, *this);
}
IndependentTasksDao& AppDatabase::independentTasksDao() {
  return kept(m_independentTasksDao, *this);
}

// The pointers lead to function-local statics, which live until the program ends; callers must not
// delete them. onCreate creates the tables in this order. A table added here reaches new files
// only, since onUpgrade does nothing.
std::vector<const TableBase*> AppDatabase::allTables() {
  static const PlanCategories planCategories;
  static const TaskProgressSituations taskProgressSituations;
  static const PlanInfos planInfos;
  static const PlanStateInDays planStateInDays;
  static const IndependentTasks independentTasks;
  static const PotentialTasks potentialTasks;
  static const EventsInDay eventsInDay;
  static const GlobalOrders globalOrders;
  static const TaskProgressLogs taskProgressLogs;
  static const Devices devices;
  return {&planCategories,  &taskProgressSituations, &planInfos,
          &planStateInDays, &independentTasks,       &potentialTasks,
          &eventsInDay,     &globalOrders,           &taskProgressLogs,
          &devices};
}

namespace {

// The schema's indexes: the plan states' by day, then the lookup indexes.
std::vector<SchemaEntity> allIndexes() {
  // Its statement is kept in a constant of its own, apart from the ten lookup indexes, so this
  // list holds eleven entries.
  std::vector<SchemaEntity> indexes{
      {"idx_date_timezone", std::string(AppDatabase::indexDateTimezone), "plan_state_in_days"}};
  const std::vector<SchemaEntity>& lookup = AppDatabase::lookupIndexes();
  indexes.insert(indexes.end(), lookup.begin(), lookup.end());
  return indexes;
}

}  // namespace

// Tables come before indexes, so running the statements in order never meets an index whose table
// is missing. A table's own entry leaves the last field empty; an index names its table there. Ten
// tables and eleven indexes give 21 entries.
std::vector<SchemaEntity> AppDatabase::allSchemaEntities() {
  std::vector<SchemaEntity> entities;
  for (const TableBase* table : allTables()) {
    entities.push_back({table->sqlName(), table->createStatement(), std::string()});
  }
  for (const SchemaEntity& index : allIndexes()) {
    entities.push_back(index);
  }
  return entities;
}

const std::vector<SchemaEntity>& AppDatabase::lookupIndexes() {
  // The pairs on local_date and start_at_utc find a day's rows already ordered by start. They
  // cannot be searched by start alone, as local_date leads, hence the separate start_at_utc
  // indexes. SQLite uses the two partial trash indexes only for queries whose condition implies
  // deleted = 1.
  static const std::vector<SchemaEntity> indexes = {
      {"idx_independent_tasks_local_date",
       "CREATE INDEX IF NOT EXISTS idx_independent_tasks_local_date ON independent_tasks "
       "(local_date, start_at_utc)",
       "independent_tasks"},
      {"idx_independent_tasks_start_at_utc",
       "CREATE INDEX IF NOT EXISTS idx_independent_tasks_start_at_utc ON independent_tasks "
       "(start_at_utc)",
       "independent_tasks"},
      {"idx_potential_tasks_local_date",
       "CREATE INDEX IF NOT EXISTS idx_potential_tasks_local_date ON potential_tasks "
       "(local_date, start_at_utc)",
       "potential_tasks"},
      {"idx_potential_tasks_start_at_utc",
       "CREATE INDEX IF NOT EXISTS idx_potential_tasks_start_at_utc ON potential_tasks "
       "(start_at_utc)",
       "potential_tasks"},
      {"idx_plan_infos_parent_id",
       "CREATE INDEX IF NOT EXISTS idx_plan_infos_parent_id ON plan_infos (parent_id)",
       "plan_infos"},
      {"idx_independent_tasks_parent_id",
       "CREATE INDEX IF NOT EXISTS idx_independent_tasks_parent_id ON independent_tasks "
       "(parent_id)",
       "independent_tasks"},
      {"idx_potential_tasks_parent_id",
       "CREATE INDEX IF NOT EXISTS idx_potential_tasks_parent_id ON potential_tasks (parent_id)",
       "potential_tasks"},
      // Only the rows in the trash: the clean-up finds the old ones without reading the rest.
      {"idx_independent_tasks_trash",
       "CREATE INDEX IF NOT EXISTS idx_independent_tasks_trash ON independent_tasks (updated_at) "
       "WHERE deleted = 1",
       "independent_tasks"},
      {"idx_potential_tasks_trash",
       "CREATE INDEX IF NOT EXISTS idx_potential_tasks_trash ON potential_tasks (updated_at) "
       "WHERE deleted = 1",
       "potential_tasks"},
      // The progress-log clean-up takes the entries before a moment without reading the rest.
      {"idx_task_progress_logs_created_at",
       "CREATE INDEX IF NOT EXISTS idx_task_progress_logs_created_at ON task_progress_logs "
       "(created_at)",
       "task_progress_logs"},
  };
  return indexes;
}

const std::vector<std::string>& AppDatabase::connectionSettings() {
  // The journal mode is stored in the file, but the other settings last only for the connection
  // and must be set again on each opening. The timeout is in milliseconds, so a locked file is
  // waited for up to 5 seconds; the negative cache size means KiB, about 2 MB, not 2000 pages.
  static const std::vector<std::string> settings = {
      "PRAGMA journal_mode = WAL",  "PRAGMA synchronous = NORMAL", "PRAGMA busy_timeout = 5000",
      "PRAGMA temp_store = MEMORY", "PRAGMA cache_size = -2000",
  };
  return settings;
}

const std::vector<UpdateRule>& AppDatabase::streamUpdateRules() {
  // Each rule ties a write on one table to the writes it implies on others: deleting a category
  // counts as an update of plan_infos, while deleting a plan counts as deletions in both
  // plan_state_in_days and potential_tasks.
  static const std::vector<UpdateRule> rules = {
      {"plan_categories", UpdateKind::delete_, {{"plan_infos", UpdateKind::update}}},
      {"plan_infos", UpdateKind::delete_, {{"plan_state_in_days", UpdateKind::delete_}}},
      {"plan_infos", UpdateKind::delete_, {{"potential_tasks", UpdateKind::delete_}}},
      {"task_progress_situations",
       UpdateKind::delete_,
       {{"task_progress_logs", UpdateKind::delete_}}},
  };
  return rules;
}

std::vector<DevicesCompanion> AppDatabase::serverSeedRows() {
  // Used only while a file is being created, so a change to these rows does not reach existing
  // files.
  return {
      // The built-in inference service, which is also the default address.
      DevicesCompanion::insert("rpraepfnj4", "Infer Server",
                               {.identity = "inferServer", .uri = "builtin:"}),
      DevicesCompanion::insert("pvrydnurb7", "Account Server",
                               {.identity = "accountServer", .uri = "http://localhost:1629"}),
      DevicesCompanion::insert("0190b5c6-7a3e-7c41-9d2b-5e8f1a6c3d47", "Sync Server",
                               {.identity = "syncServer", .uri = "http://localhost:25842"}),
  };
}

DatabaseSchema AppDatabase::schema() {
  DatabaseSchema schema;
  schema.version = schemaVersion;
  schema.pragmas = connectionSettings();
  schema.onCreate = &AppDatabase::onCreate;
  // No migrations exist: a file of an older version is used as it is.
  schema.onUpgrade = [](Database&, int, int) {};
  schema.onOpen = &AppDatabase::ensureIndexes;
  schema.updateRules = streamUpdateRules();
  // A day of many tasks re-reads only the task rows a write touched.
  schema.rowLoggedTables = {"independent_tasks"};
  return schema;
}

void AppDatabase::onCreate(Database& database) {
  // The order matters: ensureIndexes skips an index whose table is missing, and the seed rows need
  // the devices table.
  for (const TableBase* table : allTables()) {
    database.executeUncached(table->createStatement());
  }
  ensureIndexes(database);
  seedServerRows(database);
}

void AppDatabase::ensureIndexes(Database& database) {
  // One read of the schema's names serves every check: it runs on every opening.
  std::set<std::pair<std::string, std::string>> present;
  // Type and name are stored as a pair, such as index with idx_date_timezone, so one set answers
  // for both tables and indexes.
  database.forEach("SELECT type, name FROM sqlite_master",
                   [&](const RowView& row) { present.emplace(row.text(0), row.text(1)); });
  const auto has = [&](std::string_view type, const std::string& name) {
    return present.contains({std::string(type), name});
  };
  // Only the name is compared. An index whose columns or condition change under its old name stays
  // as it was in existing files; a new name is needed for the new form to be made there. The set
  // is not updated after a creation, which works because the names in the list are distinct.
  const auto ensure = [&](const SchemaEntity& entity) {
    // idx_date_timezone has no IF NOT EXISTS: every statement is run unchanged, and only when
    // its index is missing. A file without the table (not this program's) is left as it is.
    if (has("index", entity.name) || !has("table", entity.table)) {
      return;
    }
    database.executeUncached(entity.createStatement);
  };
  for (const SchemaEntity& index : allIndexes()) {
    ensure(index);
  }
}

void AppDatabase::seedServerRows(Database& database) {
  static const Devices devices;
  // The look and the insert share one transaction, so the rows are added as a group.
  database.transaction([&] {
    for (const DevicesCompanion& row : serverSeedRows()) {
      const auto present = database.queryScalar<std::int64_t>(
          "SELECT count(*) FROM devices WHERE app_id = ?", row.appId.value());
      // A row with the same app_id is left untouched, whatever its other columns hold, so
      // repeating the seeding adds no duplicates.
      if (present.value_or(0) == 0) {
        database.insert(devices, row);
      }
    }
  });
}

}  // namespace qm::data
