#include "pages/common/timewordpreview.h"

#include <nlohmann/json.hpp>

#include "infer/civildate.h"
#include "infer/suntimes.h"
#include "model/attime.h"
#include "model/clock.h"
#include "model/settingsmodel.h"
#include "model/timezones.h"

namespace qm::pages {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

const date::time_zone* zoneOf(const model::SettingsModel& settings) {
  if (settings.timezone && !settings.timezone->empty()) {
    if (const auto* zone = model::tryFindZone(*settings.timezone)) {
      return zone;
    }
  }
  return model::localZone();
}

void putSunTimes(model::Json& tables, const infer::SunTimes& sun, const std::string& prefix) {
  const std::pair<const char*, const std::optional<std::string>*> events[] = {
      {"dawn", &sun.dawn},
      {"sunrise", &sun.sunrise},
      {"sunset", &sun.sunset},
      {"dusk", &sun.dusk},
  };
  for (const auto& [name, time] : events) {
    if (*time) {
      tables[prefix + name] = **time;
    }
  }
}

// The named times of the day of `now` and of the next day.
model::Json tablesFor(const model::SettingsModel& settings, const model::DateTime& now) {
  const auto location = settings.location();
  if (!location) {
    return model::defaultTimeWordTable();
  }
  const infer::GeoLocation place{(*location)[0], (*location)[1]};
  if (!infer::isValidLocation(place)) {
    return model::defaultTimeWordTable();
  }
  const date::time_zone* zone = zoneOf(settings);
  const model::DateTime today = now.toZone(zone);
  const std::int64_t day = infer::daysFromCivil(today.year(), today.month(), today.day());
  model::Json tables = model::Json::object();
  putSunTimes(tables, infer::sunTimes(infer::civilFromDays(day), place, zone), "");
  putSunTimes(tables, infer::sunTimes(infer::civilFromDays(day + 1), place, zone), "tomorrow_");
  return tables;
}

}  // namespace

TimeWordPreview previewTimeWord(std::string_view text, const model::SettingsModel& settings,
                                const model::DateTime& now) {
  const std::string_view bare = trimmed(text);
  if (bare.empty()) {
    return {};
  }
  if (startsWith(bare, "after_") || startsWith(bare, "before_")) {
    return TimeWordPreview{.kind = TimeWordPreview::Kind::noClockTime};
  }
  if (auto problem = model::clockTimeProblem(bare)) {
    return TimeWordPreview{.kind = TimeWordPreview::Kind::notAClockTime,
                           .problem = std::move(problem)};
  }
  const model::Json tables = tablesFor(settings, now);
  const std::optional<std::string_view> zone =
      settings.timezone && !settings.timezone->empty()
          ? std::optional<std::string_view>(*settings.timezone)
          : std::nullopt;
  if (auto at = model::resolveAtTime(now, std::string(text), &tables, zone)) {
    return TimeWordPreview{.kind = TimeWordPreview::Kind::time, .at = std::move(at)};
  }
  // A word of the table that the day's table lacks: the sun does not rise or set there today.
  const std::string_view name = trimmed(bare.substr(0, bare.find_first_of("+-")));
  const std::string key(name);
  if (model::defaultTimeWordTable().contains(key) && !tables.contains(key)) {
    return TimeWordPreview{.kind = TimeWordPreview::Kind::absentToday};
  }
  return TimeWordPreview{.kind = TimeWordPreview::Kind::invalid};
}

}  // namespace qm::pages
