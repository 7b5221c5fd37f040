#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/sqlparam.h"
#include "model/enums.h"
#include "model/uuidbytes.h"

namespace qm::data {

// The columns whose program-side kind differs from the stored one go through these. They hold
// no state; every column that uses one shares it.

// UUIDs as 16-byte BLOBs.
struct UuidBlobConverter {
  // A new array with a copy of the bytes, so nothing done to it can reach the value.
  static std::vector<std::uint8_t> toSql(const model::UuidBytes& value);
  // Copies the bytes; any length but 16 throws std::invalid_argument
  // "UUID must be 16 bytes, got N".
  static model::UuidBytes fromSql(std::span<const std::uint8_t> bytes);
};

// The same for UUID references: none is NULL and NULL is none. The all-zero UUID means "no
// link" everywhere, so it is written as NULL too.
struct NullableUuidBlobConverter {
  static std::optional<std::vector<std::uint8_t>> toSql(
      const std::optional<model::UuidBytes>& value);
  static std::optional<model::UuidBytes> fromSql(
      const std::optional<std::vector<std::uint8_t>>& bytes);
};

// Optional texts in NOT NULL columns: none is stored as "" and "" reads as none.
struct NullableTextConverter {
  static std::string toSql(const std::optional<std::string>& value);
  static std::optional<std::string> fromSql(std::string_view stored);
};

// SyncStatus by name; a name of no member reads as pending.
struct SyncStatusConverter {
  static std::string_view toSql(model::SyncStatus value);
  static model::SyncStatus fromSql(std::string_view stored);
};

// TaskType by name; a name of no member throws std::invalid_argument
// "No enum value with that name".
struct TaskTypeConverter {
  static std::string_view toSql(model::TaskType value);
  static model::TaskType fromSql(std::string_view stored);
};
inline constexpr TaskTypeConverter taskTypeConverter{};

// The stored enumerations bind as their names, so a DAO may pass them as parameters.
template <>
struct SqlParam<model::SyncStatus> {
  static void bind(Statement& s, int i, model::SyncStatus v) {
    bindTextParam(s, i, SyncStatusConverter::toSql(v));
  }
};

template <>
struct SqlParam<model::TaskType> {
  static void bind(Statement& s, int i, model::TaskType v) {
    bindTextParam(s, i, TaskTypeConverter::toSql(v));
  }
};

}  // namespace qm::data
