#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "model/duration.h"
#include "model/enums.h"
#include "model/jsonread.h"
#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

// One change of a progress account's balance, with its reason.
struct TaskPgrLogModel {
  UuidBytes uuid{};
  // The account changed.
  UuidBytes progressId{};
  // Stored in whole milliseconds.
  Duration delta4duration{};
  std::optional<std::int64_t> delta4int{};
  std::optional<double> delta4float{};
  std::int64_t delta4times = 0;
  ProgressLogReason reason = ProgressLogReason::manualAdjust;
  // The change this one reverts.
  std::optional<UuidBytes> revertedLogId{};
  // The task whose action caused the change.
  std::optional<UuidBytes> relatedTaskId{};
  // Epoch milliseconds, as stored.
  std::int64_t createdAt = 0;

  // The ten keys in field order: "delta4duration" in whole microseconds, "reason" by member
  // name, "createdAt" as a JSON string of decimal digits, a missing id as the text "null".
  Json toJson() const;

  friend bool operator==(const TaskPgrLogModel&, const TaskPgrLogModel&) = default;
  std::size_t hash() const;
  std::string toString() const;
  friend std::ostream& operator<<(std::ostream& out, const TaskPgrLogModel& value) {
    return out << value.toString();
  }
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::TaskPgrLogModel> {
  std::size_t operator()(const qm::model::TaskPgrLogModel& value) const noexcept {
    return value.hash();
  }
};
