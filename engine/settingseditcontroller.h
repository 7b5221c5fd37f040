#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/editcontroller.h"
#include "model/datetime.h"
#include "model/serverconfig.h"
#include "model/settingsmodel.h"

namespace qm::services {
class AppLocalizations;
}  // namespace qm::services

namespace qm::engine {

// The draft of the settings page. Two kinds of fields: the choices made from pickers (language,
// zone, day start, theme, background images) are stored the moment they are made, through the
// settings' own update; the typed fields wait in the draft for the page's Save. Only the typed
// fields and the server configuration count as changes.
class SettingsEditController final : public DraftController<model::SettingsModel> {
 public:
  using Transform = std::function<model::SettingsModel(const model::SettingsModel&)>;
  // Applies a transform to the stored settings (the settings notifier's update).
  using Update = std::function<void(const Transform&)>;

  SettingsEditController(model::SettingsModel loaded, Update update);

  const model::ServerConfig& initialServerConfig() const { return m_initialServerConfig; }
  const model::ServerConfig& serverConfig() const { return m_serverConfig; }
  // The configuration as loaded: both the loaded and the current one.
  void setServerConfig(const model::ServerConfig& config);
  // A change of the current configuration alone.
  void updateServerConfig(const model::ServerConfig& config);

  // Typed fields. An empty colon or separator is none; a number that does not parse leaves the
  // draft as it is; an empty latitude or longitude is none, one that parses is taken even when
  // out of range (validate reports it).
  void setColon(std::string_view text);
  void setSeparator(std::string_view text);
  void setExportTaskMinTimeTakenMinutes(std::string_view text);
  void setLogCleanupDays(std::string_view text);
  void setTrashCleanupDays(std::string_view text);
  void setLatitude(std::string_view text);
  void setLongitude(std::string_view text);

  // The texts the typed fields start with.
  std::string colonText() const { return value().colon.value_or(std::string()); }
  std::string separatorText() const { return value().separator.value_or(std::string()); }
  std::string exportTaskMinTimeTakenMinutesText() const;
  std::string logCleanupDaysText() const;
  std::string trashCleanupDaysText() const;
  std::string latitudeText() const;
  std::string longitudeText() const;

  // Stored at once: the draft changes, then the stored settings change in that one field (other
  // draft changes are not stored by them). A failing store throws after the draft changed.
  void setLocale(std::string locale);
  void setTimezone(std::optional<std::string> timezone);
  void setDayStartTime(std::optional<model::DateTime> dayStartTime);
  void setThemeMode(model::ThemeMode mode);
  void setThemeColor(std::uint32_t argb);
  void setBackgroundImage(std::optional<std::string> path);
  void setBackgroundImageDark(std::optional<std::string> path);

  bool hasChanges() const override;
  // English only: the range of latitude and longitude, the three server addresses, then the
  // range of the two clean-up periods.
  std::vector<std::string> validate() const override;
  // English only: what may be stored but deserves a word (a server reached over plain http on
  // another computer), in the order of the server addresses.
  std::vector<std::string> warnings() const;

 private:
  void setDraft(const Transform& change);
  void setAndStore(const Transform& change);

  Update m_update;
  model::ServerConfig m_initialServerConfig;
  model::ServerConfig m_serverConfig;
};

// A decimal integer, optionally signed, with no other characters; none for anything else and for
// values beyond 64 bits.
std::optional<std::int64_t> parseDecimalInteger(std::string_view text);
// A finite decimal number ("12", "-3.5", "1e2"); none for anything else.
std::optional<double> parseDecimalNumber(std::string_view text);
// The shortest text that reads back as the number, with ".0" for whole numbers.
std::string decimalText(double number);
// Whether the text starts with a URL scheme ("https:", "builtin:") and holds no white space.
bool hasUrlScheme(std::string_view text);

// The longest clean-up period, in days (about a century): a longer one, or a negative one, is a
// typing slip, and the clean-up's cut-off would leave the range of a time.
inline constexpr std::int64_t kMaxCleanupDays = 36500;

// The number fields' check: "Must be a non-negative integer" for a non-empty text that is not a
// decimal integer of at least 0; none otherwise. It marks the field and stops no save.
std::optional<std::string> validateNonNegativeInt(std::string_view text);
// The clean-up fields' check: validateNonNegativeInt, then "Must be at most 36500" / "不能超过
// 36500" above the longest period. Saving is stopped by validate, not by this mark.
std::optional<std::string> validateCleanupDays(std::string_view text,
                                               const services::AppLocalizations& texts);
// The latitude and longitude fields' mark: "Invalid" / "无效" for a non-empty text that is not a
// finite decimal number or lies outside -90 to 90 (latitude), -180 to 180 (longitude); none
// otherwise.
std::optional<std::string> latitudeFieldError(std::string_view text,
                                              const services::AppLocalizations& texts);
std::optional<std::string> longitudeFieldError(std::string_view text,
                                               const services::AppLocalizations& texts);

}  // namespace qm::engine
