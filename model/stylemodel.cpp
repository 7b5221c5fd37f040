/*
 * Reads a style from JSON, writes it back under the same keys, and hashes, prints and copies it.
 * Absence is kept at two levels throughout: there may be no style at all, or a style in which
 * single options are not set. Code that touches one level must not fold it into the other.
 */
#include "model/stylemodel.h"

#include <nlohmann/json.hpp>

#include "model/errors.h"

namespace qm::model {

// JSON null means no style, while {} gives a style with every option absent; callers see these as
// different values.
std::optional<StyleModel> StyleModel::fromJson(const Json& value) {
  if (value.is_null()) {
    return std::nullopt;
  }
  if (!value.is_object()) {
    throwWrongJsonKind("style", "an object or null", &value);
  }
  StyleModel style;
  style.separator = optionalJsonText(value, "separator");
  if (const Json* timeTaken = jsonGiven(value, "time_taken")) {
    style.timeTaken = durationFromJson(*timeTaken);
  }
  if (const Json* color = jsonGiven(value, "color")) {
    style.color = colorFromJson(*color);
  }
  style.showInBanner = optionalJsonBool(value, "show_in_banner");
  style.reminder = optionalJsonBool(value, "reminder");
  return style;
}

Json StyleModel::toJson() const {
  Json json = Json::object();
  json["separator"] = separator ? Json(*separator) : Json(nullptr);
  // The duration goes out as formatted text and the colour as its argb value, so a change of
  // either form has to be matched in the reader that fromJson calls for that key.
  json["time_taken"] = timeTaken ? Json(formatDuration(*timeTaken)) : Json(nullptr);
  json["color"] = color ? Json(color->argb) : Json(nullptr);
  json["show_in_banner"] = showInBanner ? Json(*showInBanner) : Json(nullptr);
  json["reminder"] = reminder ? Json(*reminder) : Json(nullptr);
  return json;
}

// No style comes out as null, but a style with nothing set as an object of five nulls.
Json StyleModel::toJson(const std::optional<StyleModel>& value) {
  return value ? value->toJson() : Json(nullptr);
}

std::size_t StyleModel::hash() const {
  return hashFields(separator, timeTaken, color, showInBanner, reminder);
}

std::string StyleModel::toString() const {
  return RecordText("StyleModel")
      .field("separator", separator)
      .field("timeTaken", timeTaken)
      .field("color", color)
      .field("showInBanner", showInBanner)
      .field("reminder", reminder)
      .finish();
}

// A cleared option becomes absent, which compares unequal to false.
StyleModel StyleModel::copyWith(const StyleModelChanges& changes) const {
  return StyleModel{
      .separator = changes.separator.applyTo(separator),
      .timeTaken = changes.timeTaken.applyTo(timeTaken),
      .color = changes.color.applyTo(color),
      .showInBanner = changes.showInBanner.applyTo(showInBanner),
      .reminder = changes.reminder.applyTo(reminder),
  };
}

}  // namespace qm::model
