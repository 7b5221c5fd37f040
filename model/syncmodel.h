#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "model/enums.h"
#include "model/jsonread.h"
#include "model/valuerecord.h"

namespace qm::model {

struct SyncModelChanges;

// The sync bookkeeping every synchronised row carries.
struct SyncModel {
  std::int64_t version = 0;
  SyncStatus syncStatus = SyncStatus::pending;
  std::string lastModifiedBy{};
  bool enableSync = true;

  // Version 0, pending, no modifier, sync enabled: the state of everything made locally.
  static SyncModel initial() { return SyncModel{}; }

  // "version", "syncStatus" (the member name), "lastModifiedBy", "enableSync".
  Json toJson() const;
  // JSON null gives initial(); missing or null keys give version 0, pending, "" and true. Throws
  // std::invalid_argument for a status that names no member and TypeError for a value of the
  // wrong kind (a non-object included).
  static SyncModel fromJson(const Json& value);

  friend bool operator==(const SyncModel&, const SyncModel&) = default;
  std::size_t hash() const { return hashFields(version, syncStatus, lastModifiedBy, enableSync); }
  std::string toString() const;
  SyncModel copyWith(const SyncModelChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const SyncModel& value) {
    return out << value.toString();
  }
};

struct SyncModelChanges {
  std::optional<std::int64_t> version{};
  std::optional<SyncStatus> syncStatus{};
  std::optional<std::string> lastModifiedBy{};
  std::optional<bool> enableSync{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::SyncModel> {
  std::size_t operator()(const qm::model::SyncModel& value) const noexcept { return value.hash(); }
};
