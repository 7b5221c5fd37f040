#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "model/assign.h"
#include "model/jsonread.h"
#include "model/jsonvalue.h"
#include "model/stylemodel.h"
#include "model/triggermodel.h"
#include "model/valuerecord.h"

namespace qm::model {

struct PlanModelChanges;

// A plan's definition: what the user writes to describe a recurring piece of work. Its compact
// JSON text is what a plan row stores, what is copied and imported, and (in part) what the
// inference service reads.
struct PlanModel {
  // One text, or a list of texts used in turn; held as read (validation rejects other values).
  JsonValue desc{JsonValue::emptyText()};
  // 1-based position of the current item when desc is a list.
  std::optional<std::int64_t> index{};
  std::vector<TriggerModel> trigger{};
  std::optional<std::string> match{};
  std::vector<std::string> tag{};
  std::optional<std::string> at{};
  std::optional<std::vector<std::string>> except{};
  std::optional<std::vector<std::string>> delayIf{};
  std::optional<bool> active{};
  bool off = false;
  std::optional<std::vector<std::string>> startIf{};
  std::optional<std::vector<std::string>> stopIf{};
  std::optional<std::int64_t> sleep{};
  std::optional<std::vector<std::string>> delIf{};
  std::optional<std::int64_t> maxCount{};
  std::optional<StyleModel> style{};
  Assign assign{};
  std::string comment{};

  // The plan made outside JSON reading: no triggers, not off, the default assignment.
  static PlanModel create(Json desc, std::vector<std::string> tag = {},
                          std::optional<std::string> at = std::nullopt,
                          std::optional<StyleModel> style = std::nullopt, Assign assign = Assign{});

  // Reads the keys in their fixed order; the first failing key ends the reading with its error
  // (TypeError, FormatException, JsonReadException or std::invalid_argument).
  static PlanModel fromJson(const Json& object);
  // All 18 keys, always, in the fixed order; none as JSON null.
  Json toJson() const;
  // The compact JSON text (no white space between tokens): the stored form.
  std::string toJsonString() const;

  // The current action text: desc itself when it is a text; for a list, the comment when empty,
  // else the item at index (1-based, wrapping), else the first item.
  std::string behavior() const;

  // What is wrong with the definition, in check order; empty when valid. Never throws. The last
  // checks are what the plan holds (planBoundProblems): every door that makes or changes a plan
  // validates, so none stores more.
  std::vector<std::string> validate() const;

  friend bool operator==(const PlanModel&, const PlanModel&) = default;
  std::size_t hash() const;
  std::string toString() const;
  // `active` and `assign` are always carried over.
  PlanModel copyWith(const PlanModelChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const PlanModel& value) {
    return out << value.toString();
  }
};

// Fields left out keep their value; std::nullopt clears an optional field and keeps a required
// one.
struct PlanModelChanges {
  std::optional<JsonValue> desc{};
  Update<std::int64_t> index{};
  std::optional<std::vector<TriggerModel>> trigger{};
  Update<std::string> match{};
  std::optional<std::vector<std::string>> tag{};
  Update<std::string> at{};
  Update<std::vector<std::string>> except{};
  Update<std::vector<std::string>> delayIf{};
  std::optional<bool> off{};
  Update<std::vector<std::string>> startIf{};
  Update<std::vector<std::string>> stopIf{};
  Update<std::int64_t> sleep{};
  Update<std::vector<std::string>> delIf{};
  Update<std::int64_t> maxCount{};
  Update<StyleModel> style{};
  std::optional<std::string> comment{};
};

// Reads a stored definition and never fails: anything unreadable (nesting deeper than
// kMaxJsonDepth included) gives the plan whose desc is "格式异常" with the defaults of
// PlanModel::create, and a warning.
PlanModel parsePlanModelText(std::string_view text);

// The description placeholder of a definition that could not be read.
inline constexpr std::string_view kMalformedPlanDesc = "格式异常";

}  // namespace qm::model

template <>
struct std::hash<qm::model::PlanModel> {
  std::size_t operator()(const qm::model::PlanModel& value) const noexcept { return value.hash(); }
};
