/*
 * Fills a database with a fixed set of linked rows and turns a database into its export text, so a
 * test can compare or reload a known document. Ids come from small numbers grouped by table (1 for
 * days, 10 for categories, 20 for progress accounts, up to 60 for orders), and rows refer to each
 * other by repeating those numbers. A row's number and the references to it therefore have to
 * change together. The JSON columns are written by the model classes themselves, so they hold text
 * in the form the models produce.
 */
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "data/appdatabase.h"
#include "exchange/fullexport.h"
#include "model/assign.h"
#include "model/enums.h"
#include "model/planmodel.h"
#include "model/stylemodel.h"
#include "model/uuidbytes.h"
#include "services/applocalizations.h"

namespace qm::test {

// Fixed ids, so the rows of a case can be named.
inline model::UuidBytes fixedUuid(std::uint8_t n) {
  // Sixteen bytes with 1 first, n last and zeros between, so different n give different ids:
  // fixedUuid(20) ends in 0x14. An n above 255 would wrap and could repeat an id.
  std::vector<std::uint8_t> bytes(16, 0);
  bytes[0] = 0x01;
  bytes[15] = n;
  return model::UuidBytes(bytes);
}

// Builds the plan through the model, so the text has whatever other fields PlanModel writes, not
// just the description.
inline std::string planJson(const std::string& desc) {
  return model::PlanModel::create(model::Json(desc)).toJsonString();
}

inline std::string assignJson() {
  return model::Assign{}.toJson().dump();
}

// Only the reminder flag is changed; the rest of the style keeps its defaults.
inline std::string reminderStyleJson() {
  model::StyleModel style;
  style.reminder = true;
  return style.toJson().dump();
}

// Rows in all seven exported tables and in one that is not exported, with the values that are
// easy to lose on the way: nulls and set values of every nullable column, texts that need
// escapes or are not ASCII, fractions, negative and large integers, every sync status, a task
// with a reminder id, a deleted row of each kind that can be deleted. Every task has its order
// row.
inline void fillEveryTable(data::AppDatabase& db) {
  // The first day is pending, synced and has no time zone; the second is in conflict, not synced
  // and has one. Their update times differ by 1, so a mix-up of the two rows shows.
  for (int i = 0; i < 2; ++i) {
    data::EventsInDayCompanion day;
    day.uuid = fixedUuid(static_cast<std::uint8_t>(1 + i));
    day.updatedAt = std::int64_t{1741939200000} + i;
    day.createdAt = std::int64_t{1741939100000};
    day.version = 3;
    day.syncStatus = i == 0 ? model::SyncStatus::pending : model::SyncStatus::conflict;
    day.lastModifiedBy = "device-a";
    day.enableSync = i == 0;
    // Both branches spell out the optional because a bare nullopt and a string literal have no
    // common type.
    day.timezone = i == 0 ? std::optional<std::string>() : std::optional<std::string>("Asia/Tokyo");
    day.date = i == 0 ? "2025-03-14" : "2025-03-15";
    day.planIsUpdated = i == 0;
    db.insert(db.eventsInDay(), day);
  }

  data::PlanCategoriesCompanion category;
  category.uuid = fixedUuid(10);
  category.updatedAt = std::int64_t{-5};
  category.createdAt = std::int64_t{0};
  category.syncStatus = model::SyncStatus::applied;
  // The space after \x01 ends the escape, which would otherwise take in any hex digits that
  // follow.
  category.name = "Work \"quoted\" \\ back\nslash\ttab \x01 工作 😀";
  category.desc = "";
  // The smallest 64-bit value is written as a subtraction because 9223372036854775808 does not fit
  // a signed literal before the minus is applied.
  category.seq = -9223372036854775807LL - 1;
  category.closed = true;
  category.deleted = false;
  db.insert(db.planCategories(), category);
  // The same companion is filled again for the second row, so whatever is not set here, such as
  // the times and the description, repeats the first row.
  category.uuid = fixedUuid(11);
  category.name = "Gone";
  // The largest 64-bit value cannot be held exactly by a double, so a number that passes through
  // one on the way comes back changed.
  category.seq = 9223372036854775807LL;
  category.closed = false;
  category.deleted = true;
  category.syncStatus = model::SyncStatus::ignore;
  db.insert(db.planCategories(), category);

  data::TaskProgressSituationsCompanion account;
  account.uuid = fixedUuid(20);
  account.updatedAt = std::int64_t{1741939200001};
  account.createdAt = std::int64_t{1741939200000};
  account.name = "Reading";
  account.desc = "pages";
  account.duration = 3600000;
  account.times = 4;
  account.intValue = std::int64_t{-12};
  // 0.1 has no exact binary form, so it survives only if enough digits are written.
  account.floatValue = 0.1;
  account.unit = "页";
  account.mode = "custom_float";
  account.direction = "forward";
  account.seq = 1;
  account.deleted = false;
  db.insert(db.taskProgressSituations(), account);
  // The second account turns the three nullable columns to null and covers the other direction and
  // the deleted state.
  account.uuid = fixedUuid(21);
  account.intValue = std::nullopt;
  account.floatValue = std::nullopt;
  account.unit = std::nullopt;
  account.mode = "time";
  account.direction = "reverse";
  account.deleted = true;
  db.insert(db.taskProgressSituations(), account);

  data::TaskProgressLogsCompanion log;
  log.uuid = fixedUuid(30);
  log.updatedAt = std::int64_t{1741939200002};
  log.createdAt = std::int64_t{1741939200002};
  log.progressId = fixedUuid(20);
  log.delta4duration = -60000;
  log.delta4int = std::int64_t{5};
  log.delta4float = 2.5e-7;
  log.delta4times = 1;
  log.reason = "manualAdjust";
  log.revertedLogId = std::nullopt;
  // Task 50 is inserted further down, so at this point the log names a task that is not in the
  // table yet.
  log.relatedTaskId = fixedUuid(50);
  db.insert(db.taskProgressLogs(), log);
  log.uuid = fixedUuid(31);
  log.progressId = fixedUuid(21);
  log.delta4int = std::nullopt;
  log.delta4float = 1e300;
  log.reason = "revert";
  log.revertedLogId = fixedUuid(30);
  log.relatedTaskId = std::nullopt;
  db.insert(db.taskProgressLogs(), log);

  data::PlanInfosCompanion plan;
  plan.uuid = fixedUuid(40);
  plan.updatedAt = std::int64_t{1741939200003};
  plan.createdAt = std::int64_t{1741939200003};
  plan.timezone = std::nullopt;
  plan.seq = 2;
  plan.json = planJson("Daily review");
  plan.tagsJoined = "a,b";
  plan.category = fixedUuid(10);
  plan.off = false;
  plan.deleted = false;
  plan.comment = "评论";
  plan.progressId = fixedUuid(20);
  plan.parentId = std::nullopt;
  db.insert(db.planInfos(), plan);
  plan.uuid = fixedUuid(41);
  plan.timezone = "Europe/Berlin";
  plan.json = planJson("Sub plan");
  plan.category = std::nullopt;
  plan.off = true;
  plan.deleted = true;
  plan.progressId = std::nullopt;
  // Plan 41 is a child of plan 40, and its category and progress are null where the parent's are
  // set.
  plan.parentId = fixedUuid(40);
  db.insert(db.planInfos(), plan);

  data::IndependentTasksCompanion task;
  task.uuid = fixedUuid(50);
  task.updatedAt = std::int64_t{1741939200004};
  task.createdAt = std::int64_t{1741939200004};
  task.version = 7;
  task.enableSync = true;
  task.timezone = "Asia/Shanghai";
  task.timeType = "absolute";
  // This instant is 01:30 UTC on 2025-03-20, which is 09:30 in Shanghai at UTC+8, so it agrees
  // with the local date and time below. Change the three together.
  task.startAtUtc = 1742434200000;
  task.localDate = "2025-03-20";
  task.localTime = "09:30:00";
  task.planPk = fixedUuid(40);
  task.seq = 100;
  task.content = "Write the report";
  task.assign = assignJson();
  task.style = reminderStyleJson();
  task.tagsJoined = "";
  task.done = false;
  task.deleted = false;
  task.progressId = fixedUuid(20);
  task.parentId = std::nullopt;
  task.notificationId = std::int64_t{77};
  task.completedAt = std::nullopt;
  db.insert(db.independentTasks(), task);
  // The second task swaps null and set values with the first: no zone, local time, plan, style or
  // reminder id, but a parent and a completion time. Its assign text is carried over.
  task.uuid = fixedUuid(51);
  task.timezone = std::nullopt;
  task.timeType = "floating";
  task.startAtUtc = 0;
  task.localDate = std::nullopt;
  task.localTime = std::nullopt;
  task.planPk = std::nullopt;
  task.seq = 101;
  task.content = "Sub-task, done and deleted";
  task.style = std::nullopt;
  task.done = true;
  task.deleted = true;
  task.progressId = std::nullopt;
  task.parentId = fixedUuid(50);
  task.notificationId = std::nullopt;
  task.completedAt = std::int64_t{1741939300000};
  db.insert(db.independentTasks(), task);

  // Pairs order 60 with task 50 and order 61 with task 51, at seq 1000 and 1001. A further task
  // needs the loop extended to keep its order row.
  for (int i = 0; i < 2; ++i) {
    data::GlobalOrdersCompanion order;
    order.uuid = fixedUuid(static_cast<std::uint8_t>(60 + i));
    order.updatedAt = std::int64_t{1741939200005};
    order.createdAt = std::int64_t{1741939200005};
    order.entityType = model::TaskType::task;
    order.entityUuid = fixedUuid(static_cast<std::uint8_t>(50 + i));
    order.seq = 1000 + i;
    db.insert(db.globalOrders(), order);
  }
  data::GlobalOrdersCompanion pTaskOrder;
  pTaskOrder.uuid = fixedUuid(62);
  pTaskOrder.updatedAt = std::int64_t{1741939200005};
  pTaskOrder.createdAt = std::int64_t{1741939200005};
  pTaskOrder.entityType = model::TaskType::pTask;
  // Id 70 is also given to the potential task inserted below, so this exported order points to a
  // row of the table that is left out of the export.
  pTaskOrder.entityUuid = fixedUuid(70);
  pTaskOrder.seq = 5;
  db.insert(db.globalOrders(), pTaskOrder);

  // Not part of the document.
  db.insert(db.potentialTasks(), data::PotentialTasksCompanion::insert(
                                     "", "floating", 0, "2025-03-14", "", fixedUuid(70),
                                     fixedUuid(40), 1, "potential", false, false));
}

// Collects the data first and then formats it, giving the whole export as one string.
inline std::string exportOf(data::AppDatabase& db) {
  return exchange::exportText(exchange::exportAllData(db));
}

// The two localisations the exchange texts are chosen from.
inline const services::AppLocalizations& englishTexts() {
  return services::lookupAppLocalizations("en");
}
inline const services::AppLocalizations& chineseTexts() {
  return services::lookupAppLocalizations("zh");
}

}  // namespace qm::test
