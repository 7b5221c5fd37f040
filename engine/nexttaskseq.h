#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/datetime.h"

namespace qm::data {
class AppDatabase;
}  // namespace qm::data

namespace qm::engine {

// The order key of a new top-level task of a date (or of the tasks without a date): right
// before the first item that is not done, after the last one when all are done, 128 on an empty
// day. When the neighbours leave no room the day's order rows are renumbered first and the new
// task gets 128, in front of every renumbered key. On a day stored with more tasks than its list
// reads (model::kListReadLimit) the key is placed among the tasks the list reads, the ones the
// user sees: reading the whole day for every new task, a plan's included, would hold the window
// for seconds. An equal key is settled by the task's own seq and uuid.
std::int64_t nextTaskSeqForDate(data::AppDatabase& database,
                                const std::optional<model::DateTime>& date,
                                const std::optional<std::string>& zone);

}  // namespace qm::engine
