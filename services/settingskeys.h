#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/datetime.h"
#include "model/settingsmodel.h"

namespace qm::services {

enum class PreferenceType { string, integer, real, boolean };

// The field of SettingsModel that a key holds. The kind of field decides how it is stored:
//   ThemeMode             int, the index of system, light, dark; anything else is unusable
//   uint32_t (colour)     int, 0 to 0xFFFFFFFF
//   int64_t               int
//   string                text, always written (also when empty)
//   optional<string>      text; removed when none (and when empty if empty texts mean none)
//   optional<double>      double within the row's bounds; removed when none
//   optional<DateTime>    text "HH:MM" (two digits each, seconds dropped), read with
//                         parseClockTime; removed when none
using SettingsField =
    std::variant<model::ThemeMode model::SettingsModel::*, std::uint32_t model::SettingsModel::*,
                 std::int64_t model::SettingsModel::*, std::string model::SettingsModel::*,
                 std::optional<std::string> model::SettingsModel::*,
                 std::optional<double> model::SettingsModel::*,
                 std::optional<model::DateTime> model::SettingsModel::*>;

// What a stored empty text means for a text-or-none field: none (so it is also removed by the
// next save), or the empty text itself.
enum class EmptyText { none, kept };

// What a stored non-empty text must be to be used; anything else reads as the default.
enum class TextKind { any, localeTag, timeZone };

struct SettingsKey {
  std::string_view key;
  PreferenceType storedAs;
  SettingsField field;
  EmptyText emptyText = EmptyText::kept;
  TextKind textKind = TextKind::any;
  double minimum = 0;  // bounds of a double field
  double maximum = 0;
};

// Every stored setting, in the order of the SettingsModel fields, with the value it has when the
// key is absent or holds a value that cannot be used (the value of a default-made SettingsModel).
// The API version is not stored.
inline constexpr std::array<SettingsKey, 15> settingsKeys{{
    // system
    {.key = "settings_theme_mode",
     .storedAs = PreferenceType::integer,
     .field = &model::SettingsModel::themeMode},
    // 0xFF2196F3
    {.key = "settings_theme_color",
     .storedAs = PreferenceType::integer,
     .field = &model::SettingsModel::themeColor},
    // none
    {.key = "settings_background_image",
     .storedAs = PreferenceType::string,
     .field = &model::SettingsModel::backgroundImage,
     .emptyText = EmptyText::none},
    // none
    {.key = "settings_background_image_dark",
     .storedAs = PreferenceType::string,
     .field = &model::SettingsModel::backgroundImageDark,
     .emptyText = EmptyText::none},
    // "" (follow the operating system)
    {.key = "settings_locale",
     .storedAs = PreferenceType::string,
     .field = &model::SettingsModel::locale,
     .textKind = TextKind::localeTag},
    // none
    {.key = "settings_timezone",
     .storedAs = PreferenceType::string,
     .field = &model::SettingsModel::timezone,
     .emptyText = EmptyText::none,
     .textKind = TextKind::timeZone},
    // none
    {.key = "settings_location_lat",
     .storedAs = PreferenceType::real,
     .field = &model::SettingsModel::latitude,
     .minimum = -90,
     .maximum = 90},
    // none
    {.key = "settings_location_lng",
     .storedAs = PreferenceType::real,
     .field = &model::SettingsModel::longitude,
     .minimum = -180,
     .maximum = 180},
    // "builtin:" (the in-process inference service)
    {.key = "settings_server_url",
     .storedAs = PreferenceType::string,
     .field = &model::SettingsModel::serverUrl},
    // 3
    {.key = "settings_export_task_min_time_taken_minutes",
     .storedAs = PreferenceType::integer,
     .field = &model::SettingsModel::exportTaskMinTimeTakenMinutes},
    // 30
    {.key = "settings_log_cleanup_days",
     .storedAs = PreferenceType::integer,
     .field = &model::SettingsModel::logCleanupDays},
    // 180
    {.key = "settings_trash_cleanup_days",
     .storedAs = PreferenceType::integer,
     .field = &model::SettingsModel::trashCleanupDays},
    // none; a stored empty text stays empty
    {.key = "settings_separator",
     .storedAs = PreferenceType::string,
     .field = &model::SettingsModel::separator,
     .emptyText = EmptyText::kept},
    // none; a stored empty text stays empty
    {.key = "settings_colon",
     .storedAs = PreferenceType::string,
     .field = &model::SettingsModel::colon,
     .emptyText = EmptyText::kept},
    // none (the day starts at defaultDayStartTime)
    {.key = "settings_day_start_time",
     .storedAs = PreferenceType::string,
     .field = &model::SettingsModel::dayStartTime},
}};

}  // namespace qm::services
