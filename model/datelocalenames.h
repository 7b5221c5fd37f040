#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/valuerecord.h"

namespace qm::model {

struct DateLocaleNamesChanges;

// The active locale's weekday names (seven each, Monday first) and month names (twelve each,
// January first).
struct DateLocaleNames {
  std::vector<std::string> fullWeekdays{};
  std::vector<std::string> shortWeekdays{};
  std::vector<std::string> shortestWeekdays{};
  std::vector<std::string> fullMonths{};
  std::vector<std::string> shortMonths{};

  friend bool operator==(const DateLocaleNames&, const DateLocaleNames&) = default;
  std::size_t hash() const;
  std::string toString() const;
  DateLocaleNames copyWith(const DateLocaleNamesChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const DateLocaleNames& value) {
    return out << value.toString();
  }
};

// Fields left out (or none) keep their value.
struct DateLocaleNamesChanges {
  std::optional<std::vector<std::string>> fullWeekdays{};
  std::optional<std::vector<std::string>> shortWeekdays{};
  std::optional<std::vector<std::string>> shortestWeekdays{};
  std::optional<std::vector<std::string>> fullMonths{};
  std::optional<std::vector<std::string>> shortMonths{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::DateLocaleNames> {
  std::size_t operator()(const qm::model::DateLocaleNames& value) const noexcept {
    return value.hash();
  }
};
