#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data/sqlvalue.h"
#include "model/enums.h"
#include "model/uuidbytes.h"

namespace qm::data {

// A value of a row's JSON map, still in its in-memory type: the exporter turns UUIDs into text
// and the sync status into its name when it writes JSON.
using RowJsonValue = std::variant<std::nullptr_t, std::int64_t, double, bool, std::string,
                                  model::UuidBytes, model::SyncStatus>;

// Column name to value, in column order.
using RowJson = std::vector<std::pair<std::string, RowJsonValue>>;

// Column name to the SQL value written, in column order.
using ColumnValues = std::vector<std::pair<std::string, SqlValue>>;

}  // namespace qm::data
