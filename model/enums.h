#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace qm::model {

// Enumerations are stored and written by their member names, so renaming a member changes stored
// data. Each enumeration gives its name and its members' names in order through a specialisation
// of EnumNames; a member's value is its position.
template <typename E>
struct EnumNames;

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
  { EnumNames<E>::type } -> std::convertible_to<std::string_view>;
  { EnumNames<E>::names.size() } -> std::convertible_to<std::size_t>;
};

template <NamedEnum E>
constexpr std::string_view enumName(E value) {
  const auto index = static_cast<std::size_t>(value);
  return index < EnumNames<E>::names.size() ? EnumNames<E>::names[index] : std::string_view{};
}

// The text form of a member: the enumeration's name, "." and the member's name.
template <NamedEnum E>
std::string enumText(E value) {
  std::string text(EnumNames<E>::type);
  text.push_back('.');
  text += enumName(value);
  return text;
}

// The member whose name equals the text exactly (case-sensitive), or none.
template <NamedEnum E>
constexpr std::optional<E> enumByName(std::string_view name) {
  const auto& names = EnumNames<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      return static_cast<E>(i);
    }
  }
  return std::nullopt;
}

// JSON null gives none; a text that is a member name gives that member's position; any other
// value throws std::invalid_argument "`<value>` is not one of the supported values: a, b, c".
std::optional<std::size_t> enumIndexFromJson(const nlohmann::ordered_json& value,
                                             std::span<const std::string_view> names);

template <NamedEnum E>
std::optional<E> enumFromJson(const nlohmann::ordered_json& value) {
  const auto index = enumIndexFromJson(value, EnumNames<E>::names);
  return index ? std::optional<E>(static_cast<E>(*index)) : std::nullopt;
}

template <NamedEnum E>
std::ostream& operator<<(std::ostream& out, E value) {
  return out << enumText(value);
}

// ---- Stored or written by name ------------------------------------------------------------

// Who carries a task out; JSON key "to" of an assignment.
enum class AssignTarget { myself, machine, nobody };
template <>
struct EnumNames<AssignTarget> {
  static constexpr std::string_view type = "AssignTarget";
  static constexpr std::array<std::string_view, 3> names{"myself", "machine", "nobody"};
};

// Through which channel; JSON key "via" of an assignment.
enum class AssignChannel { app, web, email, api, nothing };
template <>
struct EnumNames<AssignChannel> {
  static constexpr std::string_view type = "AssignChannel";
  static constexpr std::array<std::string_view, 5> names{"app", "web", "email", "api", "nothing"};
};

// The sync state of a row (column sync_status).
enum class SyncStatus { pending, applied, ignore, conflict };
template <>
struct EnumNames<SyncStatus> {
  static constexpr std::string_view type = "SyncStatus";
  static constexpr std::array<std::string_view, 4> names{"pending", "applied", "ignore",
                                                         "conflict"};
};

// The kind of item an order row points to (column entity_type of global_orders).
enum class TaskType { pTask, task };
template <>
struct EnumNames<TaskType> {
  static constexpr std::string_view type = "TaskType";
  static constexpr std::array<std::string_view, 2> names{"pTask", "task"};
};

// What a progress account counts. JSON writes the member name; the column has its own texts.
enum class ProgressDebtMode { count, time, customInt, customFloat };
template <>
struct EnumNames<ProgressDebtMode> {
  static constexpr std::string_view type = "ProgressDebtMode";
  static constexpr std::array<std::string_view, 4> names{"count", "time", "customInt",
                                                         "customFloat"};
};

enum class ProgressDebtDirection { reverse, forward };
template <>
struct EnumNames<ProgressDebtDirection> {
  static constexpr std::string_view type = "ProgressDebtDirection";
  static constexpr std::array<std::string_view, 2> names{"reverse", "forward"};
};

// Why a progress account changed (column reason of its log).
enum class ProgressLogReason {
  taskDurationChanged,
  taskDeleted,
  taskCopied,
  taskRestored,
  taskLink,
  taskUnlink,
  manualAdjust,
  revert,
};
template <>
struct EnumNames<ProgressLogReason> {
  static constexpr std::string_view type = "ProgressLogReason";
  static constexpr std::array<std::string_view, 8> names{
      "taskDurationChanged", "taskDeleted",  "taskCopied", "taskRestored", "taskLink",
      "taskUnlink",          "manualAdjust", "revert"};
};

// ---- Used only while the program runs -----------------------------------------------------

// The form of a simple trigger in the trigger editor; the example list relies on this order.
enum class EasyTriggerPattern { daily, weekly, monthly, yearly, whatIf, outOfScope };
template <>
struct EnumNames<EasyTriggerPattern> {
  static constexpr std::string_view type = "EasyTriggerPattern";
  static constexpr std::array<std::string_view, 6> names{"daily",  "weekly", "monthly",
                                                         "yearly", "whatIf", "outOfScope"};
};

// The unit of a trigger period.
enum class PeriodAttr { day, week, month, year };
template <>
struct EnumNames<PeriodAttr> {
  static constexpr std::string_view type = "PeriodAttr";
  static constexpr std::array<std::string_view, 4> names{"day", "week", "month", "year"};
};

// The kind of item an editor works on.
enum class DraftType { ptask, task, plan, category, progress, trigger };
template <>
struct EnumNames<DraftType> {
  static constexpr std::string_view type = "DraftType";
  static constexpr std::array<std::string_view, 6> names{"ptask",    "task",     "plan",
                                                         "category", "progress", "trigger"};
};

// Whether an item has no date, is today, or lies before or after today.
enum class DateType { unspecified, today, past, future };
template <>
struct EnumNames<DateType> {
  static constexpr std::string_view type = "DateType";
  static constexpr std::array<std::string_view, 4> names{"unspecified", "today", "past", "future"};
};

enum class CommonPickerMode { month, year, whatIf };
template <>
struct EnumNames<CommonPickerMode> {
  static constexpr std::string_view type = "CommonPickerMode";
  static constexpr std::array<std::string_view, 3> names{"month", "year", "whatIf"};
};

// Which kind of item a page or list row shows.
enum class WhichItem { plan, progress, task };
template <>
struct EnumNames<WhichItem> {
  static constexpr std::string_view type = "WhichItem";
  static constexpr std::array<std::string_view, 3> names{"plan", "progress", "task"};
};

// ---- Readers and column forms -------------------------------------------------------------

// Exact, case-sensitive; none for any other text (the caller chooses what none means).
std::optional<SyncStatus> syncStatusByName(std::string_view name);

// Exact, case-sensitive; manualAdjust for any other text.
ProgressLogReason progressLogReasonByName(std::string_view name);

// The JSON readers of an assignment's "to" and "via" (see enumIndexFromJson).
std::optional<AssignTarget> assignTargetFromJson(const nlohmann::ordered_json& value);
std::optional<AssignChannel> assignChannelFromJson(const nlohmann::ordered_json& value);

// The texts of the mode column: "count", "time", "custom_int", "custom_float".
std::string_view progressDebtModeToColumn(ProgressDebtMode mode);
// None for any other text; the row reader decides the fallback.
std::optional<ProgressDebtMode> progressDebtModeFromColumn(std::string_view text);

}  // namespace qm::model
