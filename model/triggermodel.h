#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "model/jsonread.h"
#include "model/jsonvalue.h"

namespace qm::model {

// The question a dynamic check asks an outside source.
struct AskModel {
  std::string about{};
  // A text-keyed map (a JSON object).
  JsonValue that{JsonValue::emptyObject()};
  std::string lastValue{};

  static AskModel fromJson(const Json& object);
  Json toJson() const;

  friend bool operator==(const AskModel&, const AskModel&) = default;
  std::size_t hash() const;
  std::string toString() const;
};

// A date rule: the days named in `every` (repeating) or `on` (one-shot).
struct DateRP {
  std::string pattern = "DateRP";
  std::optional<std::vector<std::string>> every{};
  std::optional<std::vector<std::string>> on{};
  friend bool operator==(const DateRP&, const DateRP&) = default;
};

// A period rule: every N days/weeks/months/years from `from`, on a day of the period.
struct AdvancedRP {
  std::string pattern = "AdvancedRP";
  std::optional<std::string> from{};
  std::string every{};
  std::optional<std::string> on{};
  std::optional<std::string> last{};
  friend bool operator==(const AdvancedRP&, const AdvancedRP&) = default;
};

// A dependency rule: when the condition `ifValue` (JSON key "if") holds, or a day offset from it.
struct DependP {
  std::string pattern = "DependP";
  std::string ifValue{};
  std::optional<std::string> after{};
  std::optional<std::string> before{};
  friend bool operator==(const DependP&, const DependP&) = default;
};

// A dynamic check asked of an outside source.
struct DynCheckP {
  std::string pattern = "DynCheckP";
  AskModel ask{};
  friend bool operator==(const DynCheckP&, const DynCheckP&) = default;
};

// The failure of reading a JSON object into a record: names the key and the record. Its text is
// four lines: the failure's kind, the record that could not be made, the key, and the reason.
class JsonReadException : public std::runtime_error {
 public:
  JsonReadException(std::string key, std::string className, std::string message);
  const std::string& key() const { return m_key; }
  const std::string& className() const { return m_className; }
  const std::string& message() const { return m_message; }

 private:
  std::string m_key;
  std::string m_className;
  std::string m_message;
};

// One trigger of a plan: a closed union of four kinds, told apart in JSON by "pattern".
class TriggerModel {
 public:
  using Kind = std::variant<DateRP, AdvancedRP, DependP, DynCheckP>;

  TriggerModel() : m_kind(DateRP{}) {}
  TriggerModel(DateRP value) : m_kind(std::move(value)) {}      // NOLINT: a kind is a trigger
  TriggerModel(AdvancedRP value) : m_kind(std::move(value)) {}  // NOLINT
  TriggerModel(DependP value) : m_kind(std::move(value)) {}     // NOLINT
  TriggerModel(DynCheckP value) : m_kind(std::move(value)) {}   // NOLINT

  static TriggerModel dateRP(std::optional<std::vector<std::string>> every,
                             std::optional<std::vector<std::string>> on = std::nullopt);
  static TriggerModel advancedRP(std::string every, std::optional<std::string> from = std::nullopt,
                                 std::optional<std::string> on = std::nullopt,
                                 std::optional<std::string> last = std::nullopt);
  static TriggerModel dependP(std::string ifValue, std::optional<std::string> after = std::nullopt,
                              std::optional<std::string> before = std::nullopt);
  static TriggerModel dynCheckP(AskModel ask);

  // Throws JsonReadException for a missing or unknown "pattern", TypeError for keys of the
  // wrong kind and FormatException for bad TagsAndDate lists.
  static TriggerModel fromJson(const Json& object);
  Json toJson() const;

  const Kind& kind() const { return m_kind; }
  const DateRP* asDateRP() const { return std::get_if<DateRP>(&m_kind); }
  const AdvancedRP* asAdvancedRP() const { return std::get_if<AdvancedRP>(&m_kind); }
  const DependP* asDependP() const { return std::get_if<DependP>(&m_kind); }
  const DynCheckP* asDynCheckP() const { return std::get_if<DynCheckP>(&m_kind); }
  const std::string& pattern() const;

  // Hands the kind's fields to the handler of its kind, in the order advancedRP, dateRP, dependP,
  // dynCheckP, and returns what that handler returns.
  template <typename OnAdvanced, typename OnDate, typename OnDepend, typename OnDynCheck>
  auto when(OnAdvanced&& onAdvanced, OnDate&& onDate, OnDepend&& onDepend,
            OnDynCheck&& onDynCheck) const {
    return std::visit(
        [&](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, AdvancedRP>) {
            return onAdvanced(k.pattern, k.from, k.every, k.on, k.last);
          } else if constexpr (std::is_same_v<K, DateRP>) {
            return onDate(k.pattern, k.every, k.on);
          } else if constexpr (std::is_same_v<K, DependP>) {
            return onDepend(k.pattern, k.ifValue, k.after, k.before);
          } else {
            return onDynCheck(k.pattern, k.ask);
          }
        },
        m_kind);
  }

  // Like when, for the kinds that repeat by the calendar: the advanced rule's handler and, when
  // one is given, the date rule's. Every other kind (and a date rule without its handler) gives
  // none.
  template <typename OnAdvanced, typename OnDate = std::nullptr_t>
  auto maybeWhenPeriodic(OnAdvanced&& onAdvanced, OnDate&& onDate = nullptr) const {
    using Text = const std::string&;
    using OptText = const std::optional<std::string>&;
    using Result = std::optional<std::decay_t<decltype(onAdvanced(
        std::declval<Text>(), std::declval<OptText>(), std::declval<Text>(),
        std::declval<OptText>(), std::declval<OptText>()))>>;
    if (const AdvancedRP* k = asAdvancedRP()) {
      return Result(onAdvanced(k->pattern, k->from, k->every, k->on, k->last));
    }
    if constexpr (!std::is_null_pointer_v<std::decay_t<OnDate>>) {
      if (const DateRP* k = asDateRP()) {
        return Result(onDate(k->pattern, k->every, k->on));
      }
    }
    return Result();
  }

  friend bool operator==(const TriggerModel&, const TriggerModel&) = default;
  std::size_t hash() const;
  // "TriggerModel.dateRP(pattern: DateRP, every: [Mon], on: null)"
  std::string toString() const;
  friend std::ostream& operator<<(std::ostream& out, const TriggerModel& value) {
    return out << value.toString();
  }

 private:
  Kind m_kind;
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::AskModel> {
  std::size_t operator()(const qm::model::AskModel& value) const noexcept { return value.hash(); }
};
template <>
struct std::hash<qm::model::TriggerModel> {
  std::size_t operator()(const qm::model::TriggerModel& value) const noexcept {
    return value.hash();
  }
};
