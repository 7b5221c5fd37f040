// Text pasted into a day's task import: lines or task JSON. An import either stores its tasks,
// each with its order row and parent links within the paste, or answers a message and stores
// nothing; the day then still loads, no two of its items under one key.
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/tasklistsource.h"
#include "exchange/taskimport.h"
#include "model/datetime.h"
#include "services/applocalizations.h"
#include "tests/fuzz/fuzzdatabase.h"
#include "tests/fuzz/fuzztarget.h"

namespace {

constexpr std::string_view kTasks = "SELECT count(*) FROM independent_tasks";
constexpr std::string_view kOrders = "SELECT count(*) FROM global_orders";
constexpr std::string_view kTasksWithoutOrder =
    "SELECT count(*) FROM independent_tasks WHERE NOT EXISTS (SELECT 1 FROM global_orders WHERE "
    "global_orders.entity_uuid = independent_tasks.uuid AND global_orders.entity_type = 'task')";

// Parent links that lead nowhere, or around in a circle.
constexpr std::string_view kDanglingParents =
    "SELECT count(*) FROM independent_tasks AS child WHERE child.parent_id IS NOT NULL AND NOT "
    "EXISTS (SELECT 1 FROM independent_tasks AS parent WHERE parent.uuid = child.parent_id)";
constexpr std::string_view kParentCycles =
    "WITH RECURSIVE up(start, at, depth) AS (SELECT uuid, parent_id, 1 FROM independent_tasks "
    "WHERE parent_id IS NOT NULL UNION ALL SELECT up.start, t.parent_id, up.depth + 1 FROM up "
    "JOIN independent_tasks AS t ON t.uuid = up.at WHERE t.parent_id IS NOT NULL AND up.depth < "
    "10000) SELECT count(*) FROM up WHERE at = start";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(qm::fuzz::textOf(data, size));
  static qm::fuzz::FuzzDatabase fixture;
  fixture.clear();
  // An input of even length is imported into a day, one of odd length into the undated list.
  const std::optional<qm::model::DateTime> day =
      size % 2 == 0 ? std::optional(qm::model::DateTime::local(2025, 3, 14)) : std::nullopt;
  const std::optional<std::string> zone = std::nullopt;

  const std::int64_t tasksBefore = fixture.count(kTasks);
  const std::int64_t ordersBefore = fixture.count(kOrders);
  std::optional<std::string> message;
  try {
    message =
        qm::exchange::importTasksFromText(fixture.db, qm::services::lookupAppLocalizations("en"),
                                          &fixture.reminders, text, day, zone);
  } catch (const std::exception& e) {
    qm::fuzz::fault("the task import failed", e.what());
  }
  if (message) {
    if (message->empty()) {
      qm::fuzz::fault("the task import answered an empty message");
    }
    if (fixture.count(kTasks) != tasksBefore || fixture.count(kOrders) != ordersBefore) {
      qm::fuzz::fault("a refused task import stored rows", *message);
    }
    return 0;
  }
  if (fixture.count(kTasksWithoutOrder) != 0) {
    qm::fuzz::fault("an imported task has no order row");
  }
  if (fixture.count(kDanglingParents) != 0 || fixture.count(kParentCycles) != 0) {
    qm::fuzz::fault("an imported task's parent link leads nowhere or in a circle");
  }
  std::vector<qm::model::TaskWrapper> items;
  try {
    items = qm::engine::loadDayItems(fixture.db, day, zone);
  } catch (const std::exception& e) {
    qm::fuzz::fault("the day of the imported tasks does not load", e.what());
  }
  std::set<std::int64_t> keys;
  for (const qm::model::TaskWrapper& item : items) {
    if (!keys.insert(item.seq()).second) {
      qm::fuzz::fault("two tasks of the day share an order key", std::to_string(item.seq()));
    }
  }
  return 0;
}
