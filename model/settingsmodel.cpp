/*
 * Derives other forms from the settings record without altering it: a coordinate pair, a JSON
 * object, a hash, a readable text and a changed copy. The field lists are written out by hand, so
 * a field added to the struct joins the comparison by itself but reaches the JSON, hash, text and
 * copies only when it is added to each list here. In copies the API version is the one field that
 * neither the record nor the changes decide.
 */
#include "model/settingsmodel.h"

#include <nlohmann/json.hpp>

namespace qm::model {

// The test is for presence, not for the number, so 0.0 is a valid coordinate. A latitude without a
// longitude, or the reverse, gives none.
std::optional<std::array<double, 2>> SettingsModel::location() const {
  if (latitude && longitude) {
    return std::array<double, 2>{*latitude, *longitude};
  }
  return std::nullopt;
}

namespace {

// Naming Json in both branches gives the conditional a single type. Only absence becomes null: an
// optional holding an empty text is written as "".
template <typename T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

Json SettingsModel::toJson() const {
  Json json = Json::object();
  json["themeMode"] = std::string(enumName(themeMode));
  json["themeColor"] = themeColor;
  json["backgroundImage"] = orNull(backgroundImage);
  json["backgroundImageDark"] = orNull(backgroundImageDark);
  json["locale"] = locale;
  json["timezone"] = orNull(timezone);
  json["latitude"] = orNull(latitude);
  json["longitude"] = orNull(longitude);
  json["serverUrl"] = serverUrl;
  json["apiVersion"] = apiVersion;
  json["exportTaskMinTimeTakenMinutes"] = exportTaskMinTimeTakenMinutes;
  json["logCleanupDays"] = logCleanupDays;
  json["trashCleanupDays"] = trashCleanupDays;
  json["separator"] = orNull(separator);
  json["colon"] = orNull(colon);
  json["dayStartTime"] = dayStartTime ? Json(dayStartTime->toIsoString()) : Json(nullptr);
  return json;
}

// Covers the same sixteen fields as the defaulted comparison. Leaving one out would only cost
// collisions, but adding something the comparison ignores would let equal settings hash apart.
std::size_t SettingsModel::hash() const {
  return hashFields(themeMode, themeColor, backgroundImage, backgroundImageDark, locale, timezone,
                    latitude, longitude, serverUrl, apiVersion, exportTaskMinTimeTakenMinutes,
                    logCleanupDays, trashCleanupDays, separator, colon, dayStartTime);
}

std::string SettingsModel::toString() const {
  return RecordText("SettingsModel")
      .field("themeMode", themeMode)
      .field("themeColor", themeColor)
      .field("backgroundImage", backgroundImage)
      .field("backgroundImageDark", backgroundImageDark)
      .field("locale", locale)
      .field("timezone", timezone)
      .field("latitude", latitude)
      .field("longitude", longitude)
      .field("serverUrl", serverUrl)
      .field("apiVersion", apiVersion)
      .field("exportTaskMinTimeTakenMinutes", exportTaskMinTimeTakenMinutes)
      .field("logCleanupDays", logCleanupDays)
      .field("trashCleanupDays", trashCleanupDays)
      .field("separator", separator)
      .field("colon", colon)
      .field("dayStartTime", dayStartTime)
      .finish();
}

// Plain fields need two answers, keep or replace, so value_or is enough; optional fields also need
// "clear", which applyTo handles. Clearing only the latitude therefore makes location() none
// although the longitude stays. A record that holds another API version differs from its copy even
// when the changes are empty.
SettingsModel SettingsModel::copyWith(const SettingsModelChanges& changes) const {
  return SettingsModel{
      .themeMode = changes.themeMode.value_or(themeMode),
      .themeColor = changes.themeColor.value_or(themeColor),
      .backgroundImage = changes.backgroundImage.applyTo(backgroundImage),
      .backgroundImageDark = changes.backgroundImageDark.applyTo(backgroundImageDark),
      .locale = changes.locale.value_or(locale),
      .timezone = changes.timezone.applyTo(timezone),
      .latitude = changes.latitude.applyTo(latitude),
      .longitude = changes.longitude.applyTo(longitude),
      .serverUrl = changes.serverUrl.value_or(serverUrl),
      .apiVersion = std::string(currentApiVersion),
      .exportTaskMinTimeTakenMinutes =
          changes.exportTaskMinTimeTakenMinutes.value_or(exportTaskMinTimeTakenMinutes),
      .logCleanupDays = changes.logCleanupDays.value_or(logCleanupDays),
      .trashCleanupDays = changes.trashCleanupDays.value_or(trashCleanupDays),
      .separator = changes.separator.applyTo(separator),
      .colon = changes.colon.applyTo(colon),
      .dayStartTime = changes.dayStartTime.applyTo(dayStartTime),
  };
}

}  // namespace qm::model
