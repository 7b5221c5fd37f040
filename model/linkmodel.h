#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "model/jsonread.h"
#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

struct LinkModelChanges;

// The parent link and the progress-account link of a plan or task; either may be none.
struct LinkModel {
  std::optional<UuidBytes> parentId{};
  std::optional<UuidBytes> progressId{};

  static LinkModel empty() { return LinkModel{}; }

  // "parent_id" and "progress_id", each the UUID's base64 form or the text "null" for none.
  Json toJson() const;
  // Each id through parseImportUuid; an absent, null, "", "null" or all-zero id is no link.
  // Throws FormatException for a text that is not base64, std::invalid_argument for a wrong
  // length.
  static LinkModel fromJson(const Json& object);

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

// A link id as every reader keeps it: the all-zero UUID stands for "no link", so it becomes none.
std::optional<UuidBytes> linkIdOrNone(const std::optional<UuidBytes>& id);

// A link id from imported JSON (see LinkModel::fromJson).
std::optional<UuidBytes> linkIdFromJson(const Json& value);

}  // namespace qm::model

template <>
struct std::hash<qm::model::LinkModel> {
  std::size_t operator()(const qm::model::LinkModel& value) const noexcept { return value.hash(); }
};
