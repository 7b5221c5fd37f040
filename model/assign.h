#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "model/enums.h"
#include "model/jsonread.h"
#include "model/jsonvalue.h"
#include "model/valuerecord.h"

namespace qm::model {

struct AssignChanges;

// Who carries out a plan's or task's work, and through which channel.
struct Assign {
  AssignTarget to = AssignTarget::myself;
  AssignChannel via = AssignChannel::app;
  std::optional<std::string> url{};
  // A text-keyed map (a JSON object).
  std::optional<JsonValue> data{};
  std::optional<std::string> auth{};

  // "to" and "via" null or missing give myself and app; an unknown name throws
  // std::invalid_argument "`<value>` is not one of the supported values: ...".
  static Assign fromJson(const Json& object);
  Json toJson() const;

  friend bool operator==(const Assign&, const Assign&) = default;
  std::size_t hash() const;
  std::string toString() const;
  Assign copyWith(const AssignChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const Assign& value) {
    return out << value.toString();
  }
};

struct AssignChanges {
  std::optional<AssignTarget> to{};
  std::optional<AssignChannel> via{};
  Update<std::string> url{};
  Update<JsonValue> data{};
  Update<std::string> auth{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::Assign> {
  std::size_t operator()(const qm::model::Assign& value) const noexcept { return value.hash(); }
};
