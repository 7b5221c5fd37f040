#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/uuidbytes.h"
#include "model/valuerecord.h"

namespace qm::model {

struct SearchModelChanges;

// Search and filter criteria: the state of the list filter and of the search page, and the key
// of the search result families, so it compares by value. The default has no criteria.
struct SearchModel {
  std::optional<std::string> keyword{};
  std::optional<std::vector<std::string>> tags{};
  std::optional<UuidBytes> planPk{};
  bool includeDeleted = false;
  std::optional<UuidBytes> pgrId{};
  bool includeChildren = false;

  friend bool operator==(const SearchModel&, const SearchModel&) = default;
  std::size_t hash() const;
  std::string toString() const;
  SearchModel copyWith(const SearchModelChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const SearchModel& value) {
    return out << value.toString();
  }
};

// Fields left out keep their value; std::nullopt clears an optional field.
struct SearchModelChanges {
  Update<std::string> keyword{};
  Update<std::vector<std::string>> tags{};
  Update<UuidBytes> planPk{};
  std::optional<bool> includeDeleted{};
  Update<UuidBytes> pgrId{};
  std::optional<bool> includeChildren{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::SearchModel> {
  std::size_t operator()(const qm::model::SearchModel& value) const noexcept {
    return value.hash();
  }
};
