#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "model/jsonread.h"
#include "model/syncmodel.h"
#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

struct PlanCatgChanges;

// A plan category.
struct PlanCatg {
  UuidBytes uuid{};
  std::string name{};
  std::string desc{};
  std::int64_t seq = 0;
  bool closed = false;
  bool deleted = false;
  SyncModel sync{};

  // The uncategorised category: zero uuid, no name, seq 1.
  static PlanCatg empty();

  // "uuid", "name", "desc", "seq", "closed", "deleted", "sync".
  Json toJson() const;

  friend bool operator==(const PlanCatg&, const PlanCatg&) = default;
  std::size_t hash() const;
  std::string toString() const;
  // closed, deleted and sync are always carried over.
  PlanCatg copyWith(const PlanCatgChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const PlanCatg& value) {
    return out << value.toString();
  }
};

struct PlanCatgChanges {
  std::optional<UuidBytes> uuid{};
  std::optional<std::string> name{};
  std::optional<std::string> desc{};
  std::optional<std::int64_t> seq{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::PlanCatg> {
  std::size_t operator()(const qm::model::PlanCatg& value) const noexcept { return value.hash(); }
};
