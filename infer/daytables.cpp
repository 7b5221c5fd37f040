#include "infer/daytables.h"

#include <nlohmann/json.hpp>
#include <string>

#include "infer/lunarcalendar.h"
#include "infer/solarterms.h"
#include "model/planvalidation.h"

namespace qm::infer {
namespace {

const SunTimes& fixedSunTimes() {
  static const SunTimes times{"06:44", "07:10", "18:08", "18:35"};
  return times;
}

std::string padded(int value, std::size_t width) {
  std::string text = std::to_string(value);
  return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

void putSun(model::Json& tables, const std::string& prefix, const SunTimes& times) {
  const std::pair<const char*, const std::optional<std::string>*> events[] = {
      {"dawn", &times.dawn},
      {"sunrise", &times.sunrise},
      {"sunset", &times.sunset},
      {"dusk", &times.dusk}};
  for (const auto& [name, text] : events) {
    // Polar day or night: the event does not happen, so the name is left out.
    if (*text) {
      tables[prefix + name] = **text;
    }
  }
}

}  // namespace

DayTables::DayTables(const date::time_zone* zone, std::optional<GeoLocation> location,
                     std::int64_t firstDay, std::int64_t dayCount)
    : m_firstDay(firstDay) {
  if (!location) {
    return;
  }
  m_sun.reserve(static_cast<std::size_t>(dayCount + 2));
  for (std::int64_t day = firstDay - 1; day <= firstDay + dayCount; ++day) {
    // A request may start in any year the date texts can hold; a day the sun model does not
    // cover has no events, as a table leaves out what it cannot tell.
    const CivilDate date = civilFromDays(day);
    m_sun.push_back(isSunModelDate(date) ? sunTimes(date, *location, zone) : SunTimes{});
  }
}

const SunTimes& DayTables::sunOn(std::int64_t day) const {
  if (m_sun.empty()) {
    return fixedSunTimes();
  }
  return m_sun[static_cast<std::size_t>(day - m_firstDay + 1)];
}

model::Json DayTables::tablesOf(std::int64_t day, DayCalendar& calendar) const {
  const DayInfo& info = calendar.at(day);
  model::Json tables = model::Json::object();
  tables["date"] =
      padded(info.date.year, 4) + "-" + padded(info.date.month, 2) + "-" + padded(info.date.day, 2);
  tables["weekday"] = model::weekdayShortNames[static_cast<std::size_t>(info.weekday - 1)];
  if (info.lunar) {
    tables["lunar"] = lunarDateText(*info.lunar);
  }
  if (info.solarTerm) {
    tables["solar_term"] = solarTermName(*info.solarTerm);
  }
  putSun(tables, "", sunOn(day));
  putSun(tables, "tomorrow_", sunOn(day + 1));
  putSun(tables, "yesterday_", sunOn(day - 1));
  return tables;
}

model::Json DayTables::sunTablesOf(std::int64_t day) const {
  model::Json tables = model::Json::object();
  putSun(tables, "", sunOn(day));
  putSun(tables, "tomorrow_", sunOn(day + 1));
  return tables;
}

}  // namespace qm::infer
