#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "model/color.h"
#include "model/duration.h"
#include "model/jsonread.h"
#include "model/valuerecord.h"

namespace qm::model {

struct StyleModelChanges;

// Display and reminder options of a plan's or task's items; every field optional.
struct StyleModel {
  std::optional<std::string> separator{};
  std::optional<Duration> timeTaken{};
  std::optional<Color> color{};
  std::optional<bool> showInBanner{};
  std::optional<bool> reminder{};

  // None for JSON null; throws TypeError for keys of the wrong kind.
  static std::optional<StyleModel> fromJson(const Json& value);
  Json toJson() const;
  // JSON null for none.
  static Json toJson(const std::optional<StyleModel>& value);

  friend bool operator==(const StyleModel&, const StyleModel&) = default;
  std::size_t hash() const;
  std::string toString() const;
  StyleModel copyWith(const StyleModelChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const StyleModel& value) {
    return out << value.toString();
  }
};

struct StyleModelChanges {
  Update<std::string> separator{};
  Update<Duration> timeTaken{};
  Update<Color> color{};
  Update<bool> showInBanner{};
  Update<bool> reminder{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::StyleModel> {
  std::size_t operator()(const qm::model::StyleModel& value) const noexcept { return value.hash(); }
};
