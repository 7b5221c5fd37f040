/*
 * Turns typed text and picker choices into changes of one settings draft and judges whether that
 * draft may be saved. Each setter wraps its value in a transform made by assigning; typed fields
 * pass it to setDraft alone, picker fields to setAndStore, which also hands it to the update
 * callback. The free parse functions decide which text reaches the draft, while the field checks
 * only produce messages. hasChanges, validate and warnings look at the draft together with
 * m_serverConfig, which is held beside the draft and notifies listeners through its own two
 * setters.
 */
#include "engine/settingseditcontroller.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "model/serveraddress.h"
#include "services/applocalizations.h"

namespace qm::engine {
namespace {

using model::SettingsModel;

std::optional<std::string> noneWhenEmpty(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  return std::string(text);
}

bool isSchemeLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeDigit(char c) {
  return c >= '0' && c <= '9';
}

// A change of one field of the settings.
template <class Field, class Value>
SettingsEditController::Transform assigning(Field SettingsModel::*field, Value value) {
  // The captured value is copied, not moved, into the settings because setAndStore runs the same
  // transform twice: once on the draft and once, through the update, on the stored settings.
  // Settings arrive by value, so the model passed in stays untouched.
  return [field, value = std::move(value)](SettingsModel settings) {
    settings.*field = value;
    return settings;
  };
}

}  // namespace

std::optional<std::int64_t> parseDecimalInteger(std::string_view text) {
  // std::from_chars reads a leading minus but no plus, so the plus is removed by hand: "+7" gives
  // 7, and a lone "+" leaves an empty text, refused below.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // "+-1" is no number.
    if (!text.empty() && text.front() == '-') {
      return std::nullopt;
    }
  }
  if (text.empty()) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // Parsing stops at the first character that does not fit, so "12a" would read as 12 without the
  // comparison with end. A value beyond 64 bits comes back as an error.
  if (error != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

// Follows the same sign rules as parseDecimalInteger. std::from_chars ignores the locale, so the
// decimal separator is the point on every system and "3,5" is refused.
std::optional<double> parseDecimalNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') {
      return std::nullopt;
    }
  }
  if (text.empty()) {
    return std::nullopt;
  }
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // std::from_chars also accepts "inf" and "nan", which the isfinite test turns away.
  if (error != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string decimalText(double number) {
  std::array<char, 32> buffer{};
  // Without a format or precision, to_chars writes the shortest text that restores the same
  // double; that takes at most 24 characters, so the buffer suffices.
  const auto [ptr, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  if (error != std::errc()) {
    return std::string();
  }
  std::string text(buffer.data(), ptr);
  // 12 is written as "12" and becomes "12.0". 100000 comes out as "1e+05", whose "e" already marks
  // it as a floating number, so nothing is appended.
  if (std::isfinite(number) && text.find_first_of(".e") == std::string::npos) {
    text += ".0";
  }
  return text;
}

bool hasUrlScheme(std::string_view text) {
  const auto colon = text.find(':');
  // The colon tests come before front(): an empty text has no colon and returns before its first
  // character is read. A scheme must begin with a letter, so "1a:" is refused.
  if (colon == std::string_view::npos || colon == 0 || !isSchemeLetter(text.front())) {
    return false;
  }
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!isSchemeLetter(c) && !isSchemeDigit(c) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  // This loop covers the whole text, not just the scheme. The cast matters where char is signed:
  // bytes of non-ASCII characters would otherwise be negative and count as control characters.
  for (const char c : text) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> validateNonNegativeInt(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  const auto value = parseDecimalInteger(text);
  if (!value || *value < 0) {
    return std::string("Must be a non-negative integer");
  }
  return std::nullopt;
}

std::optional<std::string> validateCleanupDays(std::string_view text,
                                               const services::AppLocalizations& texts) {
  if (auto message = validateNonNegativeInt(text)) {
    return message;
  }
  // The text is parsed again because the first check returns only a message. An empty text gives
  // no value here and so stays unmarked.
  if (const auto value = parseDecimalInteger(text); value && *value > kMaxCleanupDays) {
    const std::string most = std::to_string(kMaxCleanupDays);
    return texts.pick("不能超过 " + most, "Must be at most " + most);
  }
  return std::nullopt;
}

namespace {

std::optional<std::string> coordinateFieldError(std::string_view text, double limit,
                                                const services::AppLocalizations& texts) {
  if (text.empty()) {
    return std::nullopt;
  }
  const auto value = parseDecimalNumber(text);
  // Both limits are included: with a limit of 90, "-90" passes and "90.5" is marked.
  if (!value || !(*value >= -limit && *value <= limit)) {
    return texts.pick("无效", "Invalid");
  }
  return std::nullopt;
}

// An empty address passes unchecked, so leaving a server out never blocks a save.
bool acceptedAddress(const std::string& address) {
  return address.empty() || model::checkServerAddress(address).accepted;
}

bool isCleanupPeriod(std::int64_t days) {
  return days >= 0 && days <= kMaxCleanupDays;
}

}  // namespace

std::optional<std::string> latitudeFieldError(std::string_view text,
                                              const services::AppLocalizations& texts) {
  return coordinateFieldError(text, 90, texts);
}

std::optional<std::string> longitudeFieldError(std::string_view text,
                                               const services::AppLocalizations& texts) {
  return coordinateFieldError(text, 180, texts);
}

SettingsEditController::SettingsEditController(SettingsModel loaded, Update update)
    : DraftController(std::move(loaded)), m_update(std::move(update)) {}

void SettingsEditController::setServerConfig(const model::ServerConfig& config) {
  // Compared before the assignments, and against both copies: a configuration equal to the loaded
  // one still has to notify when it discards an edit in the current one.
  const bool changed = !(config == m_initialServerConfig && config == m_serverConfig);
  m_initialServerConfig = config;
  m_serverConfig = config;
  if (changed) {
    notifyListeners();
  }
}

void SettingsEditController::updateServerConfig(const model::ServerConfig& config) {
  // Returning early spares listeners a notification when nothing differs.
  if (config == m_serverConfig) {
    return;
  }
  m_serverConfig = config;
  notifyListeners();
}

// The transform gets the whole current draft and returns a new one, so fields it does not name
// keep their unsaved values.
void SettingsEditController::setDraft(const Transform& change) {
  setValue(change(value()));
}

// The transform itself is handed on rather than the resulting draft; passing the draft would also
// store typed fields still waiting for Save. With no update callback, only the draft changes.
void SettingsEditController::setAndStore(const Transform& change) {
  setDraft(change);
  if (m_update) {
    m_update(change);
  }
}

void SettingsEditController::setColon(std::string_view text) {
  auto colon = noneWhenEmpty(text);
  setDraft(assigning(&SettingsModel::colon, colon));
}

void SettingsEditController::setSeparator(std::string_view text) {
  auto separator = noneWhenEmpty(text);
  setDraft(assigning(&SettingsModel::separator, separator));
}

void SettingsEditController::setExportTaskMinTimeTakenMinutes(std::string_view text) {
  if (const auto minutes = parseDecimalInteger(text)) {
    setDraft(assigning(&SettingsModel::exportTaskMinTimeTakenMinutes, *minutes));
  }
}

void SettingsEditController::setLogCleanupDays(std::string_view text) {
  // Only parsing is checked here. "-3" or "40000" enters the draft and is reported by validate,
  // while "abc" leaves the previous number in place.
  if (const auto days = parseDecimalInteger(text)) {
    setDraft(assigning(&SettingsModel::logCleanupDays, *days));
  }
}

void SettingsEditController::setTrashCleanupDays(std::string_view text) {
  if (const auto days = parseDecimalInteger(text)) {
    setDraft(assigning(&SettingsModel::trashCleanupDays, *days));
  }
}

void SettingsEditController::setLatitude(std::string_view text) {
  const auto number = parseDecimalNumber(text);
  // No number has two causes: an empty text goes on and clears the latitude, while an unreadable
  // one returns and keeps the last value.
  if (!text.empty() && !number) {
    return;
  }
  setDraft(assigning(&SettingsModel::latitude, number));
}

void SettingsEditController::setLongitude(std::string_view text) {
  const auto number = parseDecimalNumber(text);
  if (!text.empty() && !number) {
    return;
  }
  setDraft(assigning(&SettingsModel::longitude, number));
}

std::string SettingsEditController::exportTaskMinTimeTakenMinutesText() const {
  return std::to_string(value().exportTaskMinTimeTakenMinutes);
}

std::string SettingsEditController::logCleanupDaysText() const {
  return std::to_string(value().logCleanupDays);
}

std::string SettingsEditController::trashCleanupDaysText() const {
  return std::to_string(value().trashCleanupDays);
}

std::string SettingsEditController::latitudeText() const {
  // A missing latitude becomes an empty text, which setLatitude reads back as none, so text and
  // draft survive the round trip.
  return value().latitude ? decimalText(*value().latitude) : std::string();
}

std::string SettingsEditController::longitudeText() const {
  return value().longitude ? decimalText(*value().longitude) : std::string();
}

void SettingsEditController::setLocale(std::string locale) {
  setAndStore(assigning(&SettingsModel::locale, locale));
}

void SettingsEditController::setTimezone(std::optional<std::string> timezone) {
  setAndStore(assigning(&SettingsModel::timezone, timezone));
}

void SettingsEditController::setDayStartTime(std::optional<model::DateTime> dayStartTime) {
  setAndStore(assigning(&SettingsModel::dayStartTime, dayStartTime));
}

void SettingsEditController::setThemeMode(model::ThemeMode mode) {
  setAndStore(assigning(&SettingsModel::themeMode, mode));
}

void SettingsEditController::setThemeColor(std::uint32_t argb) {
  setAndStore(assigning(&SettingsModel::themeColor, argb));
}

void SettingsEditController::setBackgroundImage(std::optional<std::string> path) {
  setAndStore(assigning(&SettingsModel::backgroundImage, path));
}

void SettingsEditController::setBackgroundImageDark(std::optional<std::string> path) {
  setAndStore(assigning(&SettingsModel::backgroundImageDark, path));
}

// Fields set through setAndStore are left out because they need no Save. A new typed field has to
// be added to this comparison, or editing it alone will not count as a change.
bool SettingsEditController::hasChanges() const {
  const SettingsModel& draft = value();
  const SettingsModel& loaded = initial();
  return draft.latitude != loaded.latitude || draft.longitude != loaded.longitude ||
         draft.serverUrl != loaded.serverUrl ||
         draft.exportTaskMinTimeTakenMinutes != loaded.exportTaskMinTimeTakenMinutes ||
         draft.logCleanupDays != loaded.logCleanupDays ||
         draft.trashCleanupDays != loaded.trashCleanupDays || draft.separator != loaded.separator ||
         draft.colon != loaded.colon || !(m_serverConfig == m_initialServerConfig);
}

// Judges the draft, not the text on screen: typed numbers that did not parse never reached the
// draft and give no message here. All checks run, so several messages can come back at once; an
// empty list means no objection.
std::vector<std::string> SettingsEditController::validate() const {
  std::vector<std::string> messages;
  const SettingsModel& draft = value();
  // The negated range also refuses NaN, which no comparison admits.
  if (draft.latitude && !(*draft.latitude >= -90 && *draft.latitude <= 90)) {
    messages.emplace_back("Latitude must be between -90 and 90");
  }
  if (draft.longitude && !(*draft.longitude >= -180 && *draft.longitude <= 180)) {
    messages.emplace_back("Longitude must be between -180 and 180");
  }
  if (!acceptedAddress(draft.serverUrl)) {
    messages.emplace_back("Server URL must be a valid URL with scheme (e.g. https://)");
  }
  if (!acceptedAddress(m_serverConfig.syncServerUrl)) {
    messages.emplace_back("Sync server URL must be a valid URL with scheme (e.g. https://)");
  }
  if (!acceptedAddress(m_serverConfig.accountServerUrl)) {
    messages.emplace_back("Account server URL must be a valid URL with scheme (e.g. https://)");
  }
  if (!isCleanupPeriod(draft.logCleanupDays)) {
    messages.emplace_back("Log clean-up days must be between 0 and " +
                          std::to_string(kMaxCleanupDays));
  }
  if (!isCleanupPeriod(draft.trashCleanupDays)) {
    messages.emplace_back("Trash clean-up days must be between 0 and " +
                          std::to_string(kMaxCleanupDays));
  }
  return messages;
}

std::vector<std::string> SettingsEditController::warnings() const {
  std::vector<std::string> found;
  // Pointers avoid copying the addresses and are used only within this call, while the draft and
  // the configuration stay in place. The order of the entries is the order of the warnings.
  const std::pair<const char*, const std::string*> addresses[] = {
      {"Server URL", &value().serverUrl},
      {"Sync server URL", &m_serverConfig.syncServerUrl},
      {"Account server URL", &m_serverConfig.accountServerUrl},
  };
  for (const auto& [name, address] : addresses) {
    // An empty string from serverAddressWarning counts as no warning and is skipped.
    if (std::string warning = model::serverAddressWarning(name, *address); !warning.empty()) {
      found.push_back(std::move(warning));
    }
  }
  return found;
}

}  // namespace qm::engine
