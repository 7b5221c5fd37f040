#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/database.h"
#include "data/devices.h"
#include "data/eventsinday.h"
#include "data/globalorders.h"
#include "data/independenttasks.h"
#include "data/plancategories.h"
#include "data/planinfos.h"
#include "data/planstateindays.h"
#include "data/potentialtasks.h"
#include "data/taskprogresslogs.h"
#include "data/taskprogresssituations.h"
#include "model/clock.h"
#include "model/scheduler.h"

namespace qm::data {

class DevicesDao;
class EventsInDayDao;
class GlobalOrdersDao;
class IndependentTasksDao;
class PlanCategoriesDao;
class PlanInfosDao;
class PlanStateInDaysDao;
class PotentialTasksDao;
class TaskProgressDao;

// The current time in whole milliseconds since the epoch (rounded toward minus infinity): the
// default of every created_at and updated_at, and what the writers put into updated_at.
inline std::int64_t nowMillisBigInt() {
  return model::nowMillis();
}

// Where the user's documents folder is, or none when the platform has none. The composition root
// gives the platform's look-up (XDG_DOCUMENTS_DIR on Linux), which may differ from $HOME/Documents.
using DocumentsFolder = std::function<std::optional<std::filesystem::path>()>;
// "quillmor.db" in the documents folder; fails with "Unable to get application documents
// directory" when there is none.
FileLocator fileInDocuments(DocumentsFolder documentsFolder);

// A table or index of the schema with the statement that creates it.
struct SchemaEntity {
  std::string name;
  std::string createStatement;
  // For an index, the table it is on.
  std::string table;
};

// The program's database: the file "quillmor.db" with its ten tables and indexes at schema
// version 72, its connection settings, the three seeded server rows and the update rules that
// widen what watchers are told. It opens on its first statement. The composition root makes the
// program's one object and hands it down; each object stands alone, so tests make their own.
class AppDatabase : public Database {
 public:
  static constexpr int schemaVersion = 72;
  static constexpr std::string_view fileName = "quillmor.db";
  static constexpr std::string_view indexDateTimezone =
      "CREATE INDEX idx_date_timezone ON plan_state_in_days (date, timezone)";

  // A database over the given file (tests, tools).
  AppDatabase(std::filesystem::path file, model::Scheduler& scheduler);
  AppDatabase(FileLocator locator, model::Scheduler& scheduler);
  ~AppDatabase() override;

  const PlanCategories& planCategories() const { return m_planCategories; }
  const TaskProgressSituations& taskProgressSituations() const { return m_taskProgressSituations; }
  const PlanInfos& planInfos() const { return m_planInfos; }
  const PlanStateInDays& planStateInDays() const { return m_planStateInDays; }
  const IndependentTasks& independentTasks() const { return m_independentTasks; }
  const PotentialTasks& potentialTasks() const { return m_potentialTasks; }
  const EventsInDay& eventsInDay() const { return m_eventsInDay; }
  const GlobalOrders& globalOrders() const { return m_globalOrders; }
  const TaskProgressLogs& taskProgressLogs() const { return m_taskProgressLogs; }
  const Devices& devices() const { return m_devices; }

  // The data-access objects of this database, each made on first use and then kept, so that
  // every part reaches them through the one database object.
  PlanInfosDao& planInfosDao();
  PlanCategoriesDao& planCategoriesDao();
  DevicesDao& devicesDao();
  EventsInDayDao& eventsInDayDao();
  GlobalOrdersDao& globalOrdersDao();
  PlanStateInDaysDao& planStateInDaysDao();
  TaskProgressDao& taskProgressDao();
  PotentialTasksDao& potentialTasksDao();
  IndependentTasksDao& independentTasksDao();

  // The ten tables in creation order.
  static std::vector<const TableBase*> allTables();
  // The day lists select tasks by local_date or by a range of start_at_utc, the undated list by
  // local_date "" and start_at_utc 0; these indexes of each task table keep them from scanning
  // the whole history. Plans and tasks find (and delete with their parent) their sub-items by
  // parent_id; the trash clean-up finds the deleted rows by the time they were deleted, the
  // progress-log clean-up the old entries by the time they were written.
  static const std::vector<SchemaEntity>& lookupIndexes();
  // The ten tables, then idx_date_timezone, then the lookup indexes.
  static std::vector<SchemaEntity> allSchemaEntities();
  // Run in this order on every opening.
  static const std::vector<std::string>& connectionSettings();
  // A delete of a category counts as an update of the plans, a delete of a plan as deletes of
  // its plan states and potential tasks, a delete of a progress account as one of its log.
  static const std::vector<UpdateRule>& streamUpdateRules();
  // The server rows seeded at creation, in order.
  static std::vector<DevicesCompanion> serverSeedRows();
  static DatabaseSchema schema();

  // Creates the tables, the index and the seed rows. Safe over what an interrupted creation by
  // an older program left behind: the tables are created if missing, the index and each seed
  // row only when absent.
  static void onCreate(Database& database);
  static void seedServerRows(Database& database);
  // Creates idx_date_timezone and each lookup index that is missing on a table that exists, at
  // every opening: a file made before an index was added gets it too.
  static void ensureIndexes(Database& database);

 private:
  PlanCategories m_planCategories;
  TaskProgressSituations m_taskProgressSituations;
  PlanInfos m_planInfos;
  PlanStateInDays m_planStateInDays;
  IndependentTasks m_independentTasks;
  PotentialTasks m_potentialTasks;
  EventsInDay m_eventsInDay;
  GlobalOrders m_globalOrders;
  TaskProgressLogs m_taskProgressLogs;
  Devices m_devices;

  std::unique_ptr<PlanInfosDao> m_planInfosDao;
  std::unique_ptr<PlanCategoriesDao> m_planCategoriesDao;
  std::unique_ptr<DevicesDao> m_devicesDao;
  std::unique_ptr<EventsInDayDao> m_eventsInDayDao;
  std::unique_ptr<GlobalOrdersDao> m_globalOrdersDao;
  std::unique_ptr<PlanStateInDaysDao> m_planStateInDaysDao;
  std::unique_ptr<TaskProgressDao> m_taskProgressDao;
  std::unique_ptr<PotentialTasksDao> m_potentialTasksDao;
  std::unique_ptr<IndependentTasksDao> m_independentTasksDao;
};

}  // namespace qm::data
