#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

struct LinkModelChanges;

// The parent link and the progress-account link of a plan or task; either may be none.
struct LinkModel {
  std::optional<UuidBytes> parentId{};
  std::optional<UuidBytes> progressId{};

  static LinkModel empty() { return LinkModel{}; }

  friend bool operator==(const LinkModel&, const LinkModel&) = default;
  std::size_t hash() const { return hashFields(parentId, progressId); }
  std::string toString() const;
  LinkModel copyWith(const LinkModelChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const LinkModel& value) {
    return out << value.toString();
  }
};

struct LinkModelChanges {
  Update<UuidBytes> parentId{};
  Update<UuidBytes> progressId{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::LinkModel> {
  std::size_t operator()(const qm::model::LinkModel& value) const noexcept { return value.hash(); }
};
