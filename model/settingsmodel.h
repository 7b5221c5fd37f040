#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "model/datetime.h"
#include "model/enums.h"
#include "model/jsonread.h"
#include "model/valuerecord.h"

namespace qm::model {

// Stored by its position in the preferences.
enum class ThemeMode { system, light, dark };
template <>
struct EnumNames<ThemeMode> {
  static constexpr std::string_view type = "ThemeMode";
  static constexpr std::array<std::string_view, 3> names{"system", "light", "dark"};
};

struct SettingsModelChanges;

// The settings of the program. A default-made value is what an empty preferences store loads.
struct SettingsModel {
  static constexpr std::uint32_t defaultThemeColor = 0xFF2196F3;
  // The built-in inference service, which runs in-process and works offline.
  static constexpr std::string_view defaultServerUrl = "builtin:";
  static constexpr std::string_view currentApiVersion = "jsonv1";

  ThemeMode themeMode = ThemeMode::system;
  std::uint32_t themeColor = defaultThemeColor;  // ARGB
  std::optional<std::string> backgroundImage{};
  std::optional<std::string> backgroundImageDark{};
  std::string locale{};  // empty: follow the operating system
  std::optional<std::string> timezone{};
  std::optional<double> latitude{};
  std::optional<double> longitude{};
  std::string serverUrl{defaultServerUrl};
  std::string apiVersion{currentApiVersion};
  std::int64_t exportTaskMinTimeTakenMinutes = 3;
  std::int64_t logCleanupDays = 30;
  std::int64_t trashCleanupDays = 180;
  std::optional<std::string> separator{};
  std::optional<std::string> colon{};
  std::optional<DateTime> dayStartTime{};  // only the clock part is used

  // [latitude, longitude] when both are set.
  std::optional<std::array<double, 2>> location() const;

  // One key per field in declaration order, named as the field: the theme mode by its name, the
  // day start as its ISO text, an absent value as null.
  Json toJson() const;

  friend bool operator==(const SettingsModel&, const SettingsModel&) = default;
  std::size_t hash() const;
  std::string toString() const;
  // Every copy carries the current API version.
  SettingsModel copyWith(const SettingsModelChanges& changes) const;
  friend std::ostream& operator<<(std::ostream& out, const SettingsModel& value) {
    return out << value.toString();
  }
};

// Fields left out keep their value; std::nullopt clears an optional field. The API version is
// not a choice, so it has no entry.
struct SettingsModelChanges {
  std::optional<ThemeMode> themeMode{};
  std::optional<std::uint32_t> themeColor{};
  Update<std::string> backgroundImage{};
  Update<std::string> backgroundImageDark{};
  std::optional<std::string> locale{};
  Update<std::string> timezone{};
  Update<double> latitude{};
  Update<double> longitude{};
  std::optional<std::string> serverUrl{};
  std::optional<std::int64_t> exportTaskMinTimeTakenMinutes{};
  std::optional<std::int64_t> logCleanupDays{};
  std::optional<std::int64_t> trashCleanupDays{};
  Update<std::string> separator{};
  Update<std::string> colon{};
  Update<DateTime> dayStartTime{};
};

}  // namespace qm::model

template <>
struct std::hash<qm::model::SettingsModel> {
  std::size_t operator()(const qm::model::SettingsModel& value) const noexcept {
    return value.hash();
  }
};
