#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "model/valuerecord.h"

namespace qm::model {

struct TriggerExampleChanges;

// Two sample sentences for each easy trigger form, shown in the add-trigger menu: the first from
// a date rule, the second from a period or dependency rule.
struct TriggerExample {
  std::string daily{};
  std::string daily2{};
  std::string weekly{};
  std::string weekly2{};
  std::string monthly{};
  std::string monthly2{};
  std::string yearly{};
  std::string yearly2{};
  std::string whatIf{};
  std::string whatIf2{};

  friend bool operator==(const TriggerExample&, const TriggerExample&) = default;
  std::size_t hash() const;
  std::string toString() const;
  TriggerExample copyWith(const TriggerExampleChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const TriggerExample& value) {
    return out << value.toString();
  }
};

// Fields left out keep their value.
struct TriggerExampleChanges {
  std::optional<std::string> daily{};
  std::optional<std::string> daily2{};
  std::optional<std::string> weekly{};
  std::optional<std::string> weekly2{};
  std::optional<std::string> monthly{};
  std::optional<std::string> monthly2{};
  std::optional<std::string> yearly{};
  std::optional<std::string> yearly2{};
  std::optional<std::string> whatIf{};
  std::optional<std::string> whatIf2{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::TriggerExample> {
  std::size_t operator()(const qm::model::TriggerExample& value) const noexcept {
    return value.hash();
  }
};
