#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/database.h"
#include "model/datetime.h"
#include "model/enums.h"
#include "model/stream.h"
#include "model/taskwrapper.h"
#include "model/uuidbytes.h"

namespace qm::data {

class AppDatabase;

// The order rows of the task lists (global_orders: one row per listed item, by entity type and
// uuid, with the item's order key in seq) and the ordered lists of a day built from them.
class GlobalOrdersDao {
 public:
  explicit GlobalOrdersDao(AppDatabase& database) : m_database(database) {}

  // A day's real tasks, or the tasks without a date for none, each with its order row's key: a
  // task without an order row comes first under its own seq. At most model::kListReadLimit of
  // them, in the order the day index holds them, then sorted: every task the program itself puts
  // on a list fits. Equal keys are ordered by the task's seq, then its uuid, so a list always
  // comes out the same way. Deleted tasks only when asked for. A task row that cannot be read is
  // left out with a warning; one whose order row cannot be read is listed under its own seq.
  std::vector<model::TaskWrapper> loadTasksOfDate(const std::optional<model::DateTime>& date,
                                                  const std::optional<std::string>& zone,
                                                  bool includeDeleted = false);
  // The same list, emitted when first listened to and again after every write to the tasks or
  // the order rows.
  model::Stream<std::vector<model::TaskWrapper>> watchTasksOfDate(
      std::optional<model::DateTime> date, std::optional<std::string> zone,
      bool includeDeleted = false);

  // How many tasks the day's list (as loadTasksOfDate reads it) would hold without its bound,
  // counted no further than `most` + 1, so that a day of any size answers at once.
  std::size_t countTasksOfDate(const std::optional<model::DateTime>& date,
                               const std::optional<std::string>& zone, std::size_t most,
                               bool includeDeleted = false);
  // The same count exactly when the list holds more than model::kMaxTasksPerDay (its tasks are
  // counted in full then), else counted no further than one past the bound.
  std::size_t listSize(const std::optional<model::DateTime>& date,
                       const std::optional<std::string>& zone, bool includeDeleted = false);
  // listSize, emitted when first listened to and again after every write to the tasks. An
  // unknown zone is the stream's error.
  model::Stream<std::size_t> watchListSize(std::optional<model::DateTime> date,
                                           std::optional<std::string> zone,
                                           bool includeDeleted = false);

  // A day's potential tasks with their plans, by order key (then seq, then uuid). A potential
  // task without an order row, or whose plan row is gone, is not listed; a soft-deleted plan
  // still is. A potential task or plan row that cannot be read is left out with a warning.
  std::vector<model::TaskWrapper> loadPotentialTasksOfDate(const model::DateTime& date,
                                                           const std::optional<std::string>& zone,
                                                           bool includeDeleted = false);
  model::Stream<std::vector<model::TaskWrapper>> watchPotentialTasksOfDate(
      model::DateTime date, std::optional<std::string> zone, bool includeDeleted = false);

  // A new order row for the item (sync_status "pending", enable_sync true). A second row for the
  // same item fails on the table's UNIQUE constraint; inside the caller's transaction that rolls
  // the caller's whole write back.
  void insertOrder(model::TaskType type, const model::UuidBytes& entityUuid, std::int64_t key);
  struct Entry {
    model::UuidBytes entityUuid;
    std::int64_t key = 0;
  };
  // One such row per entry, in order; the caller holds the transaction.
  void insertOrders(model::TaskType type, const std::vector<Entry>& entries);
  // Stores the items as rows of `table` (toRow gives each its new row, uuid included) and an
  // order row for each under the item's seq, in one transaction; the new uuids in item order.
  template <class Table, class Item, class ToRow>
  std::vector<model::UuidBytes> insertListed(const Table& table, model::TaskType type,
                                             const std::vector<Item>& items, ToRow toRow) {
    std::vector<typename Table::Companion> rows;
    std::vector<Entry> orders;
    std::vector<model::UuidBytes> uuids;
    rows.reserve(items.size());
    orders.reserve(items.size());
    uuids.reserve(items.size());
    for (const Item& item : items) {
      rows.push_back(toRow(item));
      uuids.push_back(rows.back().uuid.value());
      orders.push_back({uuids.back(), item.seq});
    }
    Database& database = rowDatabase();
    database.transaction([&] {
      database.insertRows(table, rows);
      insertOrders(type, orders);
    });
    return uuids;
  }
  void deleteOrder(model::TaskType type, const model::UuidBytes& entityUuid);
  // Nothing for an empty list; else all of them in one transaction.
  void deleteOrders(model::TaskType type, const std::vector<model::UuidBytes>& entityUuids);

  // Gives the order rows of the day's real and potential tasks (deleted ones too) a fresh run of
  // keys in their current order, each row marked "pending", in one transaction. Without a date:
  // respaceUndatedOrders.
  void respaceOrdersOfDate(const std::optional<model::DateTime>& date,
                           const std::optional<std::string>& zone);
  // The same for the order rows of the real tasks without a date.
  void respaceUndatedOrders();

  // Removes the order rows whose item no longer exists; returns how many.
  std::int64_t deleteOrphanOrders();

  // One step of the same removal, over the next `limit` order rows (at least one) in rowid order
  // after `afterRowid` (0 at the start), in its own transaction and writing nothing when none of
  // them lost its item: how many it removed, and the rowid the next step goes on after, none
  // once the step reached the end of the table. The steps from 0 to the end remove what
  // deleteOrphanOrders would, each reading no more than its own rows.
  struct OrphanStep {
    std::int64_t removed = 0;
    std::optional<std::int64_t> next;
  };
  OrphanStep deleteOrphanOrdersAfter(std::int64_t afterRowid, std::int64_t limit);

 private:
  // The database as its base class: the templates above need a complete type, and the header
  // only declares AppDatabase.
  Database& rowDatabase();
  void respace(const std::vector<std::int64_t>& orderRowids);
  // Removes the orphan order rows with a rowid above `afterRowid` and at most `throughRowid`, in
  // one transaction that writes nothing when there are none; how many it removed.
  std::int64_t deleteOrphansBetween(std::int64_t afterRowid, std::int64_t throughRowid);

  AppDatabase& m_database;
};

}  // namespace qm::data
