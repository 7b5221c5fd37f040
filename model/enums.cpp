/*
 * Turns stored or received text into enumeration members and back. The JSON readers share one
 * lookup that yields a position in a name list, which the header's templates cast to a member. The
 * mode column bypasses those names and uses its own table, indexed by the same member values.
 */
#include "model/enums.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "model/jsonvalue.h"

namespace qm::model {
namespace {

// Indexed by the value of ProgressDebtMode, so the order must follow its members: customInt is 2
// and gives "custom_int".
constexpr std::array<std::string_view, 4> kModeColumnTexts{"count", "time", "custom_int",
                                                           "custom_float"};

}  // namespace

std::optional<std::size_t> enumIndexFromJson(const nlohmann::ordered_json& value,
                                             std::span<const std::string_view> names) {
  if (value.is_null()) {
    return std::nullopt;
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == text) {
        return i;
      }
    }
  }
  // Reached by a text that matches no name and by any value that is neither null nor a text, so
  // the number 2 is refused rather than taken as a position.
  std::string message = "`" + jsonText(value) + "` is not one of the supported values: ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      message += ", ";
    }
    message += names[i];
  }
  throw std::invalid_argument(message);
}

std::optional<SyncStatus> syncStatusByName(std::string_view name) {
  return enumByName<SyncStatus>(name);
}

ProgressLogReason progressLogReasonByName(std::string_view name) {
  return enumByName<ProgressLogReason>(name).value_or(ProgressLogReason::manualAdjust);
}

std::optional<AssignTarget> assignTargetFromJson(const nlohmann::ordered_json& value) {
  return enumFromJson<AssignTarget>(value);
}

std::optional<AssignChannel> assignChannelFromJson(const nlohmann::ordered_json& value) {
  return enumFromJson<AssignChannel>(value);
}

std::string_view progressDebtModeToColumn(ProgressDebtMode mode) {
  const auto index = static_cast<std::size_t>(mode);
  // A value outside the table gives an empty text instead of reading past its end.
  return index < kModeColumnTexts.size() ? kModeColumnTexts[index] : std::string_view{};
}

std::optional<ProgressDebtMode> progressDebtModeFromColumn(std::string_view text) {
  for (std::size_t i = 0; i < kModeColumnTexts.size(); ++i) {
    if (kModeColumnTexts[i] == text) {
      return static_cast<ProgressDebtMode>(i);
    }
  }
  return std::nullopt;
}

}  // namespace qm::model
