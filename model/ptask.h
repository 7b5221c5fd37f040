#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "model/datefunctions.h"
#include "model/datetime.h"
#include "model/jsonread.h"
#include "model/linkmodel.h"
#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

struct PTaskChanges;

// A potential task: what a plan would produce on a future day, shown as a preview until the day
// is generated.
struct PTask {
  std::optional<UuidBytes> uuid{};
  UuidBytes planPk{};
  // Present only for a sub-item; then only its parentId is set.
  std::optional<LinkModel> link{};
  // emptyDate() when the potential task has no day.
  DateTime whichDay = emptyDate();
  std::optional<std::string> timezone{};
  std::int64_t seq = 0;
  // Only the clock part counts.
  std::optional<DateTime> startTime{};
  std::string content{};
  bool deleted = false;
  // Set once the user edited, deleted or restored it.
  bool changed = false;

  // The ten keys in field order; "link" and the optional values as JSON null, a missing uuid as
  // the text "null". Never read back.
  Json toJson() const;

  friend bool operator==(const PTask&, const PTask&) = default;
  std::size_t hash() const;
  std::string toString() const;
  PTask copyWith(const PTaskChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const PTask& value) {
    return out << value.toString();
  }
};

struct PTaskChanges {
  Update<UuidBytes> uuid{};
  std::optional<std::int64_t> seq{};
  Update<DateTime> startTime{};
  std::optional<std::string> content{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::PTask> {
  std::size_t operator()(const qm::model::PTask& value) const noexcept { return value.hash(); }
};
