/*
 * Finds the first open item of the day's list and takes a key in the gap before it, respacing the
 * stored keys when that gap is used up, so a call may write and belongs in the transaction that
 * inserts the task.
 */
#include "engine/nexttaskseq.h"

#include <algorithm>
#include <span>

#include "data/globalordersdao.h"
#include "engine/orderkeys.h"
#include "engine/tasklistsource.h"

namespace qm::engine {

std::int64_t nextTaskSeqForDate(data::AppDatabase& database,
                                const std::optional<model::DateTime>& date,
                                const std::optional<std::string>& zone) {
  const std::vector<model::TaskWrapper> items = loadDayItems(database, date, zone, false, false);
  if (items.empty()) {
    return kFirstTaskKey;
  }
  const auto keyOf = [](const model::TaskWrapper& item) { return item.seq(); };
  const std::span<const model::TaskWrapper> view(items);
  if (!date) {
    // The undated list is never renumbered here.
    return orderKeyAtIndex(view, items.size(), keyOf).key;
  }
  const auto open = std::find_if(items.begin(), items.end(),
                                 [](const model::TaskWrapper& item) { return !item.isDone(); });
  if (open == items.end()) {
    return orderKeyAtIndex(view, items.size(), keyOf).key;
  }
  const OrderKey placed =
      orderKeyAtIndex(view, static_cast<std::size_t>(open - items.begin()), keyOf);
  // Neighbours 7 and 8 average to 7, the same as the earlier key, so nothing fits between them
  // until the day is respaced.
  if (placed.gapUsedUp) {
    data::GlobalOrdersDao(database).respaceOrdersOfDate(date, zone);
    return kFirstTaskKey;
  }
  return placed.key;
}

}  // namespace qm::engine
